/*
 * Checks two helpers. source_excerpt prints a source line with a caret line under a column span,
 * and cuts a line wider than 160 columns around that column. SourceLines builds a per-line index
 * whose lookup must give, for each number, what nth_line finds by scanning the text from its
 * start.
 */
#include "tools/source_excerpt.h"

#include <gtest/gtest.h>

#include <string>

namespace scenario::tools {
namespace {

// The cut mark takes one column in the caret line: in the middle case the caret follows 41 spaces,
// one for the leading cut and 40 for the columns before 151.
const std::string kCut = "\xE2\x80\xA6";  // "…"

std::string repeat(char c, size_t n) { return std::string(n, c); }

TEST(SourceExcerpt, WideLinesAreShownAroundTheColumn) {
  // 300 columns: 100 'a', 100 'b', 100 'c'.
  const std::string wide = repeat('a', 100) + repeat('b', 100) + repeat('c', 100);
  struct Case {
    const char* what;
    std::string line;
    int column, end_column;
    std::string expected;
  };
  // For column 151 the shown columns are 111 to 270, 160 in all: 90 of the 'b' run (111 to 200)
  // and 70 of the 'c' run (201 to 270).
  const Case cases[] = {
      {"a line within the width is shown whole, tabs kept under it", "\tvelocita, 12.5", 12, 16,
       "\tvelocita, 12.5\n\t" + repeat(' ', 10) + "^~~~\n"},
      {"the caret may stand just past the line's end", "velocita, 0", 12, 12,
       "velocita, 0\n" + repeat(' ', 11) + "^\n"},
      {"a column near the start: only the end is cut", wide, 3, 5,
       repeat('a', 100) + repeat('b', 60) + kCut + "\n  ^~\n"},
      // 40 columns before column 151 are shown, then 120 from it.
      {"a column in the middle: both ends cut", wide, 151, 153,
       kCut + repeat('b', 90) + repeat('c', 70) + kCut + "\n" + repeat(' ', 41) + "^~\n"},
      {"a column near the end: the last 160 columns", wide, 299, 301,
       kCut + repeat('b', 60) + repeat('c', 100) + "\n" + repeat(' ', 159) + "^~\n"},
      {"an item longer than the shown stretch: its tildes stop at the cut", wide, 1, 301,
       repeat('a', 100) + repeat('b', 60) + kCut + "\n^" + repeat('~', 159) + kCut + "\n"},
      {"an empty line shows nothing", "", 1, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(source_excerpt(c.line, c.column, c.end_column), c.expected);
  }
}

TEST(SourceExcerpt, TheIndexFindsEveryLineAsAScanFromTheStartDoes) {
  const char* texts[] = {
      "",        "one line without an end", "a\r\nb\r\n", "a\nb\n\n\nc", "\r\n\r\n",
      "x\ry\nz",  // a lone CR ends no line
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const SourceLines lines(text);
    // Numbers from -1 to 7 cover zero, a negative number and numbers past each text's last line,
    // where index and scan must agree too.
    for (int n = -1; n < 8; ++n) {
      SCOPED_TRACE(n);
      EXPECT_EQ(lines.line(n), nth_line(text, n));
    }
  }
  // With mixed CRLF and LF endings, each ending is stripped from its line, and a number past the
  // last line gives an empty string.
  const SourceLines lines("a\r\nbb\nccc");
  EXPECT_EQ(lines.line(1), "a");
  EXPECT_EQ(lines.line(2), "bb");
  EXPECT_EQ(lines.line(3), "ccc");
  EXPECT_EQ(lines.line(4), "");
}

}  // namespace
}  // namespace scenario::tools
