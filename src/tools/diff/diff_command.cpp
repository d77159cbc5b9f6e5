/*
 * Reads the two sides of a `diff`, compares them and prints the changes as text or JSON, with the
 * exit status telling whether anything changed. add_diff_command binds the options into a request
 * held in a shared pointer, and the runner it returns passes that request to run_diff once CLI11
 * has parsed. run_diff calls read_diff_sides, which checks the path count and --within, reads
 * either two line-and-train pairs or two sides of any form, and labels them. When just one side is
 * a single text, the other side is trimmed to that text's role, so its other texts do not show as
 * removed.
 */
#include "tools/diff/diff_command.h"

#include <CLI/CLI.hpp>
#include <memory>

#include "tools/diff/diff_output.h"
#include "tools/exit_status.h"

namespace scenario::tools {

namespace {

/// A single text compared with a whole scenario is compared with that
/// scenario's text of its role alone: the other texts are not missing from
/// the single side, only not given.
void keep_only(SideRole role, authoring::ScenarioSide* side) {
  for (std::size_t k = 0; k < kTextCount; ++k) {
    // A role's number is its text's index plus one, so a role numbered 2 keeps texts[1] and clears
    // every other slot.
    if (static_cast<std::size_t>(role) == k + 1) continue;
    // The text and its path are both cleared, so the side reads as not having that text at all.
    side->texts[k].reset();
    side->paths[k].clear();
  }
}

}  // namespace

int read_diff_sides(const DiffRequest& req, DiffSides* sides, std::ostream& err) {
  // Only two forms are accepted: OLD NEW, or four paths giving a line and a train for each side.
  if (req.paths.size() != 2 && req.paths.size() != 4) {
    err << "scenario_tool: diff takes OLD NEW (each a folder, a packed builder or one text) or "
           "OLD_LINE OLD_TRAIN NEW_LINE NEW_TRAIN; "
        << req.paths.size() << " paths given\n";
    return kExitUsage;
  }
  // The bounds are inclusive: 0 and kMaxWithinM itself both pass.
  if (req.within_m < 0 || req.within_m > authoring::kMaxWithinM) {
    err << "scenario_tool: --within " << req.within_m << ": give metres from 0 to "
        << authoring::kMaxWithinM << "\n";
    return kExitUsage;
  }
  // With four paths both sides are pairs, so the check on single-text roles further down does not
  // apply.
  if (req.paths.size() == 4) {
    if (const int status =
            read_pair_side("OLD", req.paths[0], req.paths[1], &sides->old_side, err)) {
      return status;
    }
    if (const int status =
            read_pair_side("NEW", req.paths[2], req.paths[3], &sides->new_side, err)) {
      return status;
    }
    // The label joins the two paths, as in "a.line + a.train", which is what the output shows for
    // the side.
    sides->old_label = req.paths[0] + " + " + req.paths[1];
    sides->new_label = req.paths[2] + " + " + req.paths[3];
    sides->old_form = sides->new_form = SideForm::kPair;
    return 0;
  }
  // A word role_from_word does not return a role for falls back to kUnknown; the same value goes
  // to both sides.
  const SideRole as = role_from_word(req.as).value_or(SideRole::kUnknown);
  if (const int status = read_side("OLD", req.paths[0], as, req.name_from, &sides->old_side, err,
                                   &sides->old_form)) {
    return status;
  }
  if (const int status = read_side("NEW", req.paths[1], as, req.name_from, &sides->new_side, err,
                                   &sides->new_form)) {
    return status;
  }
  sides->old_label = req.paths[0];
  sides->new_label = req.paths[1];
  const bool old_single = sides->old_form == SideForm::kText;
  const bool new_single = sides->new_form == SideForm::kText;
  const SideRole old_role = single_role(sides->old_side);
  const SideRole new_role = single_role(sides->new_side);
  // Two single texts must be of one role, such as two train texts; different roles are a usage
  // error rather than a list of changes.
  if (old_single && new_single && old_role != new_role) {
    err << "scenario_tool: OLD is a " << role_title(old_role) << ", NEW a " << role_title(new_role)
        << "; give --as to compare them as one kind of text\n";
    return kExitUsage;
  }
  // For example, when OLD is one train text and NEW a folder, NEW keeps only its train text and
  // the comparison covers that text alone; when neither side is single, nothing is trimmed.
  if (old_single && !new_single) keep_only(old_role, &sides->new_side);
  if (new_single && !old_single) keep_only(new_role, &sides->old_side);
  return 0;
}

int run_diff(const DiffRequest& req, std::ostream& out, std::ostream& err) {
  DiffSides sides;
  if (const int status = read_diff_sides(req, &sides, err)) return status;
  authoring::DiffOptions options;
  options.within_m = req.within_m;
  options.document_lines = req.document_lines;
  const authoring::ScenarioDiff diff =
      authoring::compare_scenarios(sides.old_side, sides.new_side, options);
  // Notes on unreadable rows go to `err` before the report is written, so `out` holds only the
  // report, in either format.
  write_side_notes(diff, sides, err);
  if (req.format == "json") {
    write_diff_json(diff, sides, options, out);
  } else {
    write_diff_text(diff, sides, options, out);
  }
  // Any change at all, of whatever kind, gives kExitProblem.
  return diff.changes.empty() ? kExitClean : kExitProblem;
}

Runner add_diff_command(CLI::App& app, const ToolContext& context) {
  // The request is shared with the returned runner, which runs after this function has returned
  // and after CLI11 has written the parsed values into it.
  const auto req = std::make_shared<DiffRequest>();
  CLI::App* cmd = app.add_subcommand(
      "diff",
      "What changed between two versions of a scenario, object by object (status 1 when "
      "something did)");
  cmd->add_option("PATHS", req->paths,
                  "OLD NEW, each a scenario folder, a packed builder or one text; or OLD_LINE "
                  "OLD_TRAIN NEW_LINE NEW_TRAIN")
      ->required();
  cmd->add_option("--format", req->format, "Output format")
      ->check(CLI::IsMember({"text", "json"}))
      ->capture_default_str();
  cmd->add_option("--within", req->within_m,
                  "Objects of a kind within this many metres of their old place count as moved")
      ->capture_default_str();
  cmd->add_flag("--document-lines", req->document_lines, "Show the documents' changed lines");
  cmd->add_option("--as", req->as, "What single texts are, when their names do not tell")
      ->check(CLI::IsMember({"line", "train", "notes", "order", "sheet"}));
  cmd->add_option("--name-from", req->name_from,
                  "The file name single texts stand for (git difftool's $MERGED)");
  // The runner holds the request and the context by value, so it does not depend on this frame.
  return [req, context] { return run_diff(*req, context.out, context.err); };
}

}  // namespace scenario::tools
