/*
 * Runs the `reference` subcommand, which is kept out of --help: it prints one whole generated
 * page, or remakes or checks the generated blocks inside hand-written pages. add_reference_command
 * binds the options into a shared ReferenceRequest and returns a runner that calls run_reference
 * once parsing has filled it. For blocks, run_reference gives update_blocks a generator that sends
 * each block id through reference_block to example_block or commands_block.
 */
#include "tools/reference/reference_command.h"

#include <CLI/CLI.hpp>
#include <memory>

#include "authoring/reference/check_rules_reference.h"
#include "authoring/reference/codes_reference.h"
#include "authoring/reference/format_reference.h"
#include "tools/reference/commands_reference.h"
#include "tools/reference/doc_blocks.h"
#include "tools/reference/examples.h"
#include "tools/tool_files.h"
#include "tools/tool_output.h"

namespace scenario::tools {

std::optional<std::string> reference_page(std::string_view name) {
  if (name == "format") return authoring::format_reference_markdown();
  if (name == "check-rules") return authoring::check_rules_markdown();
  if (name == "codes") return authoring::codes_markdown();
  return std::nullopt;
}

std::optional<std::string> reference_block(std::string_view id, const ScenarioData& carried) {
  // The prefix "example " is eight characters, so "example new" passes "new"; every other id goes
  // to commands_block, which gives nothing for one it does not know.
  if (id.substr(0, 8) == "example ") return example_block(id.substr(8), carried);
  return commands_block(id, carried);
}

int run_reference(const ReferenceRequest& req, const ToolContext& context) {
  std::ostream& err = context.err;
  // Each non-empty form counts one, so giving none or two at once is a usage error.
  const int forms = !req.page.empty() + !req.update.empty() + !req.check.empty();
  if (forms != 1) {
    err << "scenario_tool: reference takes one of PAGE (format, check-rules, codes), --update "
           "FILE... or --check FILE...\n";
    return kExitUsage;
  }
  if (!req.page.empty()) {
    const std::optional<std::string> page = reference_page(req.page);
    if (!page) {
      err << "scenario_tool: no page '" << req.page << "'; the pages are format, check-rules "
          << "and codes\n";
      return kExitUsage;
    }
    context.out << *page;
    return kExitClean;
  }
  // The form count above ensures exactly one of --check and --update is set here.
  const bool check = !req.check.empty();
  const std::vector<std::string>& files = check ? req.check : req.update;
  // The generator holds the context by reference; it is used only within this call.
  const BlockGenerator generate = [&context](std::string_view id) {
    return reference_block(id, context.carried);
  };
  // Every file read and made again before any is written: a fault in the
  // last leaves the first as it was.
  std::vector<BlockUpdate> updates;
  for (const std::string& path : files) {
    std::string page;
    if (const int status = read_input("page", path, kMaxDescriptionBytes, &page, err)) {
      return status;
    }
    std::string why;
    // On failure update_blocks leaves the reason in why, printed after the path and a colon.
    std::optional<BlockUpdate> update = update_blocks(page, generate, &why);
    if (!update) {
      err << path << ":" << why << "\n";
      return kExitUsage;
    }
    updates.push_back(std::move(*update));
  }
  bool stale = false;
  // updates[k] belongs to files[k] because both were filled in the same order; stale blocks are
  // listed in both forms.
  for (size_t k = 0; k < files.size(); ++k) {
    for (const std::string& block : updates[k].stale) {
      context.out << files[k] << ":" << block << (check ? " is stale" : " made again") << "\n";
      stale = true;
    }
    // Check writes nothing, and update writes only a file with a stale block, so a current file is
    // left untouched.
    if (check || updates[k].stale.empty()) continue;
    // A write fault returns at once: files after it stay unwritten, while those before it are
    // already written.
    if (!write_tool_output(files[k], updates[k].page, false, err)) return kExitCannotCreate;
  }
  if (check && stale) {
    err << "scenario_tool: generated blocks are stale; scripts/update-docs.sh makes them again\n";
    return kExitProblem;
  }
  return kExitClean;
}

Runner add_reference_command(CLI::App& app, const ToolContext& context) {
  // Shared between the option bindings and the returned runner, so the request outlives this
  // function until the runner reads it.
  const auto req = std::make_shared<ReferenceRequest>();
  CLI::App* cmd = app.add_subcommand(
      "reference", "Print a generated page, or make the generated blocks of pages again");
  cmd->add_option("PAGE", req->page, "format, check-rules or codes: the whole page");
  cmd->add_option("--update", req->update, "Make the generated blocks of these pages again")
      ->expected(1, -1);
  cmd->add_option("--check", req->check,
                  "Write nothing; list the stale generated blocks of these pages")
      ->expected(1, -1);
  // An empty group name keeps the subcommand out of the --help listing.
  cmd->group("");
  return [req, context] { return run_reference(*req, context); };
}

}  // namespace scenario::tools
