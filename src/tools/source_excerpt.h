#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace scenario::tools {

// How the tools show the line a diagnostic points into. A text may hold a
// line of many megabytes; what is shown stays a few hundred characters wide,
// with "…" where it is cut, while lines and columns stay exact.

/// Widest stretch of a source line shown under a message, in characters,
/// without the "…" at a cut end.
inline constexpr size_t kShownLineWidth = 160;
/// Characters of the line shown before the column, where the line is cut.
inline constexpr size_t kShownLeadWidth = 40;

/// Where each line of a text begins, found in one pass: every diagnostic's
/// line is then found without reading the text from its start again.
/// Holds a view of `text`, which must outlive it.
class SourceLines {
 public:
  explicit SourceLines(std::string_view text);

  /// Line `line` (1-based) without its line end (LF, or CR LF); empty when
  /// the text has no such line.
  std::string_view line(int line) const;

  /// How many indexes were built in this process: a test's way to see that
  /// printing builds one per text rather than one per diagnostic.
  static size_t builds();

 private:
  std::string_view text_;
  std::vector<size_t> starts_;
};

/// Line `line` of `text` by reading up to it: for one lookup, where an
/// index would cost more than it saves.
std::string_view nth_line(std::string_view text, int line);

/// `line` (code page 1252) as UTF-8, and under it a caret at `column`
/// with tildes up to `end_column`; "" for an empty line. A line wider than
/// kShownLineWidth is shown around the column, "…" marking each end that
/// is cut; the tildes stop at the cut with "…" when the item goes on.
std::string source_excerpt(std::string_view line, int column, int end_column);

}  // namespace scenario::tools
