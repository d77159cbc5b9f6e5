#include "tools/diagnostic_output.h"

#include <fmt/format.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>

#include "compiler/check_rules.h"
#include "scenario_version.h"
#include "tools/source_excerpt.h"

namespace scenario::tools {
namespace {

using Json = nlohmann::ordered_json;
using File = SourceOrigin::File;

const std::string& path_of(File f, const CheckedTexts& t) {
  static const std::string kNone;
  if (f == File::kLineDescription) return t.line_path;
  if (f == File::kTrainDescription) return t.train_path;
  if (f == File::kTimetableSheet) return t.sheet_path;
  if (f == File::kSlowdownOrder) return t.order_path;
  return kNone;
}

const std::string& text_of(File f, const CheckedTexts& t) {
  static const std::string kNone;
  if (f == File::kLineDescription) return t.line_text;
  if (f == File::kTrainDescription) return t.train_text;
  if (f == File::kTimetableSheet) return t.sheet_text;
  if (f == File::kSlowdownOrder) return t.order_text;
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
  // The documents' only when a diagnostic points into them.
  std::optional<SourceLines> sheet_lines, order_lines;
  const auto document_line = [](std::optional<SourceLines>& lines, const std::string& text,
                                int line) {
    if (!lines) lines.emplace(text);
    return lines->line(line);
  };
  size_t errors = 0, warnings = 0;
  for (const Diagnostic& d : ds) {
    (d.severity == Severity::kError ? errors : warnings) += 1;
    std::string_view source;
    if (d.at.file == File::kLineDescription) {
      source = line_lines.line(d.at.line);
    } else if (d.at.file == File::kTrainDescription) {
      source = train_lines.line(d.at.line);
    } else if (d.at.file == File::kTimetableSheet) {
      source = document_line(sheet_lines, texts.sheet_text, d.at.line);
    } else if (d.at.file == File::kSlowdownOrder) {
      source = document_line(order_lines, texts.order_text, d.at.line);
    }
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

}  // namespace scenario::tools
