#include "authoring/check/check.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <utility>

#include "authoring/check/builders_record.h"
#include "authoring/check/compile_run.h"
#include "authoring/check/document_drift.h"
#include "authoring/check/lint.h"
#include "authoring/check/lint_profiles.h"
#include "authoring/text/shown_text.h"
#include "authoring/text/text_encoding.h"
#include "compiler/check_mode.h"
#include "model/error_code.h"
#include "output/compile_stage.h"
#include "platform/memory_file_system.h"
#include "sources/scenario_validity.h"

namespace scenario::authoring {
namespace {

using File = SourceOrigin::File;

int file_rank(File f) {
  switch (f) {
    case File::kLineDescription:
      return 0;
    case File::kTrainDescription:
      return 1;
    case File::kTimetableSheet:
      return 2;
    case File::kSlowdownOrder:
      return 3;
    case File::kNone:
      break;
  }
  return 4;
}

/// 0 for the rules that name a cause other diagnostics at the row follow
/// from (a station out of order before its gap, a short row before the read
/// that fails on it, a lone carriage return that splits the row), 1 for
/// the rest.
int cause_rank(const Diagnostic& d) {
  static constexpr std::string_view kCauseRules[] = {
      "control-character", "station-order", "value-count", "blank-separated", "profile-order"};
  return std::find(std::begin(kCauseRules), std::end(kCauseRules), d.rule) == std::end(kCauseRules)
             ? 1
             : 0;
}

}  // namespace

namespace {

/// A row of a text: where diagnostics are matched up.
using RowKey = std::pair<File, int>;

RowKey row_of(const Diagnostic& d) { return {d.at.file, d.at.line}; }

/// Keeps the readers' diagnostics as check shows them, in UTF-8 with long
/// items cut, as they come: a row of many megabytes is then not held once
/// more by every diagnostic that quotes it.
class ShownDiagnostics : public DiagnosticSink {
 public:
  /// Keeps only the diagnostics that carry one of `codes`, when given.
  explicit ShownDiagnostics(std::optional<std::span<const int32_t>> codes) : codes_(codes) {}

  bool wanted(const Diagnostic& d) const {
    return !codes_ || std::find(codes_->begin(), codes_->end(), d.code) != codes_->end();
  }

  void report(Diagnostic d) override {
    if (!wanted(d)) return;
    // The readers quote the items as the text holds them, in code page 1252.
    d.message = shown_message(cp1252_to_utf8(d.message));
    d.at.item = clipped_item(d.at.item);
    for (DiagnosticNote& n : d.notes) {
      n.message = shown_message(cp1252_to_utf8(n.message));
      n.at.item = clipped_item(n.at.item);
    }
    items.push_back(std::move(d));
  }
  std::vector<Diagnostic> items;

 private:
  std::optional<std::span<const int32_t>> codes_;
};

/// A note at the start of a row.
DiagnosticNote note_at(File file, int line, std::string message) {
  DiagnosticNote n;
  n.at.file = file;
  n.at.line = line;
  n.at.column = 1;
  n.message = std::move(message);
  return n;
}

/// `text` with its short rows mended, from the back so that each edit's
/// place still holds; every line keeps its number.
std::string mended(const std::string& text, const std::vector<ShortRow>& rows) {
  std::string out = text;
  for (auto s = rows.rbegin(); s != rows.rend(); ++s) out.replace(s->at, s->length, s->mend);
  return out;
}

/// The short row of `rows` that takes line `line`, or nullptr.
const ShortRow* swallowing(const std::vector<ShortRow>& rows, int line) {
  for (const ShortRow& s : rows) {
    if (std::find(s.swallowed_lines.begin(), s.swallowed_lines.end(), line) !=
        s.swallowed_lines.end())
      return &s;
  }
  return nullptr;
}

/// What the rows that short rows take would draw once those are mended: the
/// readers' diagnostics at such a row, or with a note at one, that the
/// first reading does not give, each with a note at the short row. They are
/// never the builder's record: the builder loses those rows.
void hidden_by_short_rows(const std::string& line_text, const std::string& train_text,
                          const LintResult& line, const LintResult& train,
                          const CompileRequest& compile, CompileWorkspace* workspace,
                          std::vector<Diagnostic>& all) {
  const auto swallows = [](const LintResult& l) {
    return std::any_of(l.short_rows.begin(), l.short_rows.end(),
                       [](const ShortRow& s) { return !s.swallowed_lines.empty(); });
  };
  if (!swallows(line) && !swallows(train)) return;
  ShownDiagnostics again(std::nullopt);
  CheckContext context;
  context.sink = &again;
  {
    MemoryFileSystem mem;
    compile_in_memory(mended(line_text, line.short_rows), mended(train_text, train.short_rows),
                      compile, mem, &context, workspace);
  }
  const size_t first_reading = all.size();
  for (Diagnostic& d : again.items) {
    const std::vector<ShortRow>& rows =
        d.at.file == File::kLineDescription ? line.short_rows : train.short_rows;
    const ShortRow* s = swallowing(rows, d.at.line);
    for (const DiagnosticNote& n : d.notes) {
      if (s == nullptr && n.at.file == d.at.file) s = swallowing(rows, n.at.line);
    }
    if (s == nullptr) continue;
    // A mended line's columns are those of the mended text, not the
    // author's: what stands there is told by the first reading, and a note
    // there points at the row as a whole.
    const auto mended_line = [&](const SourceOrigin& at) {
      const std::vector<ShortRow>& of =
          at.file == File::kLineDescription ? line.short_rows : train.short_rows;
      return std::any_of(of.begin(), of.end(),
                         [&](const ShortRow& r) { return r.line == at.line; });
    };
    if (mended_line(d.at)) continue;
    for (DiagnosticNote& n : d.notes) {
      if (mended_line(n.at)) n.at.column = 1;
    }
    const bool known =
        std::any_of(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(first_reading),
                    [&](const Diagnostic& x) {
                      return x.rule == d.rule && x.at.file == d.at.file && x.at.line == d.at.line &&
                             x.at.column == d.at.column;
                    });
    if (known) continue;
    std::erase_if(d.notes, [](const DiagnosticNote& n) { return n.builder_stop; });
    const int lost = std::find(s->swallowed_lines.begin(), s->swallowed_lines.end(), d.at.line) !=
                             s->swallowed_lines.end()
                         ? d.at.line
                         : s->swallowed_lines.front();
    d.notes.push_back(
        note_at(d.at.file, s->line,
                fmt::format("this comes once the row here is mended: it takes \"{}\" of line {} "
                            "as its {}, and the builder loses the row at line {}",
                            s->taken_key, s->swallowed_lines.front(), s->value_name, lost)));
    all.push_back(std::move(d));
  }
}

/// check_texts, or with `codes` only the errors that carry one of them.
std::vector<Diagnostic> checked(const std::string& line_text, const std::string& train_text,
                                const CheckRequest& req,
                                std::optional<std::span<const int32_t>> codes,
                                CompileWorkspace* workspace) {
  const LintScope scope = codes ? LintScope::kCodes : LintScope::kEverything;
  CompileRequest compile;
  compile.line_text_path = req.line_text_path;
  compile.train_text_path = req.train_text_path;
  // Names that break the rule would only seal the files; the compile takes
  // a name of its own then, and the names get their own errors below.
  auto sealing = [](const std::string& name) {
    return name.empty() || name_problem(name) ? std::string("check") : name;
  };
  compile.scenario_name = sealing(req.scenario_name);
  compile.train_code = sealing(req.train_code);
  compile.out_dir = "check";
  // What the compiles record is all check needs of them.
  compile.record_only = true;
  ShownDiagnostics from_readers(codes);
  CheckContext context;
  context.sink = &from_readers;
  CompileReport report;
  {
    MemoryFileSystem mem;
    report = compile_in_memory(line_text, train_text, compile, mem, &context, workspace);
  }
  // What the builder itself records. Check mode reads as the builder does
  // up to a text's first code and only then reads on: where it recorded no
  // code at all, the two readings are one and the same.
  CompileReport built = report;
  if (report.error_code != 0) {
    MemoryFileSystem plain;
    built = compile_in_memory(line_text, train_text, compile, plain, nullptr, workspace);
    // The builder keeps no holder of cell 1; check's reading names the row
    // to move where it finds the same fault.
    if (built.fatal != 0 && built.fatal == report.fatal) {
      built.fatal_origin = report.fatal_origin;
      built.fatal_key = report.fatal_key;
    }
  }

  LintResult line = lint_text(File::kLineDescription, line_text, scope);
  LintResult train = lint_text(File::kTrainDescription, train_text, scope);
  for (LintResult* l : {&line, &train}) {
    std::erase_if(l->diagnostics, [&](const Diagnostic& d) { return !from_readers.wanted(d); });
  }

  std::vector<Diagnostic> all;
  // Sized once: a vector that grows by doubling holds up to twice its
  // diagnostics while it moves them.
  all.reserve(from_readers.items.size() + line.diagnostics.size() + train.diagnostics.size() + 4);
  // The lint names the value that cannot be read; the reader's account of
  // the same row says less, but for where the builder stops, which goes
  // with the lint's. The first such lint diagnostic of each row, found by
  // its row rather than by a walk through all of them per reader's error.
  std::map<RowKey, Diagnostic*> lint_read_failures;
  for (LintResult* l : {&line, &train}) {
    for (Diagnostic& x : l->diagnostics) {
      if (x.code == kReadFailure) lint_read_failures.emplace(row_of(x), &x);
    }
  }
  auto lint_read_failure = [&](const Diagnostic& d) -> Diagnostic* {
    const auto found = lint_read_failures.find(row_of(d));
    return found == lint_read_failures.end() ? nullptr : found->second;
  };
  for (Diagnostic& d : from_readers.items) {
    if (d.code == kReadFailure) {
      if (Diagnostic* lint = lint_read_failure(d)) {
        for (DiagnosticNote& n : d.notes) lint->notes.push_back(std::move(n));
        continue;
      }
    }
    all.push_back(std::move(d));
  }
  from_readers.items = std::vector<Diagnostic>();  // its room back, not only its items
  for (const int32_t code : {report.error_code, report.fatal}) {
    if (code == 0) continue;
    Diagnostic d = diagnostic_from_report(report, code);
    const bool known = std::any_of(all.begin(), all.end(), [&](const Diagnostic& x) {
      return x.code == code && same_row(x, d);
    });
    if (!known && !(code == kReadFailure && lint_read_failure(d)) && from_readers.wanted(d)) {
      all.push_back(std::move(d));
    }
  }
  for (LintResult* l : {&line, &train}) {
    for (Diagnostic& d : l->diagnostics) all.push_back(std::move(d));
    l->diagnostics = std::vector<Diagnostic>();
  }
  for (const int32_t code : {built.error_code, built.fatal}) {
    if (code != 0) include_builders_record(all, built, code);
  }
  int unjudged_at = 0;  // the speed row whose fault keeps the schedule unjudged
  if (scope == LintScope::kEverything) {
    const std::pair<const char*, const std::string*> names[] = {
        {"scenario name", &req.scenario_name}, {"train code", &req.train_code}};
    for (const auto& [what, name] : names) {
      if (name->empty()) continue;
      if (const std::optional<std::string> p = name_problem(*name)) {
        Diagnostic d;
        d.severity = Severity::kError;
        d.rule = "invalid-name";
        d.message = fmt::format(
            "{} \"{}\": {}; every file of the scenario starts with it, so pack and the builder "
            "refuse it (1 to {} characters from A-Z a-z 0-9 _ -, not a device name of Windows)",
            what, cp1252_to_utf8(*name), *p, kMaxNameLength);
        all.push_back(std::move(d));
      }
    }
    std::set<RowKey> rows_with_errors;
    for (const Diagnostic& d : all) {
      if (d.severity == Severity::kError) rows_with_errors.insert(row_of(d));
    }
    for (Diagnostic& d : lint_semantics(line, train, &unjudged_at, req.rates)) {
      // An object beyond the grid is an error already; beyond the route but
      // on the grid is what the warning is for. The warnings add no error.
      const bool covered = rows_with_errors.contains(row_of(d));
      if (!(covered && d.rule == "beyond-route")) all.push_back(std::move(d));
    }
    for (Diagnostic& d : lint_profile_order(line, train)) all.push_back(std::move(d));
    for (Diagnostic& d : lint_document_drift(train, req.timetable_sheet, req.slowdown_order)) {
      all.push_back(std::move(d));
    }
    hidden_by_short_rows(line_text, train_text, line, train, compile, workspace, all);
    // A value out of its range on a row with an error is seldom news: the
    // error is what to mend first, and often says the same. So is the fill
    // of a row the builder refuses or fails on.
    std::erase_if(all, [&](const Diagnostic& d) {
      return (d.rule == "value-range" || d.rule == "stored-otherwise" ||
              d.rule == "profile-order") &&
             rows_with_errors.contains(row_of(d));
    });
  }
  for (Diagnostic& d : all) {
    d.message = escape_controls(shown_message(d.message));
    d.at.item = clipped_item(d.at.item);
    for (DiagnosticNote& n : d.notes) {
      n.message = escape_controls(shown_message(n.message));
      n.at.item = clipped_item(n.at.item);
    }
  }
  // At one row, the diagnostic that names the cause comes before those
  // that follow from it, whatever their columns.
  std::stable_sort(all.begin(), all.end(), [](const Diagnostic& a, const Diagnostic& b) {
    const int fa = file_rank(a.at.file), fb = file_rank(b.at.file);
    if (fa != fb) return fa < fb;
    if (a.at.line != b.at.line) return a.at.line < b.at.line;
    const int ca = cause_rank(a), cb = cause_rank(b);
    if (ca != cb) return ca < cb;
    return a.at.column < b.at.column;
  });
  if (unjudged_at > 0) {
    // A note rather than a warning: the row has its own diagnostic already,
    // and --werror should not count one fault twice.
    const auto at = std::find_if(all.begin(), all.end(), [&](const Diagnostic& d) {
      return row_of(d) == RowKey{File::kTrainDescription, unjudged_at};
    });
    if (at != all.end()) {
      at->notes.push_back(note_at(File::kTrainDescription, unjudged_at,
                                  "the schedule is not judged (schedule-too-fast) while this row "
                                  "has a fault: its speeds are not those the builder reads"));
    }
  }
  return all;
}

}  // namespace

std::vector<Diagnostic> check_texts(const std::string& line_text, const std::string& train_text,
                                    const CheckRequest& req, CompileWorkspace* workspace) {
  return checked(line_text, train_text, req, std::nullopt, workspace);
}

std::vector<Diagnostic> check_codes(const std::string& line_text, const std::string& train_text,
                                    const CheckRequest& req, std::span<const int32_t> codes) {
  return checked(line_text, train_text, req, codes, nullptr);
}

}  // namespace scenario::authoring
