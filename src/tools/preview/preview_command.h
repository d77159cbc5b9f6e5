#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "authoring/timetable/running_model.h"
#include "tools/command.h"
#include "tools/exit_status.h"

namespace scenario::tools {

struct PreviewRequest {
  std::string line_text_path;
  std::string train_text_path;
  std::string output;  // the page file; unused with `serve`
  std::string scenario_name;
  std::string train_code;
  bool serve = false;
  int port = 8765;
  /// Replace a read-only page file too.
  bool force = false;
  /// The fastest run's rates, for the page's run and its check alike.
  authoring::RunningRates rates;
  /// A scenario folder's player documents, which check compares with the
  /// train text: their paths (empty for two texts), and what was read of
  /// them once, before the page (nothing where the folder lacks one).
  std::string timetable_sheet_path = {}, slowdown_order_path = {};
  std::optional<std::string> timetable_sheet = {}, slowdown_order = {};
};

/// Writes the page (or serves it, with req.serve). Returns 0, 64 for bad
/// names or options, 65 when a text is above the size the tools read, 66
/// when a text cannot be read, 73 when the page cannot be written (or is
/// refused: a folder, a pipe or a device in its place, a read-only file
/// without req.force) or the port cannot be bound.
int run_preview(const PreviewRequest& req, std::ostream& out, std::ostream& err);

/// `preview DIR|LINE_TEXT TRAIN_TEXT (-o FILE | --serve [--port P]) [--scenario S]
/// [--train T] [--force] [--accel A] [--brake B] [--dwell S]`.
Runner add_preview_command(CLI::App& app, const ToolContext& context);

inline constexpr ExitStatusMeaning kPreviewExitStatuses[] = {
    {kExitClean, "the page written, or the server stopped (Ctrl+C)"},
    {kExitUsage,
     "usage: a bad option or value, a name the rule refuses, or no names where the texts' names "
     "give none"},
    {kExitBadData, "a text above the size the tools read"},
    {kExitNoInput, "a text that cannot be read"},
    {kExitSoftware, "the compile stage failed (a fault of the tool)"},
    {kExitCannotCreate,
     "the page cannot be written or is refused (a folder, a pipe or a device in its place; a "
     "read-only file without --force), or the port cannot be bound"},
};

}  // namespace scenario::tools
