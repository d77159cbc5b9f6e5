/*
 * Tests the times command, which reports for each leg between stopping stations its distance,
 * scheduled time, fastest run, slack and share. The texts are written into a temporary folder or
 * made by example. Most tests read the JSON form through times_json, and the plain-text form is
 * compared whole. Figures are checked against cases worked by hand, fixed numbers for the example,
 * and the schedule-too-fast warnings that check gives with the same options, so both commands must
 * derive legs and rates alike.
 */
#include "tools/times/times_command.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <set>

#include "tools/text_inputs.h"
#include "tools/tool_test_support.h"

namespace scenario::tools {
namespace {

using testing::run;
using testing::TempDir;
using testing::with;
using testing::write_file;
using Json = nlohmann::json;

constexpr const char* kLine = testing::kSmallLine;
constexpr const char* kTrain = testing::kSmallTrain;

/// The two texts in `dir`; returns the arguments that name them.
std::vector<std::string> texts_in(const TempDir& dir, const std::string& train) {
  // Both files are rewritten on every call, so a later call in the same folder replaces the texts
  // an earlier result came from.
  const std::string line_path = dir / "line.txt", train_path = dir / "train.txt";
  write_file(line_path, kLine);
  write_file(train_path, train);
  return {line_path, train_path};
}

// Runs times as JSON with any extra options, expects `status` (0 unless given) and parses standard
// output whole, so nothing but the JSON may be printed there.
Json times_json(const std::vector<std::string>& texts, std::vector<std::string> options = {},
                int status = 0) {
  std::vector<std::string> args{"times", texts[0], texts[1], "--format", "json"};
  args.insert(args.end(), options.begin(), options.end());
  const auto r = run(args);
  EXPECT_EQ(r.status, status) << r.err;
  return Json::parse(r.out);
}

// At a steady speed the run is distance over speed: half the limit, twice
// the time, whatever the rates would add at the ends.
TEST(Times, AHalvedLimitDoublesTheRunAtASteadySpeed) {
  TempDir dir;
  // One leg of 8000 m at 80 km/h (22.2 m/s) takes 8000 / 22.2 = 360 s.
  const std::string train = with(kTrain, "stazione,   10000", "stazione,    8000");
  const Json at80 = times_json(texts_in(dir, train));
  ASSERT_EQ(at80["legs"].size(), 1u);
  EXPECT_EQ(at80["legs"][0]["distance_m"], 8000);
  EXPECT_EQ(at80["legs"][0]["fastest_run_s"], 360);
  // At 40 km/h the run is 720 s, and the slack is 600 - 720 = -120 s; a negative slack makes times
  // exit with 1.
  const Json at40 =
      times_json(texts_in(dir, with(train, "velocita,   0,    80", "velocita,   0,    40")), {},
                 1);  // 720 s against 600 scheduled
  EXPECT_EQ(at40["legs"][0]["fastest_run_s"], 720);
  EXPECT_EQ(at40["legs"][0]["slack_s"], -120);
}

// The figures of an independent computation of the model on the carried
// texts; with rates no leg gets faster.
TEST(Times, CarriedLegs) {
  TempDir dir;
  const std::string ex = dir / "ex";
  ASSERT_EQ(run({"example", ex}).status, 0);
  const auto r = run({"times", ex});
  EXPECT_EQ(r.status, 0) << r.err;
  // The share is slack over fastest run: 488 / 952 = 51.3 %.
  EXPECT_EQ(r.out, "legs between the stations where the train stops (" + joined(ex, "train.txt") +
                       "); unbounded acceleration and braking, no dwell\n"
                       "from              to                distance  scheduled  fastest  slack "
                       "   share\n"
                       "VALDORNO          BORGO ALTINO       19500 m     1440 s    952 s  488 s "
                       "  51.3 %\n"
                       "BORGO ALTINO      SANT'ELVIO         25350 m     1380 s   1019 s  361 s "
                       "  35.4 %\n"
                       "SANT'ELVIO        TERRANERA          19350 m      840 s    602 s  238 s "
                       "  39.5 %\n"
                       "TERRANERA         MARZENO            19100 m      780 s    518 s  262 s "
                       "  50.6 %\n"
                       "MARZENO           SERRAVENTA         12050 m      540 s    297 s  243 s "
                       "  81.8 %\n"
                       "SERRAVENTA        FORNACI DI TREVA    6650 m      360 s    162 s  198 s "
                       " 122.2 %\n"
                       "FORNACI DI TREVA  ROVIGNANO          17700 m      660 s    424 s  236 s "
                       "  55.7 %\n"
                       "ROVIGNANO         PONTE D'ARLA       26600 m     1020 s    678 s  342 s "
                       "  50.4 %\n"
                       "PONTE D'ARLA      CASTELMIRA          5700 m     1080 s    228 s  852 s "
                       " 373.7 %\n"
                       "9 legs, each with slack\n");
  const Json unbounded = times_json({joined(ex, "line.txt"), joined(ex, "train.txt")});
  const Json bounded = times_json({joined(ex, "line.txt"), joined(ex, "train.txt")},
                                  {"--accel", "0.5", "--brake", "0.6"});
  EXPECT_EQ(bounded["accel_mps2"], 0.5);
  EXPECT_EQ(bounded["brake_mps2"], 0.6);
  // Fixed fastest runs with both rates, in leg order; each must be at least the unbounded run of
  // the same leg.
  const int64_t golden[] = {988, 1064, 658, 599, 365, 235, 501, 781, 273};
  ASSERT_EQ(bounded["legs"].size(), std::size(golden));
  for (size_t k = 0; k < std::size(golden); ++k) {
    SCOPED_TRACE(bounded["legs"][k]["to"].get<std::string>());
    EXPECT_EQ(bounded["legs"][k]["fastest_run_s"], golden[k]);
    EXPECT_GE(bounded["legs"][k]["fastest_run_s"].get<int64_t>(),
              unbounded["legs"][k]["fastest_run_s"].get<int64_t>());
  }
}

// check warns exactly where times finds a leg too fast, with its figure.
TEST(Times, CheckAndTimesAgree) {
  TempDir dir;
  // 2000 m legs at 90 km/h: 80 s unbounded, 130 s at 0.5 m/s² both ways.
  const std::string train =
      with(with(kTrain, "velocita,   0,    80", "velocita,   0,    90"),
           "stazione,   10000,  6,  500,  1, 0, 0,  4,1,0,  2,1,1,    0,  18,30, 0, FINE",
           "stazione,    2000,  4,  600,  0, 1, 0,  1,1,0,  4,1,1,   30,  18,22, 0, MEZZO\r\n"
           "stazione,    4000,  6,  500,  1, 0, 0,  4,1,0,  2,1,1,    0,  18,24,30, FINE");
  // At 90 km/h (25 m/s), 2000 m takes 80 s unbounded. At 0.5 m/s² the train needs 50 s and 625 m
  // to reach 25 m/s and as much to stop, leaving 750 m for 30 s: 50 + 30 + 50 = 130 s.
  const std::vector<std::string> texts = texts_in(dir, train);
  struct Case {
    std::vector<std::string> options;
    int64_t first, second;  // the legs' fastest runs, against 120 and 150 s
  };
  const Case cases[] = {
      {{}, 80, 80},
      {{"--accel", "0.5", "--brake", "0.5"}, 130, 130},
      {{"--dwell", "50"}, 130, 80},  // no dwell at the last station: its time is the arrival
  };
  const std::regex figure("no run faster than ([0-9]+) s");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.empty() ? std::string("unbounded") : c.options[1]);
    // Only the first leg can exceed its schedule; the second's largest run, 130 s, stays under 150
    // s.
    const bool too_fast = c.first > 120;
    const Json times = times_json(texts, c.options, too_fast ? 1 : 0);
    ASSERT_EQ(times["legs"].size(), 2u);
    EXPECT_EQ(times["legs"][0]["fastest_run_s"], c.first);
    EXPECT_EQ(times["legs"][1]["fastest_run_s"], c.second);
    std::vector<std::string> args{"check", texts[0], texts[1], "--format", "json"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const auto r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    // Both sets pair a text line with a figure: check's warnings by the line it reports and the
    // number in its message, and times' negative-slack legs by the arrival station's line. The
    // sets match only if both commands place the fault at the same station with the same run.
    std::set<std::pair<int, int64_t>> warned, slow;
    for (const Json& d : Json::parse(r.out)) {
      if (d["rule"] != "schedule-too-fast") continue;
      std::smatch m;
      const std::string message = d["message"];
      ASSERT_TRUE(std::regex_search(message, m, figure)) << message;
      warned.insert({d["line"].get<int>(), std::stoll(m[1])});
    }
    for (const Json& leg : times["legs"]) {
      if (leg["slack_s"].get<int64_t>() < 0) {
        slow.insert({leg["to_line"].get<int>(), leg["fastest_run_s"].get<int64_t>()});
      }
    }
    EXPECT_EQ(warned, slow);
    // Equal sets could both be empty, so this pins one warning to the too-fast case and none
    // otherwise.
    EXPECT_EQ(warned.size(), too_fast ? 1u : 0u);
  }
}

// What cannot be judged says why, and a leg without slack says so.
TEST(Times, TextNamesWhatIsNotJudgedAndWhatIsTooFast) {
  TempDir dir;
  // Three stopping stations give legs of 6000 and 4000 m, each scheduled 300 s (18:25, then
  // 18:30).
  const std::string three =
      with(kTrain, "stazione,   10000,  6,  500,  1, 0, 0,  4,1,0,  2,1,1,    0,  18,30, 0, FINE",
           "stazione,    6000,  4,  600,  0, 1, 0,  1,1,0,  4,1,1,   30,  18,25, 0, MEZZO\r\n"
           "stazione,   10000,  6,  500,  1, 0, 0,  4,1,0,  2,1,1,    0,  18,30, 0, FINE");
  struct Case {
    const char* what;
    std::string train;
    int status;
    std::vector<std::string> lines;  // after the first
  };
  // In the second case the legs are scheduled 270 and 150 s. At 80 km/h the runs are 270 and 180
  // s, giving slacks of 0 and -30 s and a share of -30 / 180 = -16.7 %.
  const Case cases[] = {
      {"a time going backwards",
       with(three, "18,30, 0, FINE", "18,24, 0, FINE"),
       0,
       {"from      to     distance  scheduled  fastest  slack   share",
        "VALDORNO  MEZZO    6000 m      300 s    270 s   30 s  11.1 %",
        "MEZZO     FINE     4000 m      -60 s        \xE2\x80\x94      \xE2\x80\x94       "
        "\xE2\x80\x94  not judged: a time going backwards (station-time-order)",
        "1 leg judged, each with slack; 1 not judged"}},
      {"a leg without slack, a leg too fast",
       with(with(three, "18,30, 0, FINE", "18,27, 0, FINE"), "18,25, 0, MEZZO", "18,24,30, MEZZO"),
       1,
       {"from      to     distance  scheduled  fastest  slack    share",
        "VALDORNO  MEZZO    6000 m      270 s    270 s    0 s    0.0 %  no slack",
        "MEZZO     FINE     4000 m      150 s    180 s  -30 s  -16.7 %  too fast",
        "2 legs without slack: VALDORNO \xE2\x86\x92 MEZZO, MEZZO \xE2\x86\x92 FINE"}},
      {"a speed row with a fault",
       with(three, "velocita,   0,    80", "velocita,   0,    2000"),
       0,
       {"from      to     distance  scheduled  fastest  slack  share",
        "VALDORNO  MEZZO    6000 m      300 s        \xE2\x80\x94      \xE2\x80\x94      "
        "\xE2\x80\x94",
        "MEZZO     FINE     4000 m      300 s        \xE2\x80\x94      \xE2\x80\x94      "
        "\xE2\x80\x94",
        "no fastest run while the speed row at TRAIN:9 has a fault (scenario_tool check tells it)",
        "2 legs, none judged"}},
      {"one station with a time",
       with(with(three, "18,30, 0, FINE", "0, 0, 0, FINE"), "18,25, 0, MEZZO", "0, 0, 0, MEZZO"),
       0,
       {"no leg: fewer than two stations with a time"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> texts = texts_in(dir, c.train);
    const auto r = run({"times", texts[0], texts[1]});
    EXPECT_EQ(r.status, c.status) << r.err;
    std::string expected = "legs between the stations where the train stops (" + texts[1] +
                           "); unbounded acceleration and braking, no dwell\n";
    // TRAIN stands for the train text's path, which the speed-row message names.
    for (const std::string& l : c.lines) {
      expected += std::regex_replace(l, std::regex("TRAIN"), texts[1]) + "\n";
    }
    EXPECT_EQ(r.out, expected);
  }
}

// Zero, negative, NaN and infinite rates and a 3601 s dwell are each refused with status 64 and a
// message naming the option.
TEST(Times, RefusesRatesThatAreNoRates) {
  TempDir dir;
  const std::vector<std::string> texts = texts_in(dir, kTrain);
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"--accel", "0"}, "--accel"},   {{"--brake", "-1"}, "--brake"},
      {{"--dwell", "-5"}, "--dwell"},  {{"--accel", "nan"}, "--accel"},
      {{"--brake", "inf"}, "--brake"}, {{"--dwell", "3601"}, "--dwell"},
  };
  for (const auto& [options, named] : cases) {
    SCOPED_TRACE(options[0] + " " + options[1]);
    std::vector<std::string> args{"times", texts[0], texts[1]};
    args.insert(args.end(), options.begin(), options.end());
    const auto r = run(args);
    EXPECT_EQ(r.status, 64);
    EXPECT_NE(r.err.find(named), std::string::npos) << r.err;
    // check takes the same options, with the same limits.
    args[0] = "check";
    EXPECT_EQ(run(args).status, 64);
  }
  // A folder holding only line.txt ends with status 66 rather than the 64 of a bad option.
  const std::string empty = dir / "empty";
  std::filesystem::create_directory(empty);
  write_file(empty + "/line.txt", kLine);
  EXPECT_EQ(run({"times", empty}).status, 66);
}

}  // namespace
}  // namespace scenario::tools
