#include "compiler/item_scan.h"

#include <limits>

namespace scenario {

size_t skip_space(std::string_view s, size_t pos) {
  while (pos < s.size() && is_space(s[pos])) ++pos;
  return pos;
}

size_t skip_blanks(std::string_view s, size_t pos) {
  while (pos < s.size() && is_blank(s[pos])) ++pos;
  return pos;
}

namespace {

/// The separator at or after `pos`: a comma, a line end or the view's end.
size_t separator_from(std::string_view s, size_t pos) {
  while (pos < s.size() && s[pos] != ',' && !is_line_end(s[pos])) ++pos;
  return pos;
}

}  // namespace

ItemSpan text_item(std::string_view s, size_t pos) {
  ItemSpan it;
  it.begin = pos;
  if (pos < s.size() && s[pos] == '"') {
    const size_t close = s.find('"', pos + 1);
    if (close == std::string_view::npos) {
      it.end = it.stop = s.size();
      it.unterminated_quote = true;
      return it;
    }
    it.end = close + 1;
    // Whatever stands between the closing quote and the separator is not
    // part of the item.
    it.stop = separator_from(s, it.end);
    return it;
  }
  it.stop = separator_from(s, pos);
  // Trailing blanks are dropped: a key or a board text padded up to its
  // comma is the same word, and a name must not carry invisible blanks into
  // the compiled files.
  it.end = it.stop;
  while (it.end > pos && is_blank(s[it.end - 1])) --it.end;
  return it;
}

std::string_view text_value(std::string_view s, const ItemSpan& item) {
  if (item.begin < s.size() && s[item.begin] == '"' && !item.unterminated_quote) {
    return s.substr(item.begin + 1, item.end - item.begin - 2);
  }
  return s.substr(item.begin, item.end - item.begin);
}

ItemSpan number_item(std::string_view s, size_t pos) {
  ItemSpan it;
  it.begin = pos;
  while (pos < s.size() && !is_space(s[pos]) && s[pos] != ',') ++pos;
  it.end = pos;
  // Blanks alone may separate numbers; a separator after them belongs to
  // this item.
  it.stop = skip_blanks(s, pos);
  return it;
}

size_t after_separator(std::string_view s, size_t pos) {
  if (pos >= s.size()) return pos;
  if (s[pos] == ',' || s[pos] == '\n') return pos + 1;
  if (s[pos] == '\r') return pos + (pos + 1 < s.size() && s[pos + 1] == '\n' ? 2 : 1);
  return pos;
}

WholeNumber whole_number(std::string_view item) {
  if (item.empty()) return {};
  const bool negative = item[0] == '-';
  const size_t first = item[0] == '-' || item[0] == '+' ? 1 : 0;
  if (first == item.size()) return {NumberForm::kNotWhole, 0};
  // A magnitude one above the largest value held: -2^63 still fits.
  constexpr uint64_t kLimit = uint64_t{std::numeric_limits<int64_t>::max()} + 1;
  uint64_t magnitude = 0;
  bool too_long = false;
  for (size_t i = first; i < item.size(); ++i) {
    const char c = item[i];
    if (c < '0' || c > '9') return {NumberForm::kNotWhole, 0};
    const auto digit = static_cast<uint64_t>(c - '0');
    if (!too_long && magnitude <= (kLimit - digit) / 10) {
      magnitude = magnitude * 10 + digit;
    } else {
      too_long = true;
    }
  }
  if (too_long || (!negative && magnitude == kLimit)) return {NumberForm::kTooLong, 0};
  // Negated in unsigned arithmetic: -2^63 has no positive counterpart.
  const uint64_t bits = negative ? ~magnitude + 1 : magnitude;
  return {NumberForm::kWhole, static_cast<int64_t>(bits)};
}

}  // namespace scenario
