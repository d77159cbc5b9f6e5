#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/command.h"
#include "tools/exit_status.h"

namespace scenario::tools {

/// What `reference` is asked: one whole page printed, or the generated
/// blocks of hand-written pages brought up to date or checked.
struct ReferenceRequest {
  std::string page;
  std::vector<std::string> update;
  std::vector<std::string> check;
};

/// The whole page `name` (format, check-rules, codes), or nothing for a
/// name of no page.
std::optional<std::string> reference_page(std::string_view name);

/// The generated block `id` of a hand-written page (the command list, a
/// command's options or statuses, an example of the author's guide), or
/// nothing for an id of no block.
std::optional<std::string> reference_block(std::string_view id, const ScenarioData& carried);

/// Runs `reference`: prints the page, or rewrites (update) or compares
/// (check) the generated blocks of each file. Returns 0 when done or
/// current; 1 when check finds a stale block (each named); 64 for no form,
/// two forms, an unknown page or a malformed or unknown block (named with
/// its file and line); 65 or 66 for a file too large or unreadable; 73 for
/// one that cannot be written. No file is written unless every one given
/// reads and parses.
int run_reference(const ReferenceRequest& req, const ToolContext& context);

/// `reference PAGE | --update FILE... | --check FILE...`: not listed in
/// --help; the maintainers' way to make the generated pages and blocks.
Runner add_reference_command(CLI::App& app, const ToolContext& context);

inline constexpr ExitStatusMeaning kReferenceExitStatuses[] = {
    {kExitClean, "printed, written, or every block current"},
    {kExitProblem, "with --check, a block is stale (each is named)"},
    {kExitUsage,
     "usage: no form or two, a page of another name, or a block of an unknown id, without its "
     "end or inside another"},
    {kExitBadData, "a file above the size the tools read"},
    {kExitNoInput, "a file that cannot be read"},
    {kExitCannotCreate, "a file that cannot be written"},
};

}  // namespace scenario::tools
