#include "authoring/text/text_format.h"

#include <algorithm>
#include <optional>

#include "authoring/text/text_rows.h"
#include "compiler/item_scan.h"

namespace scenario::authoring {
namespace {

/// An item wider than this keeps its own width: one long name must not push
/// a whole block to the right.
constexpr size_t kWidestColumn = 24;

/// One line: its content without its line end.
struct Line {
  std::string_view text;
  int number = 0;
};

std::vector<Line> lines_of(std::string_view text) {
  std::vector<Line> out;
  size_t at = 0;
  int n = 1;
  while (at <= text.size()) {
    const size_t lf = text.find('\n', at);
    size_t end = lf == std::string_view::npos ? text.size() : lf;
    if (lf != std::string_view::npos && end > at && text[end - 1] == '\r') --end;
    out.push_back({text.substr(at, end - at), n++});
    if (lf == std::string_view::npos) break;
    at = lf + 1;
  }
  return out;
}

bool only_blanks(std::string_view s) { return std::all_of(s.begin(), s.end(), is_blank); }

/// Exactly one comma, otherwise blanks and tabs.
bool one_comma(std::string_view gap) {
  return std::count(gap.begin(), gap.end(), ',') == 1 &&
         std::all_of(gap.begin(), gap.end(), [](char c) { return c == ',' || is_blank(c); });
}

bool clean_bytes(std::string_view line) {
  return std::none_of(line.begin(), line.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return (b < 0x20 && c != '\t') || b == 0x7F;
  });
}

/// The row's items, key first, when the row is laid out; else nothing.
std::optional<std::vector<RowItem>> eligible(const TextRow& r) {
  if (r.role != RowRole::kRow || r.kind == nullptr) return std::nullopt;
  if (r.values.size() != r.kind->values.size() || !r.extra.empty()) return std::nullopt;
  if (!clean_bytes(r.text)) return std::nullopt;
  std::vector<RowItem> items{r.key};
  items.insert(items.end(), r.values.begin(), r.values.end());
  for (size_t k = 1; k < items.size(); ++k) {
    const size_t from = static_cast<size_t>(items[k - 1].end_column - 1);
    const size_t to = static_cast<size_t>(items[k].column - 1);
    if (to < from || !one_comma(r.text.substr(from, to - from))) return std::nullopt;
  }
  if (!only_blanks(r.text.substr(static_cast<size_t>(items.back().end_column - 1))))
    return std::nullopt;
  return items;
}

struct Row {
  int line = 0;
  std::vector<RowItem> items;
};

void lay_out(const std::vector<Row>& block, const RowKind& kind, std::vector<TextEdit>& out) {
  const size_t columns = kind.values.size() + 1;
  std::vector<size_t> width(columns, 0);
  for (const Row& r : block) {
    for (size_t c = 0; c < columns; ++c) {
      const size_t w = r.items[c].text.size();
      if (w <= kWidestColumn) width[c] = std::max(width[c], w);
    }
  }
  const auto is_text = [&](size_t c) {
    return c == 0 || kind.values[c - 1].type == ValueType::kText;
  };
  for (const Row& r : block) {
    for (size_t c = 1; c < columns; ++c) {
      const RowItem& before = r.items[c - 1];
      const RowItem& item = r.items[c];
      const auto pad = [&](size_t col) {
        const size_t w = r.items[col].text.size();
        return std::string(width[col] > w ? width[col] - w : 0, ' ');
      };
      std::string gap;
      if (is_text(c - 1)) gap += pad(c - 1);
      gap += ", ";
      if (!is_text(c)) gap += pad(c);
      const TextRange range{{r.line, before.end_column}, {r.line, item.column}};
      const std::string_view now(before.text.data() + before.text.size(),
                                 static_cast<size_t>(item.column - before.end_column));
      if (now != gap) out.push_back({range, std::move(gap)});
    }
  }
}

}  // namespace

std::vector<TextEdit> format_edits(SourceOrigin::File file, std::string_view text) {
  std::vector<TextEdit> out;
  const bool line_text = file == SourceOrigin::File::kLineDescription;
  std::optional<Zone> zone;
  std::vector<Row> block;
  const RowKind* block_kind = nullptr;
  const auto close = [&] {
    if (block_kind != nullptr) lay_out(block, *block_kind, out);
    block.clear();
    block_kind = nullptr;
  };
  TextRow r;
  for (const Line& line : lines_of(text)) {
    // A quoted item may run on over the line ends, and a lone CR ends a
    // line inside what is one here: from there on the lines mean what only
    // the readers' own pass over the whole text can tell.
    if (line.text.find_first_of("\"\r") != std::string_view::npos) break;
    if (!read_line_row(line.text, line.number, line_text, zone, r)) {
      close();
      continue;
    }
    std::optional<std::vector<RowItem>> items = eligible(r);
    if (!items || r.kind != block_kind) close();
    if (!items) continue;
    block_kind = r.kind;
    block.push_back({line.number, std::move(*items)});
  }
  close();
  return out;
}

std::string formatted(SourceOrigin::File file, std::string_view text) {
  return applied(std::string(text), format_edits(file, text));
}

}  // namespace scenario::authoring
