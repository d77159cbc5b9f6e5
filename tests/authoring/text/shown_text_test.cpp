/*
 * Pins down how long texts are shortened for display. An item wider than 120 characters keeps its
 * first 79 and its last 40, with an ellipsis between them, and shown_item also converts code page
 * 1252 to UTF-8. shown_message cuts each quoted stretch on its own, and a quote left open runs to
 * the end. If the message is still too wide, the whole message is cut in its middle.
 */
#include "authoring/text/shown_text.h"

#include <gtest/gtest.h>

#include <string>

namespace scenario::authoring {
namespace {

// The UTF-8 ellipsis; clipped_item stays in code page 1252 and uses that code page's single byte
// 0x85 instead.
const std::string kCut = "\xE2\x80\xA6";  // "…"

std::string repeat(char c, size_t n) { return std::string(n, c); }

TEST(ShownText, ItemsAndMessagesAreCutInTheirMiddle) {
  const std::string long_item = repeat('x', 500) + repeat('y', 500);
  // 79 characters from the start, "…", 40 from the end: 120 in all.
  const std::string cut_item = repeat('x', 79) + kCut + repeat('y', 40);
  struct Case {
    const char* what;
    std::string got, expected;
  };
  // The last case shows the width of a whole message: 666 characters before the cut and 333 after
  // it, plus the ellipsis, 1000 in all, counting the 4 characters of a"b".
  const Case cases[] = {
      {"a short item as it is, converted from code page 1252", shown_item("citt\xE0"),
       "citt\xC3\xA0"},
      {"an item of exactly the width as it is", shown_item(repeat('x', 120)), repeat('x', 120)},
      {"a longer item cut", shown_item(long_item), cut_item},
      {"cut in code page 1252, the cut is its own \"…\"", clipped_item(long_item),
       repeat('x', 79) + "\x85" + repeat('y', 40)},
      {"a message's quoted item cut, its words kept",
       shown_message("unknown key word \"" + long_item + "\": the builder ignores this row"),
       "unknown key word \"" + cut_item + "\": the builder ignores this row"},
      {"every quoted stretch on its own",
       shown_message("\"" + long_item + "\" then \"short\" then \"" + long_item + "\""),
       "\"" + cut_item + "\" then \"short\" then \"" + cut_item + "\""},
      {"a quote left open is cut like a closed one", shown_message("item \"" + long_item),
       "item \"" + cut_item},
      // Two-byte characters: 79 and 40 of them, none split.
      {"UTF-8 cut between characters",
       shown_message("\"" +
                     [] {
                       // 300 two-byte characters: the cut counts characters, not bytes, so 79 and
                       // 40 of them survive as whole byte pairs.
                       std::string s;
                       for (int i = 0; i < 300; ++i) s += "\xC3\xA9";
                       return s;
                     }() +
                     "\""),
       "\"" +
           [] {
             std::string s;
             for (int i = 0; i < 79; ++i) s += "\xC3\xA9";
             s += "\xE2\x80\xA6";
             for (int i = 0; i < 40; ++i) s += "\xC3\xA9";
             return s;
           }() +
           "\""},
      // Quotes that do not pair put the item outside them: the whole
      // message is held to its own width.
      {"a message still too wide is cut in its middle", shown_message("a\"b\"" + repeat('z', 3000)),
       "a\"b\"" + repeat('z', 662) + kCut + repeat('z', 333)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.got, c.expected);
  }
}

}  // namespace
}  // namespace scenario::authoring
