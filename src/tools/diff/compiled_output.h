#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "authoring/diff/compiled_diff.h"

namespace scenario::tools {

// What `diff --compiled` prints: both sides compiled as the builder
// compiles them, and what they write compared, as text or as JSON.

struct CompiledRequest {
  /// How the two sides were named on the command line ("ex", "sd").
  std::string old_label = {};
  std::string new_label = {};
  /// --within in metres; compared in cells, rounded up.
  int64_t within_m = 1000;
  /// --scenario and --train: the names both sides compile under.
  std::optional<std::string> scenario_name = std::nullopt;
  std::optional<std::string> train_code = std::nullopt;
  bool json = false;
};

/// The names both sides compile under: --scenario and --train where given,
/// else a packed builder's own (the old side's first), else "SCENARIO" and
/// "T1". Shared, so that the names never show as a change.
authoring::CompiledOptions compiled_options(const CompiledRequest& req,
                                            const authoring::ScenarioSide& old_side,
                                            const authoring::ScenarioSide& new_side);

/// The comparison as text, UTF-8: a line naming the sides and the names,
/// what each side's compile recorded, then the runs of cells, the station
/// table, the profiles and the plan, and a closing line.
void write_compiled_text(const authoring::CompiledDiff& diff, const CompiledRequest& req,
                         const authoring::ScenarioSide& old_side,
                         const authoring::ScenarioSide& new_side, std::ostream& out);

/// The same as one JSON document.
void write_compiled_json(const authoring::CompiledDiff& diff, const CompiledRequest& req,
                         const authoring::ScenarioSide& old_side,
                         const authoring::ScenarioSide& new_side, std::ostream& out);

/// `diff --compiled` once the sides are read: 0 when nothing written
/// differs, 1 when something does; kExitUsage, after a line on `err`, for a
/// side without both descriptions; kExitSoftware for a fault of the compile
/// stage itself, as `compile` reports it.
int run_compiled(const authoring::ScenarioSide& old_side, const authoring::ScenarioSide& new_side,
                 const CompiledRequest& req, std::ostream& out, std::ostream& err);

}  // namespace scenario::tools
