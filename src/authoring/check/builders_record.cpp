#include "authoring/check/builders_record.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

#include "authoring/check/compile_run.h"
#include "compiler/reader_support.h"
#include "model/error_code.h"

namespace scenario::authoring {
namespace {

using File = SourceOrigin::File;

/// The rule a code of the builder belongs to: the readers' own, but for a
/// failed read without an item in the line description, which is its
/// missing route length.
std::string_view rule_of_code(int32_t code, const SourceOrigin& at) {
  if (code == kReadFailure && at.file == File::kLineDescription && at.line == 0) {
    return "no-route-length";
  }
  return rule_for_code(code);
}

}  // namespace

Diagnostic diagnostic_from_report(const CompileReport& r, int32_t code) {
  Diagnostic d;
  d.severity = Severity::kError;
  d.code = code;
  const bool fatal = code == kMarkerSlotTaken || code == kCheckCodeSlotTaken;
  // A fatal code belongs to cell 1, not to the row of the recorded code.
  d.at = fatal ? r.fatal_origin : r.origin;
  d.rule = std::string(rule_of_code(code, d.at));
  d.message = fmt::format("code {}: {}", code, error_code_meaning(code));
  if (code_has_position(code)) {
    d.position_m = r.error_position_m;
    d.message += fmt::format(", at {} m", r.error_position_m);
  }
  if (fatal) {
    d.message += "; the builder stops with its error box and writes no file";
    if (!r.fatal_key.empty()) {
      d.message += fmt::format(
          "; cell 1 holds the object of this \"{}\" row: move it further along the route",
          r.fatal_key);
    }
  }
  if (d.at.line > 0) {
    d.end_column = d.at.column + static_cast<int>(d.at.item.size());
  }
  return d;
}

bool same_row(const Diagnostic& a, const Diagnostic& b) {
  return a.at.file == b.at.file && a.at.line == b.at.line;
}

namespace {

/// The first error of `checked` that tells `r`.
std::optional<size_t> account_of(const BuildersRecord& r, const std::vector<Diagnostic>& checked) {
  for (size_t k = 0; k < checked.size(); ++k) {
    if (tells(checked[k], r)) return k;
  }
  return std::nullopt;
}

}  // namespace

BuildersRecord record_of(const CompileReport& r, int32_t code) {
  BuildersRecord rec;
  rec.code = code;
  // A fatal code belongs to cell 1, not to the row of the recorded code.
  rec.at = code == r.fatal ? r.fatal_origin : r.origin;
  rec.rule = rule_of_code(code, rec.at);
  if (code == r.error_code && code_has_position(code)) rec.position_m = r.error_position_m;
  return rec;
}

BuildersRecord record_of(const BuildState& st, int32_t code) {
  BuildersRecord rec;
  rec.code = code;
  if (code == st.error_code) {
    const ErrorCodeInfo* info = find_error_code(code);
    if (info != nullptr && info->position != PositionRule::kCell) rec.at = st.error_origin;
    if (info != nullptr && info->has_position()) rec.position_m = st.error_position_m;
  }
  rec.rule = rule_of_code(code, rec.at);
  return rec;
}

bool tells(const Diagnostic& d, const BuildersRecord& r) {
  if (d.severity != Severity::kError || d.code != r.code) return false;
  // Where the builder names no row, check may name the one to blame (the
  // general section that lacks its route length, the object in cell 1):
  // the same code under the same rule, in the same text where one is named.
  const bool at_place =
      r.at.line > 0 ? d.at.file == r.at.file && d.at.line == r.at.line
                    : d.rule == r.rule && (r.at.file == File::kNone || d.at.file == r.at.file);
  return at_place && (!r.position_m || d.position_m == r.position_m);
}

void include_builders_record(std::vector<Diagnostic>& all, const CompileReport& built,
                             int32_t code) {
  std::optional<size_t> found = account_of(record_of(built, code), all);
  if (!found) {
    Diagnostic told = diagnostic_from_report(built, code);
    // Check mode read these texts otherwise than the builder (the finishing
    // pass meets the objects placed after a stop; or a case the readers do
    // not know yet): the builder's own compile decides.
    told.message +=
        "; the builder records this, while check's own reading, which goes on after the "
        "builder's stop, does not meet it here";
    all.push_back(std::move(told));
    found = all.size() - 1;
  }
  Diagnostic* const stop = &all[*found];
  // The finishing pass and the end-of-text tests name no row: they are no
  // stop of a reader. A speed out of its byte's range fails at its own row
  // wherever the builder stops, which check's account of it tells.
  if (code != built.error_code || code == kReadFailure || stop->at.line == 0 ||
      built.origin.line == 0) {
    return;
  }
  const File file = built.origin.file;
  const auto is_stop_note = [](const DiagnosticNote& n) { return n.builder_stop; };
  if (std::none_of(stop->notes.begin(), stop->notes.end(), is_stop_note)) {
    // A stop told anywhere else in this text is not the builder's; nor, when
    // it stops in the line description, is one in the train description,
    // which it then reads without a code.
    for (Diagnostic& d : all) {
      if (d.at.file == file || (file == File::kLineDescription && d.at.file != file)) {
        std::erase_if(d.notes, is_stop_note);
      }
    }
    const RowOutcome how = file == File::kLineDescription && code == kObjectOutsideGrid
                               ? RowOutcome::kStopReading
                               : RowOutcome::kEnd;
    stop->notes.push_back(DiagnosticNote{built.origin, builder_stop_note(file, how), true});
  }
}

Diagnostic explained_report(const CompileReport& r, int32_t code,
                            const std::vector<Diagnostic>& checked) {
  const std::optional<size_t> c = account_of(record_of(r, code), checked);
  return c ? checked[*c] : diagnostic_from_report(r, code);
}
}  // namespace scenario::authoring
