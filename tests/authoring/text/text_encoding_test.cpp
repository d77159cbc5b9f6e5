/*
 * Pins down the conversion of UTF-8 to code page 1252. Each code point, and each byte of a broken
 * sequence, becomes one output byte. A character the code page cannot hold becomes '?' and is
 * recorded with its byte offset in the input and its 1-based line and column. A round trip through
 * cp1252_to_utf8 brings back every defined byte.
 */
#include "authoring/text/text_encoding.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace scenario::authoring {
namespace {

// Writes each unheld character as @offset:line:column:U+hex, with a space between items; snprintf
// truncates an item to the buffer rather than writing past it.
std::string unheld_list(const Cp1252Text& text) {
  std::string out;
  for (const UnheldCharacter& u : text.unheld) {
    char item[64];
    std::snprintf(item, sizeof item, "%s@%zu:%d:%d:U+%04X", out.empty() ? "" : " ", u.offset,
                  u.line, u.column, static_cast<unsigned>(u.code_point));
    out += item;
  }
  return out;
}

TEST(Utf8ToCp1252, OneBytePerCodePointAndEveryUnheldCharacterAtItsPlace) {
  struct Case {
    const char* what;
    std::string_view utf8;
    std::string_view bytes;
    const char* unheld;  // offset@line:column:code point, in text order
  };
  // Offsets count input bytes while columns count characters: in the line-counting case the euro
  // sign's three bytes take one column, so the CJK character at offset 6 is in column 2. A broken
  // sequence reports U+FFFD for each of its bytes.
  const Case cases[] = {
      {"ASCII unchanged, controls too", "a,\t1\r\n", "a,\t1\r\n", ""},
      {"Latin-1 letters are their own byte", "GR\xC3\x88SSA", "GR\xC8SSA", ""},
      {"the code page's own high characters", "\xE2\x82\xAC \xC5\xB8 \xE2\x84\xA2",
       "\x80 \x9F \x99", ""},
      {"the five undefined bytes come back as themselves",
       "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D", "\x81\x8D\x8F\x90\x9D", ""},
      // U+0080 is a control, not the euro sign the byte 0x80 stands for.
      {"other C1 controls are not held", "a\xC2\x80", "a?", "@1:1:2:U+0080"},
      {"a letter outside the code page", "x\xC5\x91y", "x?y", "@1:1:2:U+0151"},
      {"an astral character is still one byte", "\xF0\x9F\x98\x80|", "?|", "@0:1:1:U+1F600"},
      {"places count lines at LF, a CR LF line once", "a\r\n\xC5\x91\n\xE2\x82\xAC\xE4\xB8\xAD",
       "a\r\n?\n\x80?", "@3:2:1:U+0151 @6:3:2:U+4E2D"},
      {"a lone CR ends no line", "a\r\xC5\x91", "a\r?", "@2:1:3:U+0151"},
      // Each byte of a broken sequence is a character of its own.
      {"a stray continuation byte", "a\x80z", "a?z", "@1:1:2:U+FFFD"},
      {"a cut sequence at the end", "a\xE2\x82", "a??", "@1:1:2:U+FFFD @2:1:3:U+FFFD"},
      {"an overlong slash", "\xC0\xAF", "??", "@0:1:1:U+FFFD @1:1:2:U+FFFD"},
      {"an encoded surrogate", "\xED\xA0\x80", "???", "@0:1:1:U+FFFD @1:1:2:U+FFFD @2:1:3:U+FFFD"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "????",
       "@0:1:1:U+FFFD @1:1:2:U+FFFD @2:1:3:U+FFFD @3:1:4:U+FFFD"},
      {"NUL is held", std::string_view("a\0b", 3), std::string_view("a\0b", 3), ""},
      {"empty", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Cp1252Text text = utf8_to_cp1252(c.utf8);
    EXPECT_EQ(text.bytes, c.bytes);
    EXPECT_EQ(unheld_list(text), c.unheld);
  }
}

TEST(Utf8ToCp1252, EveryDefinedByteComesBackFromItsUtf8) {
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const std::string byte(1, static_cast<char>(b));
    const Cp1252Text text = utf8_to_cp1252(cp1252_to_utf8(byte));
    // These five bytes are undefined in the code page. cp1252_to_utf8 turns them into U+FFFD, so
    // they come back as '?' with one unheld character each, unlike the U+0081-style inputs above,
    // which map to their own byte.
    const bool undefined = b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
    // cp1252_to_utf8 shows an undefined byte as U+FFFD, which no byte holds.
    EXPECT_EQ(text.bytes, undefined ? "?" : byte);
    EXPECT_EQ(text.unheld.size(), undefined ? 1u : 0u);
  }
}

}  // namespace
}  // namespace scenario::authoring
