/*
 * Pins down how row text is cut into items and read. text_item and number_item return an ItemSpan
 * for the item at an offset: where its value begins and ends, and where scanning stops. text_value
 * takes a text item's value out of that span. whole_number sorts an item into a whole number, one
 * too long for 64 bits, or not a whole number. Further tests cover the blank skippers,
 * after_separator, curve_key and header_lines against each zone's rules.
 */
#include "compiler/item_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "compiler/row_kinds.h"

namespace scenario {
namespace {

// The spans are what check's lint marks and reads on one line; the item
// stream's tests show the same rule across lines.
TEST(ItemScan, ItemsEndWhereTheReadersEndThem) {
  // One case: the text, the offset to scan from, and the expected span; for "velocita  ,5" the
  // value ends at 8 while stop runs over the blanks to 10, just before the comma, which is left
  // unconsumed.
  struct Case {
    const char* comment;
    std::string_view text;
    size_t pos;
    bool number;
    size_t begin, end, stop;
    bool unterminated;
    std::string_view value;
  };
  const Case cases[] = {
      {"text to its comma, blanks dropped", "velocita  ,5", 0, false, 0, 8, 10, false, "velocita"},
      {"text to a line end", "segnale \r\n1", 0, false, 0, 7, 8, false, "segnale"},
      {"a lone CR ends an item", "velocita\r30", 0, false, 0, 8, 8, false, "velocita"},
      {"quoted: commas inside, the rest to the separator dropped", "\"Porta, Nord\" x ,5", 0, false,
       0, 13, 16, false, "Porta, Nord"},
      {"a quote never closed runs to the end", "\"Porta, Nord", 0, false, 0, 12, 12, true,
       "\"Porta, Nord"},
      {"a number ends at a blank; the blanks after it are its own", "18   19", 0, true, 0, 2, 5,
       false, "18"},
      {"a number ends at a comma", "-7,8", 0, true, 0, 2, 2, false, "-7"},
      {"an item at a comma is empty", ",8", 0, true, 0, 0, 0, false, ""},
      {"a number ends at a lone CR", "30\r40", 0, true, 0, 2, 2, false, "30"},
      {"text from an offset", "a,  b c ,", 4, false, 4, 7, 8, false, "b c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comment);
    const ItemSpan it = c.number ? number_item(c.text, c.pos) : text_item(c.text, c.pos);
    EXPECT_EQ(it.begin, c.begin);
    EXPECT_EQ(it.end, c.end);
    EXPECT_EQ(it.stop, c.stop);
    EXPECT_EQ(it.unterminated_quote, c.unterminated);
    // A number's value is the raw begin..end slice, while text goes through text_value, which
    // drops a closed pair of quotes ("Porta, Nord" from span 0..13) but keeps the quote of an
    // unterminated item.
    const std::string_view value =
        c.number ? c.text.substr(it.begin, it.end - it.begin) : text_value(c.text, it);
    EXPECT_EQ(value, c.value);
  }
}

TEST(ItemScan, BlanksAndLineEndsGoBeforeAnItem) {
  // skip_space passes blanks and line ends alike (5 here), whereas skip_blanks halts at the CR
  // (2).
  EXPECT_EQ(skip_space(" \t\r\n x", 0), 5u);
  EXPECT_EQ(skip_blanks(" \t\r\n x", 0), 2u);
  EXPECT_EQ(skip_space("  ", 0), 2u);
}

TEST(ItemScan, OneSeparatorAtATime) {
  // At most one comma or one line end is taken per call, CR LF counting as one.
  EXPECT_EQ(after_separator(",,", 0), 1u);
  EXPECT_EQ(after_separator("\r\n\r\n", 0), 2u);  // CR LF is one line end
  EXPECT_EQ(after_separator("\r\r", 0), 1u);
  EXPECT_EQ(after_separator("\n", 0), 1u);
  EXPECT_EQ(after_separator("x", 0), 0u);  // no separator: nothing consumed
  EXPECT_EQ(after_separator("", 0), 0u);
}

TEST(ItemScan, WholeNumbersAsTheReadersTakeThem) {
  struct Case {
    std::string_view item;
    NumberForm form;
    int64_t value;
  };
  // The whole int64 range parses, and one past either end is kTooLong; leading zeros do not make
  // an item too long, but any trailing junk, a lone sign or a leading blank makes it kNotWhole.
  // value stays 0 for every non-whole form.
  const Case cases[] = {
      {"", NumberForm::kWhole, 0},  // an empty item is 0
      {"0", NumberForm::kWhole, 0},
      {"+1000", NumberForm::kWhole, 1000},
      {"-2147483649", NumberForm::kWhole, -2147483649},
      {"9223372036854775807", NumberForm::kWhole, INT64_MAX},
      {"-9223372036854775808", NumberForm::kWhole, INT64_MIN},
      {"9223372036854775808", NumberForm::kTooLong, 0},
      {"-9223372036854775809", NumberForm::kTooLong, 0},
      {"000000000000000000000000000000000000000001", NumberForm::kWhole, 1},
      {"99999999999999999999999", NumberForm::kTooLong, 0},
      {"99999999999999999999999x", NumberForm::kNotWhole, 0},
      {"-", NumberForm::kNotWhole, 0},
      {"+", NumberForm::kNotWhole, 0},
      {"+-5", NumberForm::kNotWhole, 0},
      {"12.5", NumberForm::kNotWhole, 0},
      {"1e3", NumberForm::kNotWhole, 0},
      {" 5", NumberForm::kNotWhole, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    const WholeNumber n = whole_number(c.item);
    EXPECT_EQ(n.form, c.form);
    EXPECT_EQ(n.value, c.value);
  }
}

TEST(RowKinds, TheCurveKeyGivesClassAndSide) {
  struct Case {
    std::string_view key;
    int curve_class;
    bool left_hand;
  };
  const Case cases[] = {
      {"curvas4", 4, true},      {"curvad2", 2, false},
      {"CURVAS1", 1, true},       // the side letter's case is ignored
      {"curva 6 d 3", 3, false},  // the smallest digit, wherever it stands
      {"curvax7", 0, false},      // no digit 1 to 6: the reader refuses it
      {"curvad4s1", 1, true},     // a key with an "s" anywhere bends left
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // curve_class 0 marks a key the reader refuses, so left_hand is then irrelevant but still
    // false.
    const CurveKey k = curve_key(c.key);
    EXPECT_EQ(k.curve_class, c.curve_class);
    EXPECT_EQ(k.left_hand, c.left_hand);
  }
}

TEST(RowKinds, HeaderLinesAreEveryZonesOnceInZoneOrder) {
  const std::vector<std::string_view> want = {
      "[generale]",      "[curve]",   "[pendenze]", "[montagne]",   "[cartelli]",
      "[indicazioni]",   "[fine]",    "[aderenze]", "[vel_limite]", "[stazioni]",
      "[rallentamenti]", "[segnali]", "[codici]"};
  // header_lines must equal this exact sequence; the loop below adds that every header a zone's
  // rules list appears in it.
  const std::span<const std::string_view> got = header_lines();
  EXPECT_EQ(std::vector<std::string_view>(got.begin(), got.end()), want);
  for (const Zone zone : {Zone::kLineGeneral, Zone::kLineFeature, Zone::kTrain}) {
    for (const std::string_view h : zone_rules(zone).header_lines) {
      EXPECT_NE(std::find(got.begin(), got.end(), h), got.end()) << h;
    }
  }
}

}  // namespace
}  // namespace scenario
