#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace scenario::tools {

/// Writes `bytes` as the file `path` the safe way (platform/safe_write.h):
/// never through a link, never over a folder, a pipe or a device, and over
/// a read-only file only with `force`. Returns false and writes one line
/// on `err` naming the file when it was refused or could not be written
/// (naming --force for a read-only file); the caller's exit status is then
/// 73.
bool write_tool_output(const std::string& path, std::string_view bytes, bool force,
                       std::ostream& err, bool executable = false);

/// The same refusals for several files before any is written or removed,
/// so that a command refuses whole: false, with the first refused file
/// named on `err`.
bool tool_outputs_writable(const std::vector<std::string>& paths, bool force, std::ostream& err);

}  // namespace scenario::tools
