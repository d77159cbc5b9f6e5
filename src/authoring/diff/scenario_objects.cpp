#include "authoring/diff/scenario_objects.h"

#include <algorithm>

#include "authoring/text/text_rows.h"
#include "compiler/item_scan.h"

namespace scenario::authoring {
namespace {

/// The kinds that stand at a place along the route: their first value is
/// where. The general rows' first values ("start_m" of the signal
/// repetition, "first_m" of a progressive) are values like any other.
bool placed(RowId kind) {
  switch (kind) {
    case RowId::kGradient:
    case RowId::kCurve:
    case RowId::kMontagna:
    case RowId::kSpeedBoards:
    case RowId::kTextBoard:
    case RowId::kSpeedLimit:
    case RowId::kAdhesion:
    case RowId::kSignal:
    case RowId::kSlowDown:
    case RowId::kAbbattimento:
    case RowId::kStation:
      return true;
    default:
      return false;
  }
}

/// A text item's value as the reader keeps it: without its quotes.
std::string_view unquoted(std::string_view item) {
  if (item.size() >= 2 && item.front() == '"' && item.back() == '"')
    return item.substr(1, item.size() - 2);
  return item;
}

SceneObject object_of(SourceOrigin::File file, const TextRow& r) {
  const RowKind& kind = *r.kind;
  SceneObject o;
  o.kind = kind.id;
  o.file = file;
  o.line = r.line;
  if (kind.id == RowId::kCurve) o.curve = curve_key(r.key.text);
  o.values.reserve(r.values.size());
  size_t k = 0;
  if (placed(kind.id) && !r.values.empty()) {
    const WholeNumber at = whole_number(r.values[0].text);
    if (at.form == NumberForm::kWhole) {
      o.at_m = at.value;
      k = 1;
    }
  }
  for (; k < r.values.size() && k < kind.values.size(); ++k) {
    const RowValue& v = kind.values[k];
    const std::string_view item = r.values[k].text;
    if (v.type == ValueType::kText) {
      o.values.push_back({v.name, std::string(unquoted(item))});
      continue;
    }
    const WholeNumber n = whole_number(item);
    if (n.form == NumberForm::kWhole) {
      o.values.push_back({v.name, n.value});
    } else {
      o.values.push_back({v.name, std::string(item)});
      o.unreadable.push_back(v.name);
    }
  }
  if (kind.id == RowId::kStation && r.values.size() == kind.values.size())
    o.name = unquoted(r.values.back().text);
  return o;
}

}  // namespace

TextObjects objects_of(SourceOrigin::File file, std::string_view text) {
  TextObjects result;
  result.file = file;
  LintResult lint = lint_text(file, text);
  result.rows = std::move(lint.rows);
  // A line counts once, whether its row is cut short, holds a value that
  // does not read, or bytes the readers refuse (a control character, one
  // code page 1252 leaves undefined): any of them makes the text read
  // otherwise than it is written.
  std::vector<int> faulty;
  for (const LintedRow& row : result.rows) {
    if (!row.complete) faulty.push_back(row.line);
  }
  for (const Diagnostic& d : lint.diagnostics) {
    if (d.severity == Severity::kError && d.at.line > 0) faulty.push_back(d.at.line);
  }
  std::sort(faulty.begin(), faulty.end());
  faulty.erase(std::unique(faulty.begin(), faulty.end()), faulty.end());
  result.errors = static_cast<int>(faulty.size());
  if (!faulty.empty()) result.first_error_line = faulty.front();

  // The lint keeps one row per line that a kind takes, in line order, and
  // knows whether the builder reads it as written.
  size_t next_linted = 0;
  result.objects.reserve(result.rows.size());
  TextRowReader reader(file, text);
  TextRow r;
  while (reader.next(r)) {
    if (r.role != RowRole::kRow) continue;
    if (r.kind == nullptr) {
      UnreadRow u;
      u.line = r.line;
      u.items.push_back(r.key.text);
      LineItems items(r.text);
      // The key item is the first: pass over it.
      if (!items.at_end()) items.text();
      while (!items.at_end()) u.items.push_back(items.text().text);
      result.unrecognised.push_back(std::move(u));
      continue;
    }
    SceneObject o = object_of(file, r);
    while (next_linted < result.rows.size() && result.rows[next_linted].line < r.line)
      ++next_linted;
    if (next_linted < result.rows.size() && result.rows[next_linted].line == r.line)
      o.complete = result.rows[next_linted].complete;
    result.objects.push_back(std::move(o));
  }
  return result;
}

}  // namespace scenario::authoring
