#pragma once

#include <ostream>
#include <string>

#include "sources/scenario_data.h"
#include "tools/command.h"
#include "tools/exit_status.h"

namespace scenario::tools {

/// Writes the texts of `carried`, the scenario the tool was built with,
/// into `dir` as unpack does, so that they check and pack as they are.
/// Returns 0, or 73 for a text not writable, already there, or refused.
int run_example(const std::string& dir, const ScenarioData& carried, bool force, std::ostream& out,
                std::ostream& err);

/// Writes the carried scenario's five texts into `dir` under the names the
/// builder gives them. Returns 0, or 73 when a file cannot be written or is
/// refused (a folder, a pipe or a device in its place, a read-only file
/// without `force`).
int export_carried(const std::string& dir, const ScenarioData& carried, bool force,
                   std::ostream& out, std::ostream& err);

/// `example DIR [--force]`.
Runner add_example_command(CLI::App& app, const ToolContext& context);

/// `export-carried DIR [--force]`: the texts under the names the builder
/// gives them, for the scripts that compare its files; authors take
/// `example`. Not listed in --help.
Runner add_export_carried_command(CLI::App& app, const ToolContext& context);

inline constexpr ExitStatusMeaning kExampleExitStatuses[] = {
    {kExitClean, "written"},
    {kExitUsage, "usage"},
    {kExitCannotCreate,
     "a text already there without --force, not writable, or refused (a folder, a pipe or a device "
     "in its place)"},
};

inline constexpr ExitStatusMeaning kExportCarriedExitStatuses[] = {
    {kExitClean, "written"},
    {kExitUsage, "usage"},
    {kExitCannotCreate,
     "a text that cannot be written, or is refused (a folder, a pipe or a device in its place; a "
     "read-only file without --force)"},
};

}  // namespace scenario::tools
