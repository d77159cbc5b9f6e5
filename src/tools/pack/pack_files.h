#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "sources/builder_mark.h"
#include "sources/scenario_payload.h"
#include "tools/scenario_sides.h"
#include "tools/text_inputs.h"

namespace scenario::tools {

// What pack, unpack and example read and write: a scenario folder's five
// texts, and builder files.

/// Every byte of the file at `path`, or nothing when it is no ordinary file
/// or cannot be read.
std::optional<std::string> read_whole(const std::string& path);

/// The folder a path's file would go into: empty for the working folder, and
/// a file at the root keeps the root.
std::string folder_of(const std::string& path);

/// Writes the five texts into `dir` with CR LF ends, as unpack and example
/// do. Existing texts are replaced only with `force` (a read-only one too);
/// what no text may replace (a folder, a pipe, a device) is refused before
/// any is written. Returns 0 or 73.
int write_texts(const std::string& dir, const ScenarioTexts& texts, bool force, std::ostream& out,
                std::ostream& err);

/// The command line that packs `texts` from `dir` again.
std::string pack_command(const std::string& dir, const ScenarioTexts& texts);

}  // namespace scenario::tools
