#pragma once

#include <cstdio>
#include <ostream>

#include "tools/command.h"
#include "tools/exit_status.h"

namespace scenario::tools {

/// The language server on `in` and `out` until `exit` or the end of the
/// input. Returns 0 after `shutdown` then `exit` (or the input's end), else 1.
int run_lsp(std::FILE* in, std::ostream& out, const ScenarioData& carried);

/// `lsp [--stdio]`: the language server on the standard streams.
Runner add_lsp_command(CLI::App& app, const ToolContext& context);

inline constexpr ExitStatusMeaning kLspExitStatuses[] = {
    {kExitClean, "after shutdown, then exit or the end of the input"},
    {kExitProblem, "exit without shutdown, or the input ends first"},
    {kExitUsage, "usage: an option other than --stdio"},
};

}  // namespace scenario::tools
