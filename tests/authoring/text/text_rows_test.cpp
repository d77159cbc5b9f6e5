/*
 * Checks how LineItems cuts one line into items and how text_rows gives each line of a text its
 * role, zone, kind and items. placed renders each item as text@column-end, where columns count
 * from 1 and the end is one past the last character. In " a b  ,c\t", for example, "a b" spans
 * 2-5.
 */
#include "authoring/text/text_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace scenario::authoring {
namespace {

using File = SourceOrigin::File;

/// "text@column-end" for each item, for one comparison per line.
std::string placed(const std::vector<RowItem>& items) {
  std::string out;
  for (const RowItem& it : items) {
    if (!out.empty()) out += " | ";
    out += std::string(it.text) + "@" + std::to_string(it.column) + "-" +
           std::to_string(it.end_column);
  }
  return out;
}

TEST(LineItems, CutsAsTheItemStreamDoes) {
  struct Case {
    const char* what;
    std::string line;
    bool numbers;  // every item read as a number, else as a text
    const char* expected;
  };
  // Traced on the numbers case "1 2,  3 ,4": 1 ends at the blank (1-2) and 2 at the comma, which
  // it takes (3-4). The blanks are skipped, 3 spans 7-8, and the blank and comma after it are
  // taken before 4 at 10-11.
  const Case cases[] = {
      {"texts lose their trailing blanks, not their inner ones", " a b  ,c\t", false,
       "a b@2-5 | c@8-9"},
      {"a quoted item ends at its quote; what follows up to the comma is dropped", "\"x, y\"z ,w",
       false, "\"x, y\"@1-7 | w@10-11"},
      {"an unclosed quote runs to the line's end", "\"x, y", false, "\"x, y@1-6"},
      {"numbers end at a blank and take one comma after the blanks", "1 2,  3 ,4", true,
       "1@1-2 | 2@3-4 | 3@7-8 | 4@10-11"},
      {"an item at a comma is empty", "5,,6", true, "5@1-2 | @3-3 | 6@4-5"},
      // The builder reads 30 after the lone CR, not "\r30".
      {"a lone CR ends an item and stands before the next", "0,\r30", true, "0@1-2 | 30@4-6"},
      {"a lone CR is a separator for a text too", "ab\rcd", false, "ab@1-3 | cd@4-6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Items are pulled until at_end, each read by number() or text() as the case says, so the cut
    // depends on how each item is read.
    LineItems items(c.line);
    std::vector<RowItem> got;
    while (!items.at_end()) got.push_back(c.numbers ? items.number() : items.text());
    EXPECT_EQ(placed(got), c.expected);
  }
}

TEST(TextRows, RolesZonesKindsAndPlaces) {
  const std::string text =
      "note before\r\n"
      "[generale]\r\n"
      "lunghezza percorso,  20000,  7\r\n"
      "\r\n"
      "[curve]\r\n"
      "---\r\n"
      "curvas4,  950\r\n"
      "nonsense, 1\r\n";
  // Eight lines give seven rows because the blank fourth line yields no row.
  const std::vector<TextRow> rows = text_rows(File::kLineDescription, text);
  ASSERT_EQ(rows.size(), 7u);
  struct Expected {
    int line;
    RowRole role;
    std::optional<Zone> zone;
    std::optional<RowId> kind;
    const char* key;
    const char* values;
    const char* extra;
  };
  // The route length row reads 20000 as its value, while the 7 after it lands in extra.
  const Expected expected[] = {
      {1, RowRole::kPreamble, std::nullopt, std::nullopt, "note before@1-12", "", ""},
      {2, RowRole::kStart, Zone::kLineGeneral, std::nullopt, "[generale]@1-11", "", ""},
      {3, RowRole::kRow, Zone::kLineGeneral, RowId::kRouteLength, "lunghezza percorso@1-19",
       "20000@22-27", "7@30-31"},
      // The first header ends the general section.
      {5, RowRole::kHeader, Zone::kLineFeature, std::nullopt, "[curve]@1-8", "", ""},
      {6, RowRole::kSeparator, Zone::kLineFeature, std::nullopt, "---@1-4", "", ""},
      // Short of its length: the values the line has.
      {7, RowRole::kRow, Zone::kLineFeature, RowId::kCurve, "curvas4@1-8", "950@11-14", ""},
      {8, RowRole::kRow, Zone::kLineFeature, std::nullopt, "nonsense@1-9", "", ""},
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    const TextRow& r = rows[i];
    const Expected& e = expected[i];
    SCOPED_TRACE(e.key);
    EXPECT_EQ(r.line, e.line);
    EXPECT_EQ(r.role, e.role);
    EXPECT_EQ(r.zone, e.zone);
    // kind is compared by its id, and a row without a kind maps to nullopt.
    EXPECT_EQ(r.kind ? std::optional<RowId>(r.kind->id) : std::nullopt, e.kind);
    EXPECT_EQ(placed({r.key}), e.key);
    EXPECT_EQ(placed(r.values), e.values);
    EXPECT_EQ(placed(r.extra), e.extra);
  }
  // The train text has one zone from its start.
  const std::vector<TextRow> train = text_rows(File::kTrainDescription, "[generale]\nsabbia, 3\n");
  ASSERT_EQ(train.size(), 2u);
  EXPECT_EQ(train[1].zone, Zone::kTrain);
  // The sand row must get a kind before its id can be read.
  ASSERT_NE(train[1].kind, nullptr);
  EXPECT_EQ(train[1].kind->id, RowId::kSand);
}

}  // namespace
}  // namespace scenario::authoring
