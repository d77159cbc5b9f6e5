#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the two documents' writers and readers share: cells of a fixed
// width, table lines cut at their bars, numbers read as a player writes
// them. No other file includes it.
namespace scenario::authoring::layout_text {

/// `text` left-aligned in `width` characters: cut there when longer, so
/// that the bars after it stay in their columns.
std::string fit(std::string_view text, size_t width);

/// `text` centred in `width`, the odd blank on the right.
std::string centred(std::string_view text, size_t width);

/// `text` right-aligned in `width`, cut on its left when longer.
std::string right(std::string_view text, size_t width);

/// Without blanks and tabs at either end.
std::string_view trimmed(std::string_view text);

/// True when the text holds nothing but blanks and tabs.
bool blank(std::string_view text);

/// A table line joined from its cells: a blank, then each cell between bars.
std::string table_line(const std::vector<std::string>& cells);

/// The cells of a table line between its bars (the text before the first
/// bar and after the last left out); nothing when it has no two bars.
std::vector<std::string_view> cells_of(std::string_view line);

/// True when `line` has a bar at each of `bars` (offsets from 0) and no
/// other, and nothing but blanks after the last.
bool bars_at(std::string_view line, const std::vector<size_t>& bars);

/// A whole number of at most 9 digits, without sign; nothing otherwise.
std::optional<int64_t> small_number(std::string_view text);

/// "12+345" (or "-1+200" below 0) as metres.
std::string kilometre_text(int64_t m);

/// "12+345" (three digits of metres, always), "-1+200" or "12": metres,
/// and whether only a whole kilometre was written.
struct Kilometre {
  int64_t m = 0;
  bool whole_km = false;
};
std::optional<Kilometre> read_kilometre(std::string_view text);

}  // namespace scenario::authoring::layout_text
