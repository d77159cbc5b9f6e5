#include "authoring/timetable/schedule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "authoring/check/lint.h"
#include "sources/scenario_data.h"
#include "tools/tool_test_support.h"

namespace scenario::authoring {
namespace {

using File = SourceOrigin::File;
using tools::testing::with;

int64_t least_s(const LintResult& train, int64_t from_m, int64_t to_m) {
  return whole_seconds(fastest_run(limit_profile(train.rows), from_m, to_m, {}, false));
}

// With unbounded rates the model is the bound check has always given: the
// figures below are the ones it gave before the model came.
TEST(Schedule, FastestRunTakesTheLowerOfLineSpeedAndSlowDown) {
  LintResult train = lint_text(File::kTrainDescription,
                               "[generale]\n"
                               "velocita, 0, 90\n"                       // 25 m/s: 2 s a cell
                               "velocita, 1000, 45\n"                    // 12.5 m/s: 4 s a cell
                               "rallentamento, 200, 18, 100, 0, 1, 0\n"  // 5 m/s over 2 cells
                               "[fine]\n");
  // Cells 0..19: 2 of them slowed to 10 s, 18 at 2 s; cells 20..39 at 4 s.
  EXPECT_EQ(least_s(train, 0, 2000), 20 + 36 + 80);
  EXPECT_EQ(least_s(train, 0, 50), 2);
  EXPECT_EQ(least_s(train, 500, 500), 0);
  // A line speed off the 5 km/h step runs at the speed its cells keep:
  // 72 km/h is kept as 70, 14 cells at 2.57 s rather than 2.5 s.
  LintResult off_step = lint_text(File::kTrainDescription, "[generale]\nvelocita, 0, 72\n[fine]\n");
  EXPECT_EQ(least_s(off_step, 0, 700), 36);
  // A speed row off the 50 m step holds from where the builder stores it:
  // 1030 m is cell 21, from 1050 m, and 1020 m cell 20, from 1000 m.
  for (const auto& [row, seconds] : {std::pair{"velocita, 1030, 45", 2 * 21 + 4 * 19},
                                     std::pair{"velocita, 1020, 45", 2 * 20 + 4 * 20}}) {
    SCOPED_TRACE(row);
    const std::string text = std::string("[generale]\nvelocita, 0, 90\n") + row + "\n[fine]\n";
    LintResult moved = lint_text(File::kTrainDescription, text);
    EXPECT_EQ(least_s(moved, 0, 2000), seconds);
  }
}

TEST(Schedule, FastestRunTakesTheLowestOfOverlappingSlowDowns) {
  LintResult train = lint_text(File::kTrainDescription,
                               "[generale]\n"
                               "velocita, 0, 90\n"                      // 2 s a cell
                               "rallentamento, 0, 40, 200, 0, 1, 0\n"   // cells 0..3: 4.5 s
                               "rallentamento, 100, 18, 50, 0, 1, 0\n"  // cell 2: 10 s
                               "rallentamento, 300, 0, 500, 0, 1, 0\n"  // at 0 km/h: no bound
                               "velocita, -100, 45\n"                   // from cell -2: 4 s
                               "[fine]\n");
  struct Case {
    int64_t from_m, to_m, seconds;
  };
  const Case cases[] = {
      {0, 1000, 55},   // 4.5 + 4.5 + 10 + 4.5, cells 4..19 at 2 s, rounded down
      {100, 150, 10},  // the overlap alone
      {150, 250, 6},   // 4.5 + 2, rounded down
      {-200, 0, 8},    // cells -4, -3 have no speed yet
      {1000, 1000, 0}, {1000, 500, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from_m) + " .. " + std::to_string(c.to_m));
    EXPECT_EQ(least_s(train, c.from_m, c.to_m), c.seconds);
  }
}

// Stations at 0, 2000 and 4000 m at 90 km/h (80 s a leg, unbounded), and
// one passed without a stop between the first two.
constexpr const char* kStops =
    "[generale]\n"
    "velocita, 0, 90\n"
    "stazione,    0,  2, 700, 1,1,0, 4,1,0, 2,1,1,  1, 10, 0, 0, ALFA\n"
    "stazione, 1000, 12, 500, 0,0,0, 1,1,0, 4,1,1,  0,  0, 0, 0, BETA\n"
    "stazione, 2000,  4, 600, 0,1,0, 1,1,0, 4,1,1, 30, 10, 2, 0, GAMMA\n"
    "stazione, 4000,  6, 700, 1,1,0, 1,1,0, 2,1,1,  0, 10, 4,30, DELTA\n"
    "[fine]\n";

std::vector<std::string> legs_of(const Schedule& s) {
  std::vector<std::string> out;
  for (const Leg& leg : s.legs) {
    out.push_back(leg.from_name + ">" + leg.to_name + " " + std::to_string(leg.to_m - leg.from_m) +
                  " m " + std::to_string(leg.scheduled_s) + " s, fastest " +
                  (leg.fastest_s ? std::to_string(*leg.fastest_s) : "-") + ", dwell " +
                  std::to_string(leg.dwell_s) +
                  (leg.not_judged.empty() ? "" : ", not judged: " + leg.not_judged));
  }
  return out;
}

TEST(Schedule, LegsRunBetweenTheStationsWhereTheTrainStops) {
  struct Case {
    const char* what;
    const char* from;
    const char* to;
    RunningRates rates;
    std::vector<std::string> legs;
    std::vector<std::string> problems;  // rule at line
    int speeds_unknown_at;
  };
  const RunningRates unbounded;
  const Case cases[] = {
      {"the passed station is no stop",
       "",
       "",
       unbounded,
       {"ALFA>GAMMA 2000 m 120 s, fastest 80, dwell 0",
        "GAMMA>DELTA 2000 m 150 s, fastest 80, dwell 0"},
       {},
       0},
      {"a dwell at every stop but the last timed station",
       "",
       "",
       {kUnbounded, kUnbounded, 30},
       {"ALFA>GAMMA 2000 m 120 s, fastest 110, dwell 30",
        "GAMMA>DELTA 2000 m 150 s, fastest 80, dwell 0"},
       {},
       0},
      {"rates",
       "",
       "",
       {0.5, 0.5, 0},
       {"ALFA>GAMMA 2000 m 120 s, fastest 130, dwell 0",
        "GAMMA>DELTA 2000 m 150 s, fastest 130, dwell 0"},
       {},
       0},
      {"a timed station out of order leaves both its legs unjudged",
       "stazione, 1000, 12",
       "stazione, 3000, 12",
       unbounded,
       {"ALFA>GAMMA 2000 m 120 s, fastest -, dwell 0, not judged: station-order",
        "GAMMA>DELTA 2000 m 150 s, fastest -, dwell 0, not judged: station-order"},
       {"station-order at 5"},
       0},
      {"a passed station out of order leaves its own leg unjudged",
       "stazione, 1000, 12",
       "stazione, -500, 12",
       unbounded,
       {"ALFA>GAMMA 2000 m 120 s, fastest -, dwell 0, not judged: station-order",
        "GAMMA>DELTA 2000 m 150 s, fastest 80, dwell 0"},
       {"station-order at 4"},
       0},
      {"a time going backwards",
       "10, 4,30, DELTA",
       "10, 1, 0, DELTA",
       unbounded,
       {"ALFA>GAMMA 2000 m 120 s, fastest 80, dwell 0",
        "GAMMA>DELTA 2000 m -60 s, fastest -, dwell 0, not judged: station-time-order"},
       {"station-time-order at 6"},
       0},
      {"a speed row with a fault of its own",
       "velocita, 0, 90",
       "velocita, 0, 2000",
       unbounded,
       {"ALFA>GAMMA 2000 m 120 s, fastest -, dwell 0",
        "GAMMA>DELTA 2000 m 150 s, fastest -, dwell 0"},
       {},
       2},
      // The builder reads a station's values into 32 bits and fails on the
      // row past them: the row counts for nothing here, and no sum wraps.
      {"a position past 32 bits",
       "stazione, 2000,",
       "stazione, 9223372036854775807,",
       unbounded,
       {"ALFA>DELTA 4000 m 270 s, fastest 160, dwell 0"},
       {},
       0},
      {"hours past 32 bits",
       "10, 4,30, DELTA",
       "9223372036854775807, 4,30, DELTA",
       unbounded,
       {"ALFA>GAMMA 2000 m 120 s, fastest 80, dwell 0"},
       {},
       0},
      {"a station passed where the train stopped",
       "10, 2, 0, GAMMA",
       "0, 0, 0, GAMMA",
       {kUnbounded, kUnbounded, 30},
       {"ALFA>DELTA 4000 m 270 s, fastest 160, dwell 0"},
       {},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = *c.from ? with(kStops, c.from, c.to) : std::string(kStops);
    const LintResult train = lint_text(File::kTrainDescription, text);
    const Schedule s = schedule_of(train, c.rates, false);
    EXPECT_EQ(legs_of(s), c.legs);
    std::vector<std::string> problems;
    for (const Diagnostic& d : s.order_problems) {
      problems.push_back(d.rule + " at " + std::to_string(d.at.line));
    }
    EXPECT_EQ(problems, c.problems);
    EXPECT_EQ(s.speeds_unknown_at, c.speeds_unknown_at);
  }
}

// The figures of an independent computation of the model on the carried
// texts: unbounded, and at 0.5 m/s² up and 0.6 m/s² down.
TEST(Schedule, CarriedLegs) {
  std::string text;
  for (const std::string_view l : carried_scenario().train_description) {
    if (l == kEndMarker) break;
    text += std::string(l) + "\r\n";
  }
  const LintResult train = lint_text(File::kTrainDescription, text);
  const std::vector<std::string> unbounded = {
      "VALDORNO>BORGO ALTINO 19500 m 1440 s, fastest 952, dwell 0",
      "BORGO ALTINO>SANT'ELVIO 25350 m 1380 s, fastest 1019, dwell 0",
      "SANT'ELVIO>TERRANERA 19350 m 840 s, fastest 602, dwell 0",
      "TERRANERA>MARZENO 19100 m 780 s, fastest 518, dwell 0",
      "MARZENO>SERRAVENTA 12050 m 540 s, fastest 297, dwell 0",
      "SERRAVENTA>FORNACI DI TREVA 6650 m 360 s, fastest 162, dwell 0",
      "FORNACI DI TREVA>ROVIGNANO 17700 m 660 s, fastest 424, dwell 0",
      "ROVIGNANO>PONTE D'ARLA 26600 m 1020 s, fastest 678, dwell 0",
      "PONTE D'ARLA>CASTELMIRA 5700 m 1080 s, fastest 228, dwell 0",
  };
  EXPECT_EQ(legs_of(schedule_of(train, {}, false)), unbounded);
  const std::vector<std::string> bounded = {
      "VALDORNO>BORGO ALTINO 19500 m 1440 s, fastest 988, dwell 0",
      "BORGO ALTINO>SANT'ELVIO 25350 m 1380 s, fastest 1064, dwell 0",
      "SANT'ELVIO>TERRANERA 19350 m 840 s, fastest 658, dwell 0",
      "TERRANERA>MARZENO 19100 m 780 s, fastest 599, dwell 0",
      "MARZENO>SERRAVENTA 12050 m 540 s, fastest 365, dwell 0",
      "SERRAVENTA>FORNACI DI TREVA 6650 m 360 s, fastest 235, dwell 0",
      "FORNACI DI TREVA>ROVIGNANO 17700 m 660 s, fastest 501, dwell 0",
      "ROVIGNANO>PONTE D'ARLA 26600 m 1020 s, fastest 781, dwell 0",
      "PONTE D'ARLA>CASTELMIRA 5700 m 1080 s, fastest 273, dwell 0",
  };
  EXPECT_EQ(legs_of(schedule_of(train, {0.5, 0.6, 0}, false)), bounded);
}

// check words the bound it judged by: as before at the unbounded rates,
// with the rates and the stop where they were given.
TEST(Schedule, TooFastNamesTheRatesItJudgedBy) {
  const LintResult line = lint_text(File::kLineDescription, tools::testing::kSmallLine);
  // The rows point into the text, which must outlive them.
  const std::string text = with(kStops, "10, 2, 0", "10, 1,20");
  const LintResult train = lint_text(File::kTrainDescription, text);
  struct Case {
    RunningRates rates;
    std::vector<std::string> messages;
  };
  const std::string prefix = "the schedule gives 80 s from \"ALFA\" to \"GAMMA\" (2000 m), but ";
  const Case cases[] = {
      {{}, {}},
      {{0.5, kUnbounded, 0},
       {prefix + "the speed limits allow no run faster than 105 s, accelerating at 0.5 m/s²: 25 s "
                 "short"}},
      {{kUnbounded, 0.6, 0},
       {prefix +
        "the speed limits allow no run faster than 100 s, braking at 0.6 m/s²: 20 s short"}},
      {{0.5, 0.6, 30},
       {prefix + "the speed limits allow no run faster than 155 s, accelerating at 0.5 m/s² and "
                 "braking at 0.6 m/s², with 30 s at the stop: 75 s short"}},
      {{kUnbounded, kUnbounded, 5},
       {prefix + "the speed limits allow no run faster than 85 s, with 5 s at the stop: 5 s "
                 "short"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rates.accel_mps2);
    std::vector<std::string> messages;
    for (const Diagnostic& d : lint_semantics(line, train, nullptr, c.rates)) {
      EXPECT_EQ(d.rule, "schedule-too-fast");
      EXPECT_EQ(d.at.line, 5);
      messages.push_back(d.message);
    }
    EXPECT_EQ(messages, c.messages);
  }
}

}  // namespace
}  // namespace scenario::authoring
