/*
 * Tests that EditorText reads each line as the whole-text reader text_rows does, and that it
 * reports sections and zones; then tests hover and inlay hints over the rows' items. HoverFixture
 * plants four changes into the carried train text: a value outside its range, a speed stored
 * differently from how it is written, a misspelt key word, and a speed with no whole number. It
 * builds ScenarioFacts from both texts so that hovers can add cell details. Its helper said hovers
 * at the first column of an item and returns the plain text, which each case searches for expected
 * phrases.
 */
#include "authoring/editor/hover.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "authoring/editor/editor_text.h"
#include "authoring/editor/inlay_hints.h"
#include "authoring/reference/format_reference.h"
#include "authoring/route/scenario_facts.h"
#include "authoring/text/text_rows.h"
#include "editor_test_support.h"

namespace scenario::authoring {
namespace {

using File = SourceOrigin::File;
using testing::carried_line;
using testing::carried_train;
using testing::column_of;
using testing::line_of;
using testing::planted;

// Compares row(n) for each line with the row text_rows gives on that line; a line that text_rows
// skips must give no row.
TEST(EditorText, ReadsEachLineAsTheWholeTextReadsIt) {
  // A row read on its own, from the zone recorded before it, is the row the
  // reader of the whole text gives there: the features never disagree with
  // check on what a line is.
  const std::vector<std::pair<File, std::string>> texts = {
      {File::kLineDescription, carried_line()},
      {File::kTrainDescription, carried_train()},
      {File::kTrainDescription, "pre\n [GENERALE] x\n---,a\r\nsabbia 300\r[stazioni]\n\"a,\nb\""},
      {File::kLineDescription, "[generale]\nlunghezza percorso, 1\n[pendenze]\npendenza,1,2,3"},
  };
  for (const auto& [file, bytes] : texts) {
    const EditorText text(file, bytes);
    const std::vector<TextRow> rows = text_rows(file, bytes);
    // next walks the whole reader's rows, which come in line order, alongside the line loop.
    size_t next = 0;
    for (int n = 1; n <= text.line_count(); ++n) {
      SCOPED_TRACE(std::to_string(n) + ": " + std::string(text.line(n)));
      const std::optional<TextRow> r = text.row(n);
      if (next < rows.size() && rows[next].line == n) {
        ASSERT_TRUE(r.has_value());
        const TextRow& want = rows[next++];
        EXPECT_EQ(r->role, want.role);
        EXPECT_EQ(r->zone, want.zone);
        EXPECT_EQ(r->kind, want.kind);
        EXPECT_EQ(r->key.column, want.key.column);
        EXPECT_EQ(r->values.size(), want.values.size());
        EXPECT_EQ(r->extra.size(), want.extra.size());
      } else {
        EXPECT_FALSE(r.has_value());
      }
    }
    // Every row of the whole reader must have been matched to one line.
    EXPECT_EQ(next, rows.size());
  }
}

TEST(EditorText, SectionsRunFromHeaderToHeader) {
  const std::string train = carried_train();
  const EditorText text(File::kTrainDescription, train);
  ASSERT_GE(text.sections().size(), 2u);
  EXPECT_EQ(text.sections().front().header, "[generale]");
  EXPECT_EQ(text.sections().front().line, 1);
  const int stations = line_of(train, "[stazioni]");
  // A line just inside the stations section resolves to that section.
  const TextSection* s = text.section_at(stations + 1);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->header, "[stazioni]");
  // A section ends on the line before the next header.
  EXPECT_EQ(s->last_line, line_of(train, "[rallentamenti]") - 1);
  EXPECT_EQ(text.sections().back().last_line, text.line_count());
  // A text without headers has no sections at all.
  EXPECT_EQ(EditorText(File::kTrainDescription, "a\nb\n").section_at(1), nullptr);
  // Outside the text: no zone, no row, no section.
  EXPECT_FALSE(text.zone_before(0).has_value());
  EXPECT_EQ(text.zone_before(text.line_count() + 5), Zone::kTrain);
  EXPECT_FALSE(text.row(0).has_value());
  EXPECT_FALSE(text.row(text.line_count() + 1).has_value());
}

struct HoverFixture : ::testing::Test {
  std::string line = carried_line();
  // Each nested plant fails the test if its `from` is missing, so no case passes on an unchanged
  // text.
  std::string train = planted(planted(planted(planted(carried_train(), "aderenza,   10650,    80",
                                                      "aderenza,   10650,    300"),
                                              "velocita,  20750,    95", "velocita,  20750,    92"),
                                      "sabbia,", "sabbai,"),
                              "velocita,  28750,    80", "velocita,  28750,    12.5");
  EditorText text{File::kTrainDescription, train};
  ScenarioFacts facts = scenario_facts(line, train);

  std::string said(const std::string& row, const std::string& item, bool with_facts = true) {
    // line_of gives 0 when the row is missing, and that is reported as a failure.
    const int n = line_of(train, row);
    const std::string_view l = text.line(n);
    const size_t at = l.find(item);
    if (n == 0 || at == std::string_view::npos) {
      ADD_FAILURE() << "no '" << item << "' in '" << row << "'";
      return {};
    }
    const std::optional<HoverText> h =
        hover(text, {n, static_cast<int>(at) + 1}, with_facts ? &facts : nullptr);
    // Returning a marker instead of empty text makes a failed substring check show what happened.
    if (!h) return "(nothing)";
    EXPECT_EQ(h->range.start.column, static_cast<int>(at) + 1);
    return h->plain;
  }
};

TEST_F(HoverFixture, SaysWhatEachItemMeans) {
  struct Case {
    const char* row;
    const char* item;
    std::vector<std::string> holds;
  };
  // Each case names a row by its opening text, an item on it, and phrases the hover text must
  // contain.
  const Case cases[] = {
      {"stazione,    5300", "stazione", {row_kind_text(row_kind(RowId::kStation))}},
      {"sabbai,", "sabbai", {"unknown key word \"sabbai\"", "\"sabbia\""}},
      {"[stazioni]", "[stazioni]", {"means nothing to the readers"}},
      {"velocita,  20750", "92", {"speed_kmh", "km/h", "stored as 90"}},
      {"velocita,  28750", "12.5", {"no whole number", "write 10 or 15"}},
      {"velocita,   1000", "80", {"stored as written: 80 km/h"}},
      {"segnale,    2850",
       "2850",
       {"at km 2.850, lands in cell 58 (2900 m to 2950 m)", "approach codes in cells 56"}},
      {"stazione,   19500", "BORGO ALTINO", {"station \"BORGO ALTINO\"", "area", "time 18:44"}},
      {"stazione,    5300", "5300", {"km 5.300", "without stopping"}},
      {"percentuale massa frenata", "110", {"braked_weight"}},
      {"aderenza,   10650", "300", {"outside its range", "stores it as 44"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.row) + " / " + c.item);
    const std::string s = said(c.row, c.item);
    for (const std::string& h : c.holds) EXPECT_NE(s.find(h), std::string::npos) << s;
  }
}

TEST_F(HoverFixture, LeavesOutWhatNeedsTheCompileWithoutIt) {
  // Without facts the hover still names the value, but the cell details that need the compile are
  // left out.
  const std::string s = said("segnale,    2850", "2850", false);
  EXPECT_NE(s.find("position_m"), std::string::npos) << s;
  EXPECT_EQ(s.find("cell 58"), std::string::npos) << s;
  // Between the items, and on a line without any, nothing is said.
  const int n = line_of(train, "segnale,    2850");
  // Nine columns past the row's start is a blank between the comma and 2850, which belongs to no
  // item.
  EXPECT_FALSE(hover(text, {n, column_of(train, "segnale,    2850") + 9}, &facts));
  EXPECT_FALSE(hover(text, {text.line_count() + 1, 1}, &facts));
  EXPECT_FALSE(hover(EditorText(File::kTrainDescription, "[generale]\n\n"), {2, 1}, &facts));
}

TEST_F(HoverFixture, MarkdownKeepsTheKeyWordsTextAsABlock) {
  const int n = line_of(train, "stazione,    5300");
  const std::optional<HoverText> h = hover(text, {n, 1}, &facts);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->markdown, "```text\n" + row_kind_text(row_kind(RowId::kStation)) + "```");
  // The range covers the eight letters of "stazione", ending one column past them.
  EXPECT_EQ(h->range, (TextRange{{n, 1}, {n, 9}}));
}

TEST(InlayHints, NameEveryValueOfTheRowsAsked) {
  const std::string train = carried_train();
  const EditorText text(File::kTrainDescription, train);
  const int station = line_of(train, "stazione,    5300");
  const std::vector<InlayHint> hints = inlay_hints(text, station, station);
  // A single-line range yields one hint per value of the station kind.
  ASSERT_EQ(hints.size(), row_kind(RowId::kStation).values.size());
  EXPECT_EQ(hints.front().label, "position_m:");
  EXPECT_EQ(hints.front().place, (TextPlace{station, column_of(train, "5300")}));
  EXPECT_EQ(hints.back().place.column, column_of(train, "SAN GREVIO"));
  // Headers, unknown key words and items past a row's values get none;
  // lines outside the text are left out.
  const std::string odd = "[generale]\nsabbai, 3\n[stazioni]\nsabbia, 300, 4\n";
  const std::vector<InlayHint> few = inlay_hints(EditorText(File::kTrainDescription, odd), -5, 99);
  ASSERT_EQ(few.size(), 1u);
  EXPECT_EQ(few[0].place, (TextPlace{4, 9}));
  EXPECT_EQ(few[0].label.back(), ':');
}

}  // namespace
}  // namespace scenario::authoring
