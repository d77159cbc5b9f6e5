#pragma once

#include <ostream>
#include <string>

#include "tools/command.h"

namespace scenario::tools {

struct DrawRequest {
  std::string dir;
  std::string output;
  std::string scenario_name;  // empty: guessed from the files in `dir`
  std::string train_code;
  /// Replace a read-only picture file too.
  bool force = false;
};

/// Finds and reads the compiled files in req.dir and writes the picture
/// (to `out` alone when req.output is "-"). Returns 0, 64 when the names
/// cannot be guessed, 65 for a refused file, 66 for a missing one, 73 when
/// the picture cannot be written (or is refused: a folder, a pipe or a
/// device in its place, a read-only file without req.force).
int run_draw(const DrawRequest& req, std::ostream& out, std::ostream& err);

/// `draw DIR -o FILE [--scenario S] [--train T] [--force]`.
Runner add_draw_command(CLI::App& app, const ToolContext& context);

}  // namespace scenario::tools
