#pragma once

#include <ostream>
#include <string>

#include "tools/command.h"
#include "tools/exit_status.h"

namespace scenario::tools {

/// Writes a small scenario of its own into `dir` as pack takes it: its
/// line, train and notes texts, and the timetable sheet and the slow-down
/// order form made from its train text as `documents` makes them. Returns
/// 0; 73 for a text not writable, already there without `force`, or
/// refused; 70 when the documents cannot be made from the starter's own
/// train text (a fault of the tool, never of the author).
int run_new(const std::string& dir, bool force, std::ostream& out, std::ostream& err);

/// `new DIR [--force]`.
Runner add_new_command(CLI::App& app, const ToolContext& context);

inline constexpr ExitStatusMeaning kNewExitStatuses[] = {
    {kExitClean, "written"},
    {kExitUsage, "usage"},
    {kExitSoftware,
     "the documents cannot be made from the starter's own train text (a fault of the tool)"},
    {kExitCannotCreate,
     "a text already there without --force, not writable, or refused (a folder, a pipe or a device "
     "in its place)"},
};

}  // namespace scenario::tools
