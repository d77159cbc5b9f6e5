#pragma once

#include <ostream>
#include <string>

#include "tools/command.h"

namespace scenario::tools {

struct ObjectsRequest {
  std::string path;
  /// "line" or "train"; empty: the file's name tells.
  std::string as;
};

/// Prints the description at `req.path` as one line per object (UTF-8, LF
/// ends), for git's textconv. Returns 0 for any text that can be read, junk
/// included: git gives up the whole diff when a textconv fails. 64 when
/// neither `as` nor the name tells a description; 65 above the tools'
/// limits; 66 when the file cannot be read.
int run_objects(const ObjectsRequest& req, std::ostream& out, std::ostream& err);

/// `objects FILE [--as line|train]`.
Runner add_objects_command(CLI::App& app, const ToolContext& context);

}  // namespace scenario::tools
