#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "authoring/timetable/running_model.h"
#include "compiler/diagnostic.h"

namespace scenario {
struct CompileWorkspace;
}

namespace scenario::authoring {

struct CheckRequest {
  /// The texts' paths, for the compile's own account of them; no file is read.
  std::string line_text_path;
  std::string train_text_path;
  /// The names seal the compiled files; given (not empty), they are checked
  /// against the rule the builder applies to them as well.
  std::string scenario_name;
  std::string train_code;
  /// The rates schedule-too-fast judges the timetable at.
  RunningRates rates = {};
  /// The player's documents in the scenario's folder, compared with the
  /// train text (document-drift); one not given is not compared. The paths
  /// only name them.
  std::optional<std::string> timetable_sheet = {};
  std::optional<std::string> slowdown_order = {};
  std::string timetable_sheet_path = {};
  std::string slowdown_order_path = {};
};

/// Every problem of the two texts, errors and warnings, ordered by text,
/// line and column. One compile underneath: what it records is always
/// among the errors, at the line it names. A caller that checks again and
/// again keeps a `workspace` for the compiles (see CompileWorkspace).
std::vector<Diagnostic> check_texts(const std::string& line_text, const std::string& train_text,
                                    const CheckRequest& req, CompileWorkspace* workspace = nullptr);

/// The errors of check_texts that carry one of `codes`, and no other
/// diagnostic: what compile needs to tell what it recorded, without holding
/// a diagnostic for every row of a long text.
std::vector<Diagnostic> check_codes(const std::string& line_text, const std::string& train_text,
                                    const CheckRequest& req, std::span<const int32_t> codes);

}  // namespace scenario::authoring
