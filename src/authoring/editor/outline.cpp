/*
 * Builds the editor outline: one section symbol per text section, spanning its lines, with
 * children for the station, signal, slow-down, speed-board and text-board rows after its header
 * row. child() decides for each row whether it appears and how it is named. Ranges use 1-based
 * columns with an exclusive end.
 */
#include "authoring/editor/outline.h"

#include <fmt/format.h>

#include "authoring/text/shown_text.h"
#include "compiler/item_scan.h"

namespace scenario::authoring {
namespace {

TextRange item_range(int line, const RowItem& it) {
  // An empty item (end_column not past column) still gets a one-column range, so a selection is
  // never empty.
  return {{line, it.column}, {line, std::max(it.end_column, it.column + 1)}};
}

TextRange line_range(const EditorText& text, int line) {
  // The end column is one past the line's last byte, so the range covers the whole line.
  return {{line, 1}, {line, static_cast<int>(text.line(line).size()) + 1}};
}

/// A number item as written, or "?" where it is none.
std::string metres(const RowItem& it) {
  const WholeNumber n = whole_number(it.text);
  return n.form == NumberForm::kWhole ? std::to_string(n.value) : "?";
}

std::optional<OutlineSymbol> child(const EditorText& text, const TextRow& r) {
  if (r.kind == nullptr || r.values.empty()) return std::nullopt;
  OutlineSymbol s;
  s.kind = SymbolKind::kObject;
  s.range = line_range(text, r.line);
  s.selection = item_range(r.line, r.key);
  const std::string key(r.kind->key);
  switch (r.kind->id) {
    case RowId::kStation: {
      s.kind = SymbolKind::kStation;
      // The name is the last value only when the row has every value of its kind. A shorter row
      // falls back to the key and is shown as "(no name)".
      const RowItem& name = r.values.size() == r.kind->values.size() ? r.values.back() : r.key;
      s.name = name.text.empty() || &name == &r.key ? "(no name)" : shown_item(name.text);
      if (&name != &r.key) s.selection = item_range(r.line, name);
      const WholeNumber at = whole_number(r.values.front().text);
      // Metres become kilometres with three decimals: 19500 gives "km 19.500". A position that is
      // not a whole number leaves the detail empty.
      if (at.form == NumberForm::kWhole)
        s.detail = fmt::format("km {}.{:03}", at.value / 1000, std::abs(at.value % 1000));
      return s;
    }
    case RowId::kSignal:
    case RowId::kSlowDown:
    case RowId::kSpeedBoards:
      // metres() gives "?" for a position that is not a whole number, as in "segnale ? m".
      s.name = fmt::format("{} {} m", key, metres(r.values.front()));
      return s;
    case RowId::kTextBoard:
      // The text board is named by its second value. A row with fewer values reads "key (?)".
      s.name = fmt::format("{} ({})", key,
                           r.values.size() > 1 ? shown_item(r.values[1].text) : std::string("?"));
      return s;
    default:
      // Other row kinds are left out of the outline, and so are rows without values, through the
      // guard above.
      return std::nullopt;
  }
}

}  // namespace

std::vector<OutlineSymbol> outline(const EditorText& text) {
  std::vector<OutlineSymbol> out;
  for (const TextSection& section : text.sections()) {
    OutlineSymbol s;
    s.name = shown_item(section.header);
    s.kind = SymbolKind::kSection;
    s.range = {{section.line, 1},
               {section.last_line, static_cast<int>(text.line(section.last_line).size()) + 1}};
    const std::optional<TextRow> head = text.row(section.line);
    // Without a readable header row, the selection falls back to the whole header line.
    s.selection = head ? item_range(section.line, head->key) : line_range(text, section.line);
    for (int n = section.line + 1; n <= section.last_line; ++n) {
      const std::optional<TextRow> r = text.row(n);
      if (!r) continue;
      if (std::optional<OutlineSymbol> c = child(text, *r)) s.children.push_back(std::move(*c));
    }
    out.push_back(std::move(s));
  }
  return out;
}

}  // namespace scenario::authoring
