#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace scenario::authoring {

// The lines of two versions of a text, compared as lines: what changed in a
// document whose tables are laid out by blanks, where only the line ends
// are layout. Lines are cut as split_lines cuts them, so CR LF against LF is
// no edit and neither is a missing final line end.

/// One line of the comparison. Lines count from 1. A kept line has both
/// numbers. A removed line's new_line, and an added line's old_line, is the
/// count of lines of that side before it: the line it follows there, 0 at
/// the top, as a unified diff's empty range names it.
struct LineEdit {
  enum Op : uint8_t { kKeep, kRemove, kAdd };
  Op op = kKeep;
  int old_line = 0;
  int new_line = 0;
  /// The line without its line end, pointing into the text it came from.
  std::string_view text;
  friend bool operator==(const LineEdit&, const LineEdit&) = default;
};

/// Every line of both texts in order: kept, removed and added, with the
/// removals of one place before its additions.
struct LineDiff {
  std::vector<LineEdit> edits;
  /// The shortest edit needed more than `max_edits` removals and additions:
  /// `edits` then keeps the common head and tail and replaces the whole
  /// middle, a true but not a shortest edit.
  bool gave_up = false;
  /// Lines changed, a replaced line counted once: over each stretch of
  /// edits between two kept lines, the more of its removals and additions.
  int changed = 0;
};

/// The lines of `old_text` and `new_text` (views into them; both texts must
/// outlive the result). The common head and tail are cut off first, then
/// the rest is aligned by the greedy shortest-edit walk, which costs
/// (lines) x (edits): `max_edits` bounds it.
LineDiff diff_lines(std::string_view old_text, std::string_view new_text, int max_edits = 1000);

/// The edits in groups of changes with up to `context` kept lines around
/// each; two changes with at most 2 x `context` kept lines between them
/// share a group. Nothing when nothing changed.
std::vector<std::vector<LineEdit>> hunks(const LineDiff& diff, int context = 3);

/// The lines a group covers on each side: a start and a count, where a
/// count of 0 starts at the line the group follows (0 at the top).
struct HunkRange {
  int old_start = 0;
  int old_count = 0;
  int new_start = 0;
  int new_count = 0;
  friend bool operator==(const HunkRange&, const HunkRange&) = default;
};
HunkRange hunk_range(std::span<const LineEdit> hunk);

/// "@@ -3,7 +3,8 @@", a count of 1 left out ("@@ -6 +6 @@"), as unified
/// diffs write it.
std::string hunk_header(const HunkRange& range);

}  // namespace scenario::authoring
