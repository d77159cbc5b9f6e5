/*
 * Fixed-width text helpers shared by both document writers and readers. fit, centred and right pad
 * or cut a value to its cell so the bars after it stay in their columns. table_line and cells_of
 * join and split a table line at its bars, and bars_at checks where those bars stand. small_number
 * and read_kilometre read what a player typed, and kilometre_text writes a position in the form
 * read_kilometre reads back to the same metres.
 */
#include "authoring/documents/layout_text.h"

#include <fmt/format.h>

#include <algorithm>

namespace scenario::authoring::layout_text {

std::string fit(std::string_view text, size_t width) {
  // Cut first, then padded with blanks: fit("ab", 4) is "ab  " and fit("abcdef", 4) is "abcd".
  std::string s(text.substr(0, width));
  s.resize(width, ' ');
  return s;
}

std::string centred(std::string_view text, size_t width) {
  if (text.size() >= width) return std::string(text.substr(0, width));
  // The left margin is rounded down: "AB" in 5 gets one blank on the left and two on the right.
  const size_t left = (width - text.size()) / 2;
  return fit(std::string(left, ' ') + std::string(text), width);
}

std::string right(std::string_view text, size_t width) {
  // Keeps the last `width` characters: "12345" in 3 is "345".
  if (text.size() >= width) return std::string(text.substr(text.size() - width));
  return std::string(width - text.size(), ' ') + std::string(text);
}

std::string_view trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

bool blank(std::string_view text) { return trimmed(text).empty(); }

std::string table_line(const std::vector<std::string>& cells) {
  std::string line = " |";
  for (const std::string& c : cells) {
    line += c;
    line += '|';
  }
  return line;
}

std::vector<std::string_view> cells_of(std::string_view line) {
  std::vector<std::string_view> cells;
  const size_t first = line.find('|');
  const size_t last = line.rfind('|');
  // A line with one bar or none has no cell between two bars.
  if (first == std::string_view::npos || first == last) return cells;
  size_t from = first + 1;
  // Stops once `from` passes the last bar, so text after it is never a cell; two bars side by side
  // give an empty cell.
  while (from <= last) {
    const size_t bar = line.find('|', from);
    cells.push_back(line.substr(from, bar - from));
    from = bar + 1;
  }
  return cells;
}

bool bars_at(std::string_view line, const std::vector<size_t>& bars) {
  // A line that ends on or before the last offset cannot hold a bar there.
  if (bars.empty() || line.size() <= bars.back()) return false;
  size_t k = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '|') continue;
    // Bars are met in rising offset order, so a bar at an unlisted offset, or one more than the
    // list holds, fails at once.
    if (k >= bars.size() || bars[k] != i) return false;
    ++k;
  }
  return k == bars.size() && blank(line.substr(bars.back() + 1));
}

std::optional<int64_t> small_number(std::string_view text) {
  // Nine digits at most keeps n below one thousand million, far from int64 overflow; an empty text
  // is no number.
  if (text.empty() || text.size() > 9) return std::nullopt;
  int64_t n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

std::string kilometre_text(int64_t m) {
  const int64_t a = m < 0 ? -m : m;
  // Example: -1200 gives "-1+200" and 5 gives "0+005".
  return fmt::format("{}{}+{:03}", m < 0 ? "-" : "", a / 1000, a % 1000);
}

std::optional<Kilometre> read_kilometre(std::string_view text) {
  text = trimmed(text);
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  const size_t plus = text.find('+');
  const auto km = small_number(text.substr(0, plus));
  if (!km || *km > 9999999) return std::nullopt;
  // No "+" means a whole kilometre: "12" reads as 12000 m with whole_km set.
  Kilometre k{*km * 1000, plus == std::string_view::npos};
  if (!k.whole_km) {
    const std::string_view metres = text.substr(plus + 1);
    const auto m = small_number(metres);
    // The metres must be exactly three digits, so "12+5" and "12+" are refused.
    if (metres.size() != 3 || !m) return std::nullopt;
    k.m += *m;
  }
  if (negative) k.m = -k.m;
  return k;
}

}  // namespace scenario::authoring::layout_text
