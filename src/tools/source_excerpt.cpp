/*
 * Shows a line of source text with a caret under an error's columns. SourceLines indexes a text
 * once by the offset where each line starts, so line(n) costs two lookups, while nth_line scans
 * from the top for a single use. Both drop a trailing carriage return. source_excerpt cuts a long
 * line to a window around the column, marks the cut ends with an ellipsis, and underlines the rest
 * of the span with tildes.
 */
#include "tools/source_excerpt.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "authoring/text/shown_text.h"
#include "authoring/text/text_encoding.h"

namespace scenario::tools {

using authoring::kEllipsis;
using authoring::printable_line;
namespace {

// Counts every index built, across threads, so that builds() can tell how often a text was
// indexed.
std::atomic<size_t> index_builds{0};

}  // namespace

// starts_ holds 0 and the offset after each newline, so a text that ends in '\n' gets one more,
// empty, line. For example, "a\nb\n" has starts 0, 2 and 4, and three lines.
SourceLines::SourceLines(std::string_view text) : text_(text), starts_{0} {
  ++index_builds;
  for (size_t nl = text.find('\n'); nl != std::string_view::npos; nl = text.find('\n', nl + 1)) {
    starts_.push_back(nl + 1);
  }
}

std::string_view SourceLines::line(int line) const {
  if (line < 1 || static_cast<size_t>(line) > starts_.size()) return {};
  const auto n = static_cast<size_t>(line);
  const size_t start = starts_[n - 1];
  // The last line runs to the end of the text; every other line stops just before its newline.
  const size_t end = n < starts_.size() ? starts_[n] - 1 : text_.size();
  std::string_view l = text_.substr(start, end - start);
  if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
  return l;
}

size_t SourceLines::builds() { return index_builds; }

std::string_view nth_line(std::string_view text, int line) {
  if (line < 1) return {};
  size_t start = 0;
  for (int n = 1; n < line; ++n) {
    const size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) return {};
    start = nl + 1;
  }
  size_t end = text.find('\n', start);
  if (end == std::string_view::npos) end = text.size();
  std::string_view l = text.substr(start, end - start);
  if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
  return l;
}

std::string source_excerpt(std::string_view line, int column, int end_column) {
  if (line.empty()) return {};
  // Columns count bytes: one byte is one character of code page 1252.
  const auto width = static_cast<int64_t>(line.size());
  const int64_t col = std::clamp<int64_t>(column, 1, width + 1);
  // The shown stretch is columns from + 1 .. to.
  int64_t from = 0;
  int64_t to = width;
  // A wider line keeps kShownLineWidth columns, starting kShownLeadWidth columns before the caret.
  // The window is shifted left when it would run past the end of the line.
  if (width > static_cast<int64_t>(kShownLineWidth)) {
    const auto shown = static_cast<int64_t>(kShownLineWidth);
    from = std::max<int64_t>(0, col - 1 - static_cast<int64_t>(kShownLeadWidth));
    to = std::min(width, from + shown);
    from = std::max<int64_t>(0, to - shown);
  }
  std::string out;
  if (from > 0) out += kEllipsis;
  out += printable_line(line.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
  if (to < width) out += kEllipsis;
  out += '\n';
  if (from > 0) out += ' ';
  // Tabs stay tabs under the line, so that the caret lines up in any
  // terminal.
  for (int64_t i = from + 1; i < col; ++i) {
    out += line[static_cast<size_t>(i - 1)] == '\t' ? '\t' : ' ';
  }
  out += '^';
  // Tildes stop one column before end_column or at the end of the line. An ellipsis replaces the
  // rest where the span runs past the shown window.
  const int64_t end = std::min<int64_t>(end_column, width + 1);
  for (int64_t i = col + 1; i < end; ++i) {
    if (i > to) {
      out += kEllipsis;
      break;
    }
    out += '~';
  }
  out += '\n';
  return out;
}

}  // namespace scenario::tools
