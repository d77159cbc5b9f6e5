/*
 * Builds editor fixes for a few diagnostic rules by re-reading the diagnostic's row from the
 * EditorText. fixes_for dispatches on the rule and marks a lone result as preferred. Each builder
 * gives no fix when the row does not read as the diagnostic expects.
 */
#include "authoring/editor/fixes.h"

#include <fmt/format.h>

#include <algorithm>

#include "authoring/check/lint.h"
#include "authoring/check/stored_values.h"
#include "authoring/text/shown_text.h"
#include "compiler/item_scan.h"
#include "model/cell_geometry.h"

namespace scenario::authoring {
namespace {

TextRange item_range(int line, const RowItem& it) {
  return {{line, it.column}, {line, it.end_column}};
}

Fix replace_item(int line, const RowItem& it, const std::string& with) {
  return {fmt::format("write \"{}\"", shown_item(with)), {{item_range(line, it), with}}, false};
}

std::vector<Fix> misspelt_key(const Diagnostic& d, const EditorText& text) {
  const std::optional<TextRow> r = text.row(d.at.line);
  // The fix applies only when the diagnostic points at this row's key item; a row with no zone
  // gets none.
  if (!r || !r->zone || r->key.column != d.at.column) return {};
  if (d.rule == "header-misspelt") {
    if (const std::optional<std::string> near = header_suggestion(r->key.text))
      return {replace_item(d.at.line, r->key, *near)};
    return {};
  }
  // Only the nearest suggestion, the first, is offered.
  const std::vector<std::string> near = key_word_suggestions(*r->zone, r->key.text);
  if (near.empty()) return {};
  return {replace_item(d.at.line, r->key, near.front())};
}

std::vector<Fix> whole_number(const Diagnostic& d, const EditorText& text) {
  const std::optional<TextRow> r = text.row(d.at.line);
  if (!r || r->kind == nullptr) return {};
  for (size_t k = 0; k < r->values.size(); ++k) {
    // The value is found by its column, and its index also picks the kind's value, whose step sets
    // the candidates. Each whole number returned gives one fix.
    if (r->values[k].column != d.at.column) continue;
    const RowValue& v = r->kind->values[k];
    std::vector<Fix> out;
    for (const int64_t n :
         whole_number_suggestions(r->values[k].text, value_step(r->kind->id, v.name)))
      out.push_back(replace_item(d.at.line, r->values[k], std::to_string(n)));
    for (Fix& f : out) f.title = fmt::format("write {}", f.edits.front().new_text);
    return out;
  }
  return {};
}

/// The text's line end: CR LF when its first line ends so.
std::string_view line_end_of(const std::string& bytes) {
  // Example: "a\r\nb" gives CR LF; a text with no LF, or whose first line ends in a bare LF, gives
  // LF.
  const size_t lf = bytes.find('\n');
  return lf != std::string::npos && lf > 0 && bytes[lf - 1] == '\r' ? "\r\n" : "\n";
}

/// Where the text ends, as a place.
TextPlace end_of(const std::string& bytes) {
  const int lfs = static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n'));
  const size_t last = bytes.rfind('\n');
  const size_t start = last == std::string::npos ? 0 : last + 1;
  return {lfs + 1, static_cast<int>(bytes.size() - start) + 1};
}

std::vector<Fix> end_header(const EditorText& text) {
  const std::string& bytes = text.bytes();
  const std::string_view eol = line_end_of(bytes);
  std::string add;
  if (!bytes.empty() && bytes.back() != '\n') add += eol;
  add += "[fine]";
  add += eol;
  const TextPlace end = end_of(bytes);
  return {{"end the text with \"[fine]\"", {{{end, end}, add}}, false}};
}

/// Moves the row to before the first row of its kind further on the route,
/// when that one move puts every row of the kind in order.
std::vector<Fix> profile_move(const Diagnostic& d, const EditorText& text) {
  const std::optional<TextRow> moved = text.row(d.at.line);
  if (!moved || moved->kind == nullptr || moved->values.empty()) return {};
  const RowId kind = moved->kind->id;
  struct Placed {
    int line;
    int64_t cell;
  };
  std::vector<Placed> rows;
  for (int n = 1; n <= text.line_count(); ++n) {
    const std::optional<TextRow> r = text.row(n);
    if (!r || r->kind == nullptr || r->kind->id != kind || r->values.empty()) continue;
    const WholeNumber p = scenario::whole_number(r->values.front().text);
    // A first value that is not a whole number leaves the order unknown, so there is no fix at
    // all.
    if (p.form != NumberForm::kWhole) return {};
    rows.push_back({n, cell_below(static_cast<double>(p.value))});
  }
  const auto self =
      std::find_if(rows.begin(), rows.end(), [&](const Placed& p) { return p.line == d.at.line; });
  if (self == rows.end()) return {};
  const Placed me = *self;
  // Example: cells 3, 5 and 4 in line order, with the diagnostic on the row in cell 4. The target
  // is the row in cell 5, and 3, 4, 5 rises, so the move is offered. A target after the row, or an
  // order that still does not rise strictly, gives none.
  const auto target =
      std::find_if(rows.begin(), rows.end(), [&](const Placed& p) { return p.cell > me.cell; });
  if (target == rows.end() || target->line >= me.line) return {};
  const int to = target->line;
  std::vector<Placed> after = rows;
  after.erase(after.begin() + (self - rows.begin()));
  after.insert(after.begin() + (target - rows.begin()), me);
  for (size_t k = 1; k < after.size(); ++k) {
    if (after[k].cell <= after[k - 1].cell) return {};
  }
  // The whole line moves with its line end; a last line without one is
  // left alone rather than joined to another.
  if (me.line >= text.line_count() && !text.bytes().ends_with('\n')) return {};
  const std::string line = std::string(text.line(me.line)) + std::string(line_end_of(text.bytes()));
  Fix f;
  f.title = fmt::format("move the row before line {}", to);
  // Both edits are given in the text's current lines. The copy, with the text's line end, goes in
  // at the start of the target line, and the old line is removed whole.
  f.edits.push_back({{{to, 1}, {to, 1}}, line});
  f.edits.push_back({{{me.line, 1}, {me.line + 1, 1}}, ""});
  return {f};
}

}  // namespace

std::vector<Fix> fixes_for(const Diagnostic& d, const EditorText& text) {
  // A diagnostic tied to no file is still tried against this text.
  if (d.at.file != text.file() && d.at.file != SourceOrigin::File::kNone) return {};
  std::vector<Fix> out;
  if (d.rule == "unknown-key" || d.rule == "header-misspelt") out = misspelt_key(d, text);
  if (d.rule == "not-whole-number") out = whole_number(d, text);
  if (d.rule == "no-end-header") out = end_header(text);
  if (d.rule == "profile-order") out = profile_move(d, text);
  if (out.size() == 1) out.front().preferred = true;
  return out;
}

}  // namespace scenario::authoring
