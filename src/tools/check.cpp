#include "tools/check.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <span>
#include <utility>

#include "compiler/check_mode.h"
#include "compiler/check_rules.h"
#include "compiler/reader_support.h"
#include "model/error_code.h"
#include "output/compile_stage.h"
#include "platform/file_system.h"
#include "platform/memory_file_system.h"
#include "scenario_version.h"
#include "sources/scenario_validity.h"
#include "tools/check_lint.h"
#include "tools/compile_report.h"
#include "tools/compiled_files.h"
#include "tools/exit_status.h"
#include "tools/source_excerpt.h"
#include "tools/text_encoding.h"

namespace scenario::tools {
namespace {

using Json = nlohmann::ordered_json;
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

namespace {

bool same_row(const Diagnostic& a, const Diagnostic& b) {
  return a.at.file == b.at.file && a.at.line == b.at.line;
}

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

namespace {

int file_rank(File f) {
  return f == File::kLineDescription ? 0 : f == File::kTrainDescription ? 1 : 2;
}

const std::string& path_of(File f, const CheckedTexts& t) {
  static const std::string kNone;
  if (f == File::kLineDescription) return t.line_path;
  if (f == File::kTrainDescription) return t.train_path;
  return kNone;
}

const std::string& text_of(File f, const CheckedTexts& t) {
  static const std::string kNone;
  if (f == File::kLineDescription) return t.line_text;
  if (f == File::kTrainDescription) return t.train_text;
  return kNone;
}

const char* severity_word(Severity s) { return s == Severity::kError ? "error" : "warning"; }

std::string location(const SourceOrigin& at, const CheckedTexts& t) {
  std::string s = path_of(at.file, t);
  if (s.empty()) s = "scenario_tool";
  if (at.line > 0) s += fmt::format(":{}:{}", at.line, std::max(at.column, 1));
  return s;
}

// Text as SARIF wants a URI: a relative reference, forward slashes, the
// few characters a path holds that a URI may not, escaped.
std::string uri_of(std::string_view path) {
  std::string out;
  for (const char c : path) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '\\') {
      out += '/';
    } else if (b <= 0x20 || b >= 0x7F || c == '%' || c == '#' || c == '?' || c == '"') {
      out += fmt::format("%{:02X}", b);
    } else {
      out += c;
    }
  }
  return out;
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
    for (Diagnostic& d : lint_semantics(line, train)) {
      // An object beyond the grid is an error already; beyond the route but
      // on the grid is what the warning is for. The warnings add no error.
      const bool covered = rows_with_errors.contains(row_of(d));
      if (!(covered && d.rule == "beyond-route")) all.push_back(std::move(d));
    }
    // A value out of its range on a row with an error is seldom news: the
    // error is what to mend first, and often says the same.
    std::erase_if(all, [&](const Diagnostic& d) {
      return d.rule == "value-range" && rows_with_errors.contains(row_of(d));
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
  std::stable_sort(all.begin(), all.end(), [](const Diagnostic& a, const Diagnostic& b) {
    const int fa = file_rank(a.at.file), fb = file_rank(b.at.file);
    if (fa != fb) return fa < fb;
    if (a.at.line != b.at.line) return a.at.line < b.at.line;
    return a.at.column < b.at.column;
  });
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

namespace {

/// One diagnostic in the text form, `source` being the line it points into.
void print_at(const Diagnostic& d, const CheckedTexts& texts, std::string_view source,
              std::ostream& out) {
  out << location(d.at, texts) << ": " << severity_word(d.severity) << ": " << d.message << " ["
      << d.rule << "]\n";
  if (d.at.line > 0) out << source_excerpt(source, d.at.column, d.end_column);
  for (const DiagnosticNote& n : d.notes) {
    out << location(n.at, texts) << ": note: " << n.message << "\n";
  }
}

/// `doc`, dumped as JSON, with every line but the first indented by
/// `indent` more spaces: an element of an array written one element at a
/// time reads as it would inside the whole array's dump. A JSON string holds
/// no raw line end, so every line end is one of the layout's.
void write_indented(const Json& doc, std::string_view indent, std::ostream& out) {
  const std::string text = doc.dump(2, ' ', false, Json::error_handler_t::replace);
  size_t start = 0;
  for (size_t nl = text.find('\n'); nl != std::string::npos; nl = text.find('\n', start)) {
    out.write(text.data() + start, static_cast<std::streamsize>(nl + 1 - start));
    out << indent;
    start = nl + 1;
  }
  out.write(text.data() + start, static_cast<std::streamsize>(text.size() - start));
}

/// The elements of a JSON array at depth `indent`, one at a time, laid out
/// as dump(2) lays out the whole array: a text with many problems is never
/// held as one document.
template <class Element>
void write_array(size_t count, const Element& element, std::string_view indent, std::ostream& out) {
  if (count == 0) {
    out << "[]";
    return;
  }
  const std::string inner = std::string(indent) + "  ";
  out << "[";
  for (size_t i = 0; i < count; ++i) {
    out << (i == 0 ? "\n" : ",\n") << inner;
    write_indented(element(i), inner, out);
  }
  out << "\n" << indent << "]";
}

}  // namespace

void print_diagnostic(const Diagnostic& d, const CheckedTexts& texts, std::ostream& out) {
  print_at(d, texts, nth_line(text_of(d.at.file, texts), d.at.line), out);
}

void print_text(const std::vector<Diagnostic>& ds, const CheckedTexts& texts, std::ostream& out) {
  // One index per text: finding each diagnostic's line by reading the text
  // from its start would make the listing quadratic in the text's lines.
  const SourceLines line_lines(texts.line_text);
  const SourceLines train_lines(texts.train_text);
  size_t errors = 0, warnings = 0;
  for (const Diagnostic& d : ds) {
    (d.severity == Severity::kError ? errors : warnings) += 1;
    const std::string_view source = d.at.file == File::kLineDescription ? line_lines.line(d.at.line)
                                    : d.at.file == File::kTrainDescription
                                        ? train_lines.line(d.at.line)
                                        : std::string_view();
    print_at(d, texts, source, out);
  }
  if (errors + warnings == 0) {
    out << "no problem found\n";
  } else {
    out << fmt::format("{} error{} and {} warning{}\n", errors, errors == 1 ? "" : "s", warnings,
                       warnings == 1 ? "" : "s");
  }
}

void print_json(const std::vector<Diagnostic>& ds, const CheckedTexts& texts, std::ostream& out) {
  const auto element = [&](size_t i) {
    const Diagnostic& d = ds[i];
    Json notes = Json::array();
    for (const DiagnosticNote& n : d.notes) {
      notes.push_back({{"file", path_of(n.at.file, texts)},
                       {"line", n.at.line},
                       {"column", n.at.column},
                       {"message", n.message}});
    }
    return Json{{"file", path_of(d.at.file, texts)},
                {"line", d.at.line},
                {"column", d.at.column},
                {"end_column", d.end_column},
                {"severity", severity_word(d.severity)},
                {"rule", d.rule},
                {"code", d.code != 0 ? Json(d.code) : Json(nullptr)},
                {"position_m", d.position_m ? Json(*d.position_m) : Json(nullptr)},
                {"message", d.message},
                {"notes", notes}};
  };
  // A path given on the command line need not be UTF-8: the dump replaces
  // what is not.
  write_array(ds.size(), element, "", out);
  out << "\n";
}

void print_sarif(const std::vector<Diagnostic>& ds, const CheckedTexts& texts, std::ostream& out) {
  Json rules = Json::array();
  for (const CheckRule& r : check_rules()) {
    rules.push_back({{"id", r.id},
                     {"shortDescription", {{"text", r.meaning}}},
                     {"help", {{"text", fmt::format("Example: {}", r.example)}}},
                     {"defaultConfiguration", {{"level", severity_word(r.severity)}}}});
  }
  auto physical = [&](const SourceOrigin& at, int end_column) {
    Json loc{{"artifactLocation", {{"uri", uri_of(path_of(at.file, texts))}}}};
    if (at.line > 0) {
      Json region{{"startLine", at.line}, {"startColumn", std::max(at.column, 1)}};
      if (end_column > at.column) region["endColumn"] = end_column;
      loc["region"] = region;
    }
    return loc;
  };
  const auto result = [&](size_t i) {
    const Diagnostic& d = ds[i];
    Json r{{"ruleId", d.rule}};
    for (size_t k = 0; k < check_rules().size(); ++k) {
      if (check_rules()[k].id == d.rule) r["ruleIndex"] = k;
    }
    r["level"] = severity_word(d.severity);
    r["message"] = {{"text", d.message}};
    if (d.at.file != File::kNone) {
      r["locations"] = Json::array({{{"physicalLocation", physical(d.at, d.end_column)}}});
    }
    if (!d.notes.empty()) {
      Json related = Json::array();
      for (const DiagnosticNote& n : d.notes) {
        related.push_back(
            {{"physicalLocation", physical(n.at, 0)}, {"message", {{"text", n.message}}}});
      }
      r["relatedLocations"] = related;
    }
    return r;
  };
  const Json sarif{
      {"$schema", "https://json.schemastore.org/sarif-2.1.0.json"},
      {"version", "2.1.0"},
      {"runs",
       Json::array(
           {{{"tool",
              {{"driver",
                {{"name", "scenario_tool"}, {"version", SCENARIO_VERSION}, {"rules", rules}}}}},
             {"results", Json::array()}}})}};
  // The results, the run's last member, go in one at a time where the
  // document holds their empty array; nothing before it can read the
  // same, as a quote inside a string is escaped.
  const std::string frame = sarif.dump(2, ' ', false, Json::error_handler_t::replace);
  constexpr std::string_view kResults = "\"results\": []";
  const size_t at = frame.rfind(kResults);
  out.write(frame.data(), static_cast<std::streamsize>(at + kResults.size() - 2));
  write_array(ds.size(), result, "      ", out);
  out << std::string_view(frame).substr(at + kResults.size()) << "\n";
}

int run_check(const CheckRequest& req, CheckFormat format, bool werror, std::ostream& out,
              std::ostream& err) {
  CheckedTexts texts{req.line_text_path, {}, req.train_text_path, {}};
  if (const int status =
          read_description("line description", req.line_text_path, &texts.line_text, err);
      status != 0) {
    return status;
  }
  if (const int status =
          read_description("train description", req.train_text_path, &texts.train_text, err);
      status != 0) {
    return status;
  }
  std::vector<Diagnostic> ds;
  try {
    ds = check_texts(texts.line_text, texts.train_text, req);
  } catch (const FileError& e) {
    err << "scenario_tool: the compile stage failed: " << e.what() << "\n";
    return kExitSoftware;
  }
  switch (format) {
    case CheckFormat::kText:
      print_text(ds, texts, out);
      break;
    case CheckFormat::kJson:
      print_json(ds, texts, out);
      break;
    case CheckFormat::kSarif:
      print_sarif(ds, texts, out);
      break;
  }
  const bool failed = std::any_of(ds.begin(), ds.end(), [&](const Diagnostic& d) {
    return d.severity == Severity::kError || werror;
  });
  return failed ? kExitProblem : kExitClean;
}

}  // namespace scenario::tools
