#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace scenario {

// How a description text is cut into items: the one rule that ItemStream
// reads by and that check's lint, which reads one line at a time, scans
// by. Every function takes a view (a whole text or one line) and offsets
// into it; none counts lines.

inline bool is_blank(char c) { return c == ' ' || c == '\t'; }
inline bool is_line_end(char c) { return c == '\r' || c == '\n'; }
/// Blanks and line ends: what may stand before an item.
inline bool is_space(char c) { return is_blank(c) || is_line_end(c); }

/// Where one item lies in the view it was scanned in.
struct ItemSpan {
  /// Its first character: the opening quote of a quoted item.
  size_t begin = 0;
  /// Past its last character as an author reads it: a quoted item's closing
  /// quote, else its last character before the blanks ahead of the separator.
  size_t end = 0;
  /// Where reading it stops: at the separator after it (a comma or a line
  /// end) or the view's end. For a number, past the blanks after it.
  size_t stop = 0;
  /// A quoted item whose quote is never closed: `end` and `stop` are the
  /// view's end, and the readers fail on it.
  bool unterminated_quote = false;
};

/// The first offset from `pos` on that is no blank and no line end.
size_t skip_space(std::string_view s, size_t pos);
/// The first offset from `pos` on that is no blank.
size_t skip_blanks(std::string_view s, size_t pos);

/// A text item starting at `pos`: a quoted one runs to the next double
/// quote, and what follows it up to the separator is dropped; any other runs
/// to the separator, without its trailing blanks.
ItemSpan text_item(std::string_view s, size_t pos);
/// What a text item holds: the characters between its quotes when quoted.
std::string_view text_value(std::string_view s, const ItemSpan& item);

/// A number item starting at `pos`: it ends at a blank, a comma or a line
/// end; the blanks after it belong to it. An item at a comma is empty.
ItemSpan number_item(std::string_view s, size_t pos);

/// Past one separator at `pos`: a comma, a line end (CR LF as one), or
/// nothing when neither stands there.
size_t after_separator(std::string_view s, size_t pos);

/// How a number item reads.
enum class NumberForm {
  kWhole,     // an optional sign and digits, or nothing at all (which is 0)
  kTooLong,   // digits whose value does not fit 64 bits
  kNotWhole,  // anything else: a decimal point, letters, a sign alone
};
struct WholeNumber {
  NumberForm form = NumberForm::kWhole;
  /// The value of a kWhole item, else 0.
  int64_t value = 0;
};
WholeNumber whole_number(std::string_view item);

}  // namespace scenario
