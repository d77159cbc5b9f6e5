/*
 * Converts places between the client's count (0-based lines split at LF, CR LF and lone CR;
 * characters in UTF-16 units or UTF-8 bytes) and the view's 1-based LF lines with one column per
 * code point. The constructor scans the text once and records one Line per client line: its byte
 * and code point starts and lengths, plus flags that let most conversions skip decoding.
 * view_lines_ names the client line each view line begins at. units_before and code_points_before
 * convert inside one line; offset, to_client and from_client pick the line and clamp out-of-range
 * input on top of them.
 */
#include "tools/lsp/positions.h"

#include <algorithm>

#include "authoring/text/text_encoding.h"

namespace scenario::tools::lsp {
namespace {

// A code point's unit count is its byte count in UTF-8. In UTF-16 it is two (a surrogate pair)
// from U+10000 up, else one, so U+1F600 is 4 units or 2.
int units_of(char32_t cp, size_t bytes, PositionEncoding encoding) {
  if (encoding == PositionEncoding::kUtf8) return static_cast<int>(bytes);
  return cp >= 0x10000 ? 2 : 1;
}

}  // namespace

TextPositions::TextPositions(std::string_view utf8) : text_(utf8) {
  view_lines_.push_back(0);
  Line line;
  size_t cps = 0;
  for (size_t at = 0; at < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[at]);
    if (b == '\n' || b == '\r') {
      line.byte_length = at - line.byte_start;
      line.cp_length = cps - line.cp_start;
      size_t end = at + 1;
      if (b == '\r') {
        if (end < utf8.size() && utf8[end] == '\n') {
          ++end;
        } else {
          line.lone_cr = true;
        }
      }
      // Line ends are ASCII, so each of their bytes is one code point and a CR LF adds two; this
      // keeps cp_start equal to the code points before the line in the view as well.
      cps += end - at;
      lines_.push_back(line);
      // Only an LF, alone or after a CR, ends a view line; after a lone CR the same view line
      // continues into the next client line.
      if (!line.lone_cr) view_lines_.push_back(lines_.size());
      line = Line{};
      line.byte_start = end;
      line.cp_start = cps;
      at = end;
    } else if (b < 0x80) {
      ++at;
      ++cps;
    } else {
      line.ascii = false;
      // next_code_point moves `at` past the whole sequence, so this branch advances by two to four
      // bytes.
      if (authoring::next_code_point(utf8, at) >= 0x10000) line.astral = true;
      ++cps;
    }
  }
  // The last line is pushed even when empty: "a\n" gives two client lines, "" gives one.
  line.byte_length = utf8.size() - line.byte_start;
  line.cp_length = cps - line.cp_start;
  lines_.push_back(line);
}

int TextPositions::units_before(const Line& line, size_t k, PositionEncoding encoding) const {
  // Every character code page 1252 holds is in the BMP: most lines need no scan.
  if (line.ascii || (encoding == PositionEncoding::kUtf16 && !line.astral)) {
    return static_cast<int>(k);
  }
  // Otherwise decode the first k code points and add their widths: "aé" with k = 2 is 1 + 2 = 3
  // UTF-8 units.
  int units = 0;
  size_t at = line.byte_start;
  for (size_t j = 0; j < k; ++j) {
    const size_t start = at;
    const char32_t cp = authoring::next_code_point(text_, at);
    units += units_of(cp, at - start, encoding);
  }
  return units;
}

void TextPositions::code_points_before(const Line& line, int units, PositionEncoding encoding,
                                       size_t& cps, size_t& bytes) const {
  cps = 0;
  bytes = 0;
  // Zero or negative units is the line's start.
  if (units <= 0) return;
  if (line.ascii) {
    // On an ASCII line one byte is one unit; clamping to the line's length puts a character past
    // the end just before the line end.
    cps = bytes = std::min(static_cast<size_t>(units), line.byte_length);
    return;
  }
  const size_t end = line.byte_start + line.byte_length;
  size_t at = line.byte_start;
  int counted = 0;
  // The loop stops at the line's end, which clamps a count past it. In "😀x" under UTF-16, units =
  // 1 falls inside the pair: width 2 exceeds 1, so cps and bytes stay 0.
  while (at < end) {
    size_t next = at;
    const char32_t cp = authoring::next_code_point(text_, next);
    const int width = units_of(cp, next - at, encoding);
    // A unit inside a code point belongs to the code point's start.
    if (counted + width > units) break;
    counted += width;
    at = next;
    ++cps;
  }
  bytes = at - line.byte_start;
}

size_t TextPositions::offset(ClientPosition p, PositionEncoding encoding) const {
  // A negative line is the text's start; a line past the last is its end.
  if (p.line < 0) return 0;
  if (static_cast<size_t>(p.line) >= lines_.size()) return text_.size();
  const Line& line = lines_[static_cast<size_t>(p.line)];
  size_t cps = 0;
  size_t bytes = 0;
  code_points_before(line, p.character, encoding, cps, bytes);
  return line.byte_start + bytes;
}

ClientPosition TextPositions::end_of_text(PositionEncoding encoding) const {
  const Line& last = lines_.back();
  // The last client line, at its full length in the client's units.
  return {static_cast<int>(lines_.size() - 1), units_before(last, last.cp_length, encoding)};
}

ClientPosition TextPositions::to_client(ViewPlace place, PositionEncoding encoding) const {
  if (place.line < 1) return {0, 0};
  if (static_cast<size_t>(place.line) > view_lines_.size()) return end_of_text(encoding);
  size_t i = view_lines_[static_cast<size_t>(place.line) - 1];
  // k is the 0-based code point within the view line; a column of 0 or less counts as 1.
  size_t k = place.column > 1 ? static_cast<size_t>(place.column) - 1 : 0;
  // A view line runs on past each lone CR into the client's next line.
  while (lines_[i].lone_cr && k > lines_[i].cp_length) {
    k -= lines_[i].cp_length + 1;
    ++i;
  }
  const Line& line = lines_[i];
  // A k equal to the line's length, such as the lone CR itself, is the end of that line.
  return {static_cast<int>(i), units_before(line, std::min(k, line.cp_length), encoding)};
}

ViewPlace TextPositions::from_client(ClientPosition p, PositionEncoding encoding) const {
  if (p.line < 0) return {1, 1};
  size_t i = lines_.size() - 1;
  size_t cps = lines_.back().cp_length;
  // A line past the last keeps the end of the last line.
  if (static_cast<size_t>(p.line) < lines_.size()) {
    i = static_cast<size_t>(p.line);
    size_t bytes = 0;
    code_points_before(lines_[i], p.character, encoding, cps, bytes);
  }
  const auto after = std::upper_bound(view_lines_.begin(), view_lines_.end(), i);
  const size_t view_line = static_cast<size_t>(after - view_lines_.begin());
  const size_t start = lines_[view_lines_[view_line - 1]].cp_start;
  // The column counts code points from the view line's start, lone CRs included: client 1:1 in
  // "ab\rcd\n" is 3 + 1 - 0 + 1, view column 5.
  return {static_cast<int>(view_line), static_cast<int>(lines_[i].cp_start + cps - start) + 1};
}

}  // namespace scenario::tools::lsp
