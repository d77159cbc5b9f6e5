#pragma once

#include <ostream>
#include <string>

#include "tools/command.h"
#include "tools/exit_status.h"

namespace scenario::tools {

/// What `explain KEY` prints: the reference of one row kind; an empty key
/// lists every key word; `markdown` the whole reference as Markdown.
/// Returns 0, or kExitUsage when KEY names no row kind (with the closest
/// key words on `err`) or is given with `markdown`.
int run_explain(const std::string& key, bool markdown, std::ostream& out, std::ostream& err);

/// `explain [KEY] [--markdown]`.
Runner add_explain_command(CLI::App& app, const ToolContext& context);

inline constexpr ExitStatusMeaning kExplainExitStatuses[] = {
    {kExitClean, "printed"},
    {kExitUsage,
     "usage: a key word of no row kind (the closest are named), or a key word with --markdown"},
};

}  // namespace scenario::tools
