#pragma once

#include <ostream>

#include "authoring/check/check.h"
#include "tools/command.h"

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

}  // namespace scenario::tools
