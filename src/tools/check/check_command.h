#pragma once

#include <ostream>

#include "authoring/check/check.h"
#include "tools/command.h"
#include "tools/exit_status.h"

namespace scenario::tools {

enum class CheckFormat { kText, kJson, kSarif };

/// Reads both texts (and the documents whose paths `req` names, where they
/// are there), checks them and prints the result. Returns 0 with no
/// error (warnings allowed), 1 with an error or, with `werror`, a warning,
/// 66 when a text cannot be read, 65 when it is above the size the tools
/// read.
int run_check(const authoring::CheckRequest& req, CheckFormat format, bool werror,
              std::ostream& out, std::ostream& err);

/// `check DIR|LINE_TEXT TRAIN_TEXT [--format F] [--werror] [--scenario S] [--train T]
/// [--accel A] [--brake B] [--dwell S]`.
Runner add_check_command(CLI::App& app, const ToolContext& context);

inline constexpr ExitStatusMeaning kCheckExitStatuses[] = {
    {kExitClean, "no error (warnings allowed)"},
    {kExitProblem, "an error, or a warning with --werror"},
    {kExitUsage,
     "usage: an unknown option, a value out of its range, a name the rule refuses, or no folder "
     "where one path is given"},
    {kExitBadData, "a text above the size the tools read"},
    {kExitNoInput, "a text that cannot be read"},
    {kExitSoftware, "the compile stage failed (a fault of the tool)"},
};

}  // namespace scenario::tools
