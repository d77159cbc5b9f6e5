#pragma once

#include <ostream>
#include <string>

#include "tools/command.h"
#include "tools/exit_status.h"
#include "tools/text_inputs.h"

namespace scenario::tools {

struct DrawRequest {
  /// A folder of compiled files or of the texts (line.txt, train.txt), or
  /// the line and the train description.
  TextArguments texts;
  std::string output;
  std::string scenario_name;  // empty: guessed from the files in `dir`
  std::string train_code;
  /// Replace a read-only picture file too.
  bool force = false;
};

/// Draws the texts (the two given, or a folder's line.txt and train.txt,
/// compiled in memory as compile would), else the compiled files of the
/// folder, and writes the picture (to `out` alone when req.output is "-").
/// A code the texts' compile records is told on `err`; the picture is
/// still drawn, as the builder still writes its files. Returns 0, 1 when the
/// texts give no cell grid, 2 when the builder would stop at a reserved
/// slot, 64 when the names cannot be guessed or taken (names_for), 65 for a
/// refused file, 66 for a missing one, 73 when
/// the picture cannot be written (or is refused: a folder, a pipe or a
/// device in its place, a read-only file without req.force).
int run_draw(const DrawRequest& req, std::ostream& out, std::ostream& err);

/// `draw DIR|LINE_TEXT TRAIN_TEXT -o FILE [--scenario S] [--train T] [--force]`.
Runner add_draw_command(CLI::App& app, const ToolContext& context);

inline constexpr ExitStatusMeaning kDrawExitStatuses[] = {
    {kExitClean, "drawn"},
    {kExitProblem, "the line description gives no cell grid"},
    {kExitFatal,
     "a reserved slot taken (1250, 1251): the builder writes no file, so there is no picture"},
    {kExitUsage, "usage: no names for the texts, or several compiled scenarios and no names"},
    {kExitBadData, "a text above the size the tools read, or a damaged compiled file"},
    {kExitNoInput, "a text or a compiled file that cannot be read"},
    {kExitSoftware,
     "the compile stage failed, or its files do not read back (a fault of the tool)"},
    {kExitCannotCreate,
     "the picture cannot be written, or is refused (a folder, a pipe or a device in its place; a "
     "read-only file without --force)"},
};

}  // namespace scenario::tools
