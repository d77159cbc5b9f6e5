#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "authoring/diff/scenario_diff.h"
#include "tools/command.h"
#include "tools/scenario_sides.h"

namespace scenario::tools {

struct DiffRequest {
  /// OLD NEW, or OLD_LINE OLD_TRAIN NEW_LINE NEW_TRAIN.
  std::vector<std::string> paths;
  /// "text" or "json".
  std::string format = "text";
  int64_t within_m = 1000;
  /// Print the documents' changed lines as hunks.
  bool document_lines = false;
  /// What single texts are: "line", "train", "notes", "order", "sheet"; empty:
  /// their names tell.
  std::string as;
  /// The name single texts stand for (git's $MERGED beside its temporary
  /// copies).
  std::string name_from;
  /// Compare what each side compiles to instead of the texts.
  bool compiled = false;
  /// --compiled: the names both sides compile under; empty: a packed
  /// builder's, else SCENARIO and T1.
  std::string scenario_name;
  std::string train_code;
};

/// Both sides as read, with what the output names them by.
struct DiffSides {
  authoring::ScenarioSide old_side;
  authoring::ScenarioSide new_side;
  /// The arguments as given: a folder, a text or a builder; a pair as
  /// "LINE + TRAIN".
  std::string old_label;
  std::string new_label;
  SideForm old_form = SideForm::kPair;
  SideForm new_form = SideForm::kPair;
};

/// Reads the sides `req.paths` name and holds them to the rules of a
/// comparison (two single texts of one role; --within in range). Returns 0,
/// or the exit status after a line on `err`.
int read_diff_sides(const DiffRequest& req, DiffSides* sides, std::ostream& err);

/// Compares the two sides and prints the changes. Returns 0 when nothing
/// changed, 1 when something did; 64 for a usage error, 65 for an input
/// above the limits or a builder that carries no sound scenario, 66 for
/// one that cannot be read.
int run_diff(const DiffRequest& req, std::ostream& out, std::ostream& err);

/// `diff OLD NEW` and `diff OLD_LINE OLD_TRAIN NEW_LINE NEW_TRAIN`.
Runner add_diff_command(CLI::App& app, const ToolContext& context);

}  // namespace scenario::tools
