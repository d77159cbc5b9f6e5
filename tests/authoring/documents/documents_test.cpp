#include "authoring/documents/documents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "authoring/check/lint.h"
#include "authoring/documents/slowdown_order.h"
#include "authoring/documents/timetable_sheet.h"
#include "tools/tool_test_support.h"

namespace scenario::authoring {
namespace {

using tools::testing::with;

constexpr int64_t hm(int h, int m) { return (h * 60 + m) * 60; }

// Three stations: a stop, one passed at 4000 m, the terminus; the limit is
// 40 km/h over the first half and 80 km/h over the second, so that the
// fastest run reaches the passed station after two thirds of its time, not
// half.
constexpr const char* kTrain =
    "[generale]\r\n"
    "numero vetture,    4\r\n"
    "percentuale massa frenata,    95\r\n"
    "[vel_limite]\r\n"
    "velocita,   0,    40\r\n"
    "velocita,   4000,    80\r\n"
    "[stazioni]\r\n"
    "stazione,       0,  2,  700,  1, 1, 0,  4,1,0,  2,1,1,    1,  10, 0, 0, SAN MARCO\r\n"
    "stazione,    4000, 12,  500,  0, 0, 0,  1,1,0,  4,1,1,    0,   0, 0, 0, PIEVE\r\n"
    "stazione,    8000,  6,  700,  1, 1, 0,  1,1,0,  2,1,1,    0,  10,10, 0, FONDO\r\n"
    "[rallentamenti]\r\n"
    "rallentamento,   6300,    30,  150, 0,  1,  0\r\n"
    "[fine]\r\n";

struct Made {
  DocumentSet docs;
  ParsedSheet sheet;
  ParsedOrder order;
};

Made made(const std::string& train, const DocumentOptions& options = {},
          const std::optional<std::string>& old_sheet = std::nullopt,
          const std::optional<std::string>& old_order = std::nullopt) {
  const LintResult rows = lint_text(SourceOrigin::File::kTrainDescription, train);
  Made m{make_documents(rows, options, old_sheet, old_order), {}, {}};
  m.sheet = read_sheet(document_text(m.docs.timetable_sheet));
  m.order = read_order(document_text(m.docs.slowdown_order));
  return m;
}

const SheetRow* row_at(const ParsedSheet& s, int64_t km_m) {
  for (const SheetRow& r : s.rows) {
    if (r.km_m == km_m) return &r;
  }
  return nullptr;
}

TEST(MakeDocuments, StationsSpeedsAndSlowDownsOfASmallTrain) {
  const Made m = made(kTrain);
  ASSERT_EQ(m.docs.refused, "");
  EXPECT_EQ(m.docs.stations, 3);
  EXPECT_EQ(m.docs.speed_changes, 2);
  EXPECT_EQ(m.docs.slowdowns, 1);
  EXPECT_EQ(m.sheet.header.origin, "SAN MARCO");
  EXPECT_EQ(m.sheet.header.destination, "FONDO");
  EXPECT_EQ(m.sheet.header.braked_percent, "95");
  EXPECT_EQ(m.sheet.header.speed_class, "V80");
  ASSERT_EQ(m.sheet.rows.size(), 3u);  // the speed change at 4000 m stands on PIEVE's row
  const SheetRow& origin = m.sheet.rows[0];
  EXPECT_EQ(origin.speed, 40);
  EXPECT_EQ(origin.departure_s, hm(10, 0));
  EXPECT_FALSE(origin.arrival_s || origin.single_s);
  const SheetRow& passed = m.sheet.rows[1];
  EXPECT_EQ(passed.name, "PIEVE");
  EXPECT_EQ(passed.speed, 80);
  // 360 s of a run of 551.25 s (173.25 s at 80 km/h, 18 s over the
  // slow-down), scaled to the 600 s scheduled: 10:06:32, shown at the
  // nearest minute; by distance alone it would be 10:05.
  EXPECT_EQ(passed.single_s, hm(10, 7));
  EXPECT_FALSE(passed.arrival_s || passed.departure_s);
  const SheetRow& last = m.sheet.rows[2];
  EXPECT_EQ(last.single_s, hm(10, 10));
  EXPECT_FALSE(last.arrival_s || last.departure_s || last.speed);

  ASSERT_EQ(m.order.rows.size(), 1u);
  EXPECT_EQ(m.order.rows[0].between, "PIEVE-FONDO");
  EXPECT_EQ(m.order.rows[0].start_m, 6300);
  EXPECT_FALSE(m.order.rows[0].whole_km);
  EXPECT_EQ(m.order.rows[0].speed, 30);
  EXPECT_EQ(m.order.rows[0].length_m, 150);
  EXPECT_EQ(m.order.line_name, "SAN MARCO FONDO");
}

// With rates of 0.1 m/s² the run to PIEVE takes 415.6 s (111.1 s speeding
// up to 40 km/h over 617 m, 304.5 s on), and the rest 377 s: speeding up
// and braking for the slow-down (167 s), 18 s in it, 192 s to the stop.
// 415.6 s of 792.6 s, scaled to 600 s: 10:05:15.
TEST(MakeDocuments, RatesShapeTheRunThatTimesAStationPassed) {
  DocumentOptions o;
  o.rates.accel_mps2 = 0.1;
  o.rates.brake_mps2 = 0.1;
  const Made m = made(kTrain, o);
  ASSERT_EQ(m.docs.refused, "");
  ASSERT_NE(row_at(m.sheet, 4000), nullptr);
  EXPECT_EQ(row_at(m.sheet, 4000)->single_s, hm(10, 5));
}

TEST(MakeDocuments, AStopShowsItsArrivalADwellBeforeItsDeparture) {
  const std::string train =
      with(kTrain, "0,   0, 0, 0, PIEVE", "30,  10, 5,30, PIEVE");  // a stop at 10:05:30
  const struct {
    const char* what;
    int64_t dwell_s;
    int64_t arrival_s;
  } cases[] = {
      {"the default minute", 60, hm(10, 4)},
      {"rounded down to the minute", 150, hm(10, 3)},
      {"no dwell", 0, hm(10, 5)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DocumentOptions o;
    o.dwell_s = c.dwell_s;
    const Made m = made(train, o);
    const SheetRow* stop = row_at(m.sheet, 4000);
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->arrival_s, c.arrival_s);
    EXPECT_EQ(stop->departure_s, hm(10, 5));
    EXPECT_FALSE(stop->single_s);
  }
}

// An older sheet's values stand where they still fit the train text: a
// player's abbreviation, the Rec column, a second speed, a post's row, a
// time within its leg. A renamed station and a time outside its leg are
// made again, with a note.
TEST(MakeDocuments, OlderValuesStayWhileTheyFitTheTrainText) {
  DocumentOptions o;
  o.train_number = "7";
  o.category = "R";
  o.blocked_mass = "200T";
  o.speed_class = "V80 A";
  const Made first = made(kTrain, o);
  std::vector<std::string> lines = first.docs.timetable_sheet;
  // Lines 17 to 19 are the rows of 0, 4000 and 8000 m.
  lines[16] = " |  40 | 35  |0         |     | S. MARCO                   |         10,00  |  1  |";
  lines[17] = " |  80 | 70  |4+000     |     | PIEVE                      |     10,06      |     |";
  lines.insert(
      lines.begin() + 18,
      " |     |     |6+000     |     | Cippo Km                   |     10,08      |     |");
  const Made m = made(kTrain, {}, document_text(lines));
  ASSERT_EQ(m.sheet.rows.size(), 4u);
  EXPECT_EQ(m.sheet.rows[0].name, "S. MARCO");
  EXPECT_EQ(m.sheet.rows[0].rec, "1");
  EXPECT_EQ(m.sheet.rows[0].speed2, 35);
  EXPECT_EQ(m.sheet.rows[1].single_s, hm(10, 6));
  EXPECT_EQ(m.sheet.rows[1].speed2, 70);
  EXPECT_EQ(m.sheet.rows[2].name, "Cippo Km");
  EXPECT_EQ(m.sheet.rows[2].single_s, hm(10, 8));
  EXPECT_FALSE(m.sheet.rows[2].speed);
  EXPECT_TRUE(m.docs.notes.empty()) << m.docs.notes[0];

  lines[16] = " |  40 | 35  |0         |     | SANTA CROCE                |         10,00  |     |";
  lines[17] = " |  80 | 70  |4+000     |     | PIEVE                      |     09,58      |     |";
  const Made again = made(kTrain, {}, document_text(lines));
  EXPECT_EQ(again.sheet.rows[0].name, "SAN MARCO");
  EXPECT_EQ(again.sheet.rows[1].single_s, hm(10, 7));
  EXPECT_EQ(again.docs.notes,
            (std::vector<std::string>{
                "the timetable sheet names \"SANTA CROCE\" at 0, the train text \"SAN MARCO\": "
                "written \"SAN MARCO\"",
                "the timetable sheet's 09,58 at 4+000 lies outside its leg's times: written 10,07",
            }));
}

TEST(MakeDocuments, PlaceholdersAndOptionsAndTheOlderHeader) {
  const Made bare = made(kTrain);
  EXPECT_EQ(bare.sheet.header.train_number, "....");
  EXPECT_EQ(bare.sheet.header.category, "..");
  EXPECT_EQ(bare.sheet.header.blocked_mass, "....");
  EXPECT_EQ(bare.docs.notes,
            (std::vector<std::string>{
                "the train's number is not known: written \"....\"; give --number",
                "the train's category is not known: written \"..\"; give --category",
                "the blocked mass is not known: written \"....\"; give --blocked-mass",
                "the speed class's letter is not known: written \"V80\"; give --speed-class",
                "the second speed (\"Vel. Marc.\") is not known at 2 of 2 speed changes: written "
                "equal to the first; correct it on the sheet, where it is kept",
            }));

  DocumentOptions o;
  o.train_number = "123456789";
  o.category = "R";
  o.blocked_mass = "240T";
  o.speed_class = "V80 A";
  const Made given = made(kTrain, o);
  EXPECT_EQ(given.sheet.header.train_number, "12345678");
  EXPECT_EQ(given.order.train_number, "12345678");
  EXPECT_EQ(given.order.category, "R");
  EXPECT_EQ(given.sheet.header.speed_class, "V80 A");
  EXPECT_EQ(given.docs.notes.front(),
            "the train's number is longer than its 8 characters: written \"12345678\"");

  // A bar in a value would read as the table's next column.
  DocumentOptions barred_options = o;
  barred_options.category = "R|2";
  const Made barred = made(with(kTrain, "PIEVE", "PIEVE|ALTA"), barred_options);
  EXPECT_EQ(barred.sheet.header.category, "R/2");
  EXPECT_EQ(barred.order.category, "R/2");
  ASSERT_EQ(barred.sheet.rows.size(), 3u);
  EXPECT_EQ(barred.sheet.rows[1].name, "PIEVE/ALTA");
  EXPECT_TRUE(barred.sheet.out_of_layout.empty());
  EXPECT_TRUE(barred.sheet.unread.empty());

  // Without options the older documents' header stands; the order form's
  // number where the sheet has none.
  std::vector<std::string> sheet = given.docs.timetable_sheet;
  sheet[4] = " |   TRENO n.        |                   da: SAN MARCO             |    V80 A     |";
  const Made kept =
      made(kTrain, {}, document_text(sheet), document_text(given.docs.slowdown_order));
  EXPECT_EQ(kept.sheet.header.train_number, "12345678");
  EXPECT_EQ(kept.sheet.header.category, "R");
  EXPECT_EQ(kept.sheet.header.blocked_mass, "240T");
  EXPECT_EQ(kept.sheet.header.speed_class, "V80 A");
}

TEST(MakeDocuments, RefusesATrainTextThatCannotGiveThem) {
  const struct {
    const char* what;
    std::string train;
    int line;
    std::string_view refused;
  } cases[] = {
      {"a speed row short of its speed",
       with(kTrain, "velocita,   4000,    80", "velocita,   4000"), 6,
       "the \"velocita\" row does not read as written"},
      {"stations out of order", with(kTrain, "stazione,    8000", "stazione,    3000"), 10,
       "\"FONDO\" at 3000 m comes after \"PIEVE\" at 4000 m in the text but not along the route"},
      {"no station", "[generale]\r\n[fine]\r\n", 0, "the train text has no station row"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Made m = made(c.train);
    EXPECT_EQ(m.docs.refused.substr(0, c.refused.size()), c.refused) << m.docs.refused;
    EXPECT_EQ(m.docs.refused_line, c.line);
    EXPECT_TRUE(m.docs.timetable_sheet.empty());
    EXPECT_TRUE(m.docs.slowdown_order.empty());
  }
}

}  // namespace
}  // namespace scenario::authoring
