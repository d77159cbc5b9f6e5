/*
 * Checks TextPositions, which maps between view places and client positions. View places have a
 * 1-based line and column, with lines split at LF only and one column per character. Client
 * positions have a 0-based line and character, with lines split at CR LF, a lone CR or LF, and
 * characters counted in UTF-16 units or UTF-8 bytes. The tests cover conversion both ways with
 * round trips, rounding down inside a character, clamping at line and text ends, and byte offsets.
 * They also cover an empty text.
 */
#include "tools/lsp/positions.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace scenario::tools::lsp {
namespace {

constexpr PositionEncoding kUtf16 = PositionEncoding::kUtf16;
constexpr PositionEncoding kUtf8 = PositionEncoding::kUtf8;

// Client lines: "a,è€ő😀z" CR LF, "b" lone CR, "c" LF, "d". The view's lines
// end at LF only: "a,è€??z", "b\rc", "d".
constexpr std::string_view kText =
    "a,\xC3\xA8\xE2\x82\xAC\xC5\x91\xF0\x9F\x98\x80z\r\n"
    "b\r"
    "c\n"
    "d";

// Prints a position as "line:character", so a failed comparison shows both numbers.
std::string shown(ClientPosition p) {
  return std::to_string(p.line) + ":" + std::to_string(p.character);
}
std::string shown(ViewPlace p) { return std::to_string(p.line) + ":" + std::to_string(p.column); }

TEST(Positions, ViewPlacesBecomeClientPositionsInEitherUnit) {
  struct Case {
    const char* what;
    ViewPlace place;
    ClientPosition utf16;
    ClientPosition utf8;
    bool exact;  // not clamped: the client position leads back to the place
  };
  // Example: view column 5 is after "a,è€". That is 4 UTF-16 units, and 1+1+2+3 = 7 UTF-8 bytes.
  const Case cases[] = {
      {"ASCII", {1, 2}, {0, 1}, {0, 1}, true},
      {"è: one unit, two bytes", {1, 3}, {0, 2}, {0, 2}, true},
      {"after è", {1, 4}, {0, 3}, {0, 4}, true},
      {"after €, three bytes", {1, 5}, {0, 4}, {0, 7}, true},
      {"ő is a byte of the view although the code page lacks it", {1, 6}, {0, 5}, {0, 9}, true},
      {"after an emoji: two units, four bytes", {1, 7}, {0, 7}, {0, 13}, true},
      {"the line's end", {1, 8}, {0, 8}, {0, 14}, true},
      {"past the line's end: before CR LF", {1, 40}, {0, 8}, {0, 14}, false},
      {"column 0 is the line's start", {1, 0}, {0, 0}, {0, 0}, false},
      {"the lone CR itself", {2, 2}, {1, 1}, {1, 1}, true},
      {"past a lone CR the view's line goes on", {2, 3}, {2, 0}, {2, 0}, true},
      {"the view line's end", {2, 4}, {2, 1}, {2, 1}, true},
      {"past it: before LF", {2, 9}, {2, 1}, {2, 1}, false},
      {"the last line", {3, 1}, {3, 0}, {3, 0}, true},
      {"line 0, the whole text", {0, 5}, {0, 0}, {0, 0}, false},
      {"a line past the last: the end of the text", {9, 1}, {3, 1}, {3, 1}, false},
  };
  const TextPositions positions(kText);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(shown(positions.to_client(c.place, kUtf16)), shown(c.utf16));
    EXPECT_EQ(shown(positions.to_client(c.place, kUtf8)), shown(c.utf8));
    // Only cases that were not clamped are checked backwards; a clamped place comes back as the
    // clamped place, not the one given.
    if (c.exact) {
      EXPECT_EQ(shown(positions.from_client(c.utf16, kUtf16)), shown(c.place));
      EXPECT_EQ(shown(positions.from_client(c.utf8, kUtf8)), shown(c.place));
    }
  }
}

TEST(Positions, ClientPositionsRoundDownInsideACharacterAndClampAtTheEnds) {
  struct Case {
    const char* what;
    ClientPosition p;
    PositionEncoding encoding;
    ViewPlace place;
    size_t offset;  // in the UTF-8 text
  };
  const Case cases[] = {
      {"between the halves of a surrogate pair", {0, 6}, kUtf16, {1, 6}, 9},
      {"inside è's two bytes", {0, 3}, kUtf8, {1, 3}, 2},
      {"inside the emoji's four bytes", {0, 12}, kUtf8, {1, 6}, 9},
      {"past the line's end", {0, 99}, kUtf16, {1, 8}, 14},
      {"past the end of a line ending in a lone CR", {1, 5}, kUtf16, {2, 2}, 17},
      {"a line past the last", {7, 0}, kUtf8, {3, 2}, kText.size()},
      {"a negative line", {-1, 3}, kUtf16, {1, 1}, 0},
      {"a negative character", {3, -2}, kUtf16, {3, 1}, kText.size() - 1},
  };
  const TextPositions positions(kText);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(shown(positions.from_client(c.p, c.encoding)), shown(c.place));
    EXPECT_EQ(positions.offset(c.p, c.encoding), c.offset);
  }
}

TEST(Positions, EveryCharacterStartLeadsBackToItself) {
  const TextPositions positions(kText);
  EXPECT_EQ(positions.client_line_count(), 4);
  for (const PositionEncoding encoding : {kUtf16, kUtf8}) {
    for (int line = 0; line < positions.client_line_count(); ++line) {
      // Each view column of the line, up to its end, is one character start.
      const ViewPlace start = positions.from_client({line, 0}, encoding);
      ClientPosition last{-1, -1};
      for (int column = start.column;; ++column) {
        const ClientPosition p = positions.to_client({start.line, column}, encoding);
        if (p == last || p.line != line) break;
        SCOPED_TRACE(shown(p));
        EXPECT_EQ(shown(positions.to_client(positions.from_client(p, encoding), encoding)),
                  shown(p));
        last = p;
      }
      // Every line must yield at least one position, even a line with one character.
      EXPECT_GE(last.character, 0);
    }
  }
}

// Every place clamps to 0:0, any client position maps to place 1:1, and any offset is 0.
TEST(Positions, AnEmptyTextHasOneEmptyLine) {
  const TextPositions positions("");
  EXPECT_EQ(positions.client_line_count(), 1);
  EXPECT_EQ(shown(positions.to_client({1, 1}, kUtf16)), "0:0");
  EXPECT_EQ(shown(positions.to_client({4, 4}, kUtf16)), "0:0");
  EXPECT_EQ(shown(positions.from_client({2, 2}, kUtf8)), "1:1");
  EXPECT_EQ(positions.offset({0, 3}, kUtf8), 0u);
}

}  // namespace
}  // namespace scenario::tools::lsp
