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

/// The error of `checked` that tells what `d`, a compile's record, tells:
/// the same code at the same place and position.
std::optional<size_t> account_of(const Diagnostic& d, const std::vector<Diagnostic>& checked) {
  // Where the compile names no row, check may name the one to blame (the
  // general section that lacks its route length, the object in cell 1):
  // the same code under the same rule, in the same text where one is named.
  const auto same_place = [&](const Diagnostic& c) {
    return same_row(c, d) || (d.at.line == 0 && c.rule == d.rule &&
                              (d.at.file == File::kNone || c.at.file == d.at.file));
  };
  for (size_t k = 0; k < checked.size(); ++k) {
    const Diagnostic& c = checked[k];
    if (c.severity == Severity::kError && c.code == d.code && same_place(c) &&
        (!d.position_m || !c.position_m || *c.position_m == *d.position_m)) {
      return k;
    }
  }
  return std::nullopt;
}

}  // namespace
void include_builders_record(std::vector<Diagnostic>& all, const CompileReport& built,
                             int32_t code) {
  Diagnostic told = diagnostic_from_report(built, code);
  std::optional<size_t> found = account_of(told, all);
  if (!found) {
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
  const Diagnostic d = diagnostic_from_report(r, code);
  const std::optional<size_t> c = account_of(d, checked);
  return c ? checked[*c] : d;
}
}  // namespace scenario::authoring
