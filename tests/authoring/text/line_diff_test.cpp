#include "authoring/text/line_diff.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace scenario::authoring {
namespace {

/// "l1\nl2\n..." for lines first..last, each line "l<n>".
std::string numbered(int first, int last, const char* end = "\n") {
  std::string out;
  for (int i = first; i <= last; ++i) out += "l" + std::to_string(i) + end;
  return out;
}

/// The groups as a unified diff prints them, lines joined with "|".
std::string unified(const LineDiff& diff, int context) {
  std::string out;
  for (const std::vector<LineEdit>& hunk : hunks(diff, context)) {
    out += hunk_header(hunk_range(hunk));
    for (const LineEdit& e : hunk) {
      out += "|";
      out += e.op == LineEdit::kKeep ? ' ' : e.op == LineEdit::kRemove ? '-' : '+';
      out += e.text;
    }
    out += "\n";
  }
  return out;
}

/// What a side's lines read back from the edits: kept and removed lines for
/// the old side, kept and added ones for the new, each checked against its
/// line number.
std::string side_of(const LineDiff& diff, bool old_side) {
  std::string out;
  int expected = 0;
  for (const LineEdit& e : diff.edits) {
    if (e.op == (old_side ? LineEdit::kAdd : LineEdit::kRemove)) continue;
    const int line = old_side ? e.old_line : e.new_line;
    EXPECT_EQ(line, ++expected) << e.text;
    out += std::string(e.text) + "\n";
  }
  return out;
}

TEST(LineDiff, ChangesInUnifiedGroups) {
  std::string twelve = numbered(1, 12);
  std::string one_changed = numbered(1, 5) + "six\n" + numbered(7, 12);
  std::string far_apart = numbered(2, 20) + "new\n" + numbered(21, 30);
  struct Case {
    const char* what;
    std::string old_text, new_text;
    int context;
    const char* expected;
    int changed;
  };
  const Case cases[] = {
      {"an empty text against three lines", "", "a\nb\nc\n", 3, "@@ -0,0 +1,3 @@|+a|+b|+c\n", 3},
      {"three lines against an empty text", "a\nb\nc", "", 3, "@@ -1,3 +0,0 @@|-a|-b|-c\n", 3},
      {"one changed line among twelve, three kept lines on each side", twelve, one_changed, 3,
       "@@ -3,7 +3,7 @@| l3| l4| l5|-l6|+six| l7| l8| l9\n", 1},
      {"no context: a count of one is left out", twelve, one_changed, 0, "@@ -6 +6 @@|-l6|+six\n",
       1},
      {"the context stops at the text's ends", "a\nb\n", "a\nc\n", 3, "@@ -1,2 +1,2 @@| a|-b|+c\n",
       1},
      // Line ends are layout: split as the readers split lines.
      {"CR LF against LF", numbered(1, 5, "\r\n"), numbered(1, 5), 3, "", 0},
      {"no final line end", "a\nb", "a\nb\n", 3, "", 0},
      {"a blank at a line's end is a change", "a\nb\n", "a\nb \n", 0, "@@ -2 +2 @@|-b|+b \n", 1},
      {"an insertion and a deletion far apart: two groups", numbered(1, 30), far_apart, 3,
       "@@ -1,4 +1,3 @@|-l1| l2| l3| l4\n"
       "@@ -18,6 +17,7 @@| l18| l19| l20|+new| l21| l22| l23\n",
       2},
      // Six kept lines between two changes fill both contexts exactly.
      {"changes 2 x context apart share a group", numbered(1, 12),
       "x\n" + numbered(2, 7) + "y\n" + numbered(9, 12), 3,
       "@@ -1,11 +1,11 @@|-l1|+x| l2| l3| l4| l5| l6| l7|-l8|+y| l9| l10| l11\n", 2},
      {"one more kept line splits them", numbered(1, 12),
       "x\n" + numbered(2, 8) + "y\n" + numbered(10, 12), 3,
       "@@ -1,4 +1,4 @@|-l1|+x| l2| l3| l4\n@@ -6,7 +6,7 @@| l6| l7| l8|-l9|+y| l10| l11| l12\n",
       2},
      {"an addition at the top follows line 0", "b\n", "a\nb\n", 0, "@@ -0,0 +1 @@|+a\n", 1},
      {"a removal at the end", "a\nb\n", "a\n", 0, "@@ -2 +1,0 @@|-b\n", 1},
      // Removals go before additions between two kept lines, whatever
      // order the walk found them in.
      {"a replaced stretch: removals first", "k\na\nb\nk\n", "k\nc\nd\ne\nk\n", 0,
       "@@ -2,2 +2,3 @@|-a|-b|+c|+d|+e\n", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LineDiff diff = diff_lines(c.old_text, c.new_text);
    EXPECT_FALSE(diff.gave_up);
    EXPECT_EQ(unified(diff, c.context), c.expected);
    EXPECT_EQ(diff.changed, c.changed);
  }
}

TEST(LineDiff, EditsAreShortestAndReadBackBothTexts) {
  // Moved, repeated and reordered lines, where a walk that pairs the first
  // equal line it meets needs more edits than the shortest.
  struct Case {
    const char* what;
    const char* old_text;
    const char* new_text;
    int edits;  // removals and additions
  };
  const Case cases[] = {
      {"interleaved repeats", "a\nb\nc\na\nb\nb\na\n", "c\nb\na\nb\na\nc\n", 5},
      {"a line moved down", "m\n1\n2\n3\n", "1\n2\n3\nm\n", 2},
      {"repeated lines are lines like any other", "x\nx\nx\n", "x\ny\nx\nx\n", 1},
      {"nothing in common", "a\nb\n", "c\nd\ne\n", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LineDiff diff = diff_lines(c.old_text, c.new_text);
    int edits = 0;
    for (const LineEdit& e : diff.edits) edits += e.op != LineEdit::kKeep;
    EXPECT_EQ(edits, c.edits);
    EXPECT_EQ(side_of(diff, true), c.old_text);
    EXPECT_EQ(side_of(diff, false), c.new_text);
  }
}

TEST(LineDiff, GivesUpPastMaxEditsWithATrueEdit) {
  // 3000 lines replaced need 6000 edits; the head and tail still stand
  // apart as kept lines.
  std::string old_text = "head\n";
  std::string new_text = "head\n";
  for (int i = 0; i < 3000; ++i) {
    old_text += "old " + std::to_string(i) + "\n";
    new_text += "new " + std::to_string(i) + "\n";
  }
  old_text += "tail\n";
  new_text += "tail\n";
  const LineDiff diff = diff_lines(old_text, new_text, 1000);
  EXPECT_TRUE(diff.gave_up);
  EXPECT_EQ(diff.changed, 3000);
  EXPECT_EQ(side_of(diff, true), old_text);
  EXPECT_EQ(side_of(diff, false), new_text);
  const auto groups = hunks(diff, 1);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(hunk_header(hunk_range(groups[0])), "@@ -1,3002 +1,3002 @@");
}

TEST(LineDiff, MaxEditsIsInclusive) {
  // Three lines replaced: six edits, the line between them kept.
  const char* old_text = "a\nb\nk\nc\n";
  const char* new_text = "x\ny\nk\nz\n";
  struct Case {
    int max_edits;
    bool gave_up;
    const char* expected;
  };
  const Case cases[] = {
      {6, false, "@@ -1,4 +1,4 @@|-a|-b|+x|+y| k|-c|+z\n"},
      {5, true, "@@ -1,4 +1,4 @@|-a|-b|-k|-c|+x|+y|+k|+z\n"},
      {0, true, "@@ -1,4 +1,4 @@|-a|-b|-k|-c|+x|+y|+k|+z\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.max_edits);
    const LineDiff diff = diff_lines(old_text, new_text, c.max_edits);
    EXPECT_EQ(diff.gave_up, c.gave_up);
    EXPECT_EQ(unified(diff, 1), c.expected);
  }
}

}  // namespace
}  // namespace scenario::authoring
