/*
 * Tests run_compiled, which compiles both sides of a comparison as the builder does and reports
 * the runs of changed cells, as text or as JSON. Each side is a ScenarioSide built in memory from
 * the carried scenario's texts, with paths under a folder name that also labels the reports.
 * compiled captures the status and both output streams. A moved slow-down is traced cell by cell,
 * and a table of cases covers the exit statuses and the scenario and train names each side is
 * compiled under.
 */
#include "tools/diff/compiled_output.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "sources/text_writer.h"
#include "tools/exit_status.h"
#include "tools/tool_test_support.h"

namespace scenario::tools {
namespace {

using authoring::ScenarioSide;
using testing::with;

// The TextKind values index a side's texts and paths arrays.
constexpr size_t kLine = static_cast<size_t>(TextKind::kLineDescription);
constexpr size_t kTrain = static_cast<size_t>(TextKind::kTrainDescription);

ScenarioSide carried(const std::string& folder) {
  ScenarioSide s;
  s.texts[kLine] = text_file_bytes(carried_scenario().line_description);
  s.texts[kTrain] = text_file_bytes(carried_scenario().train_description);
  s.paths[kLine] = folder + "/line.txt";
  s.paths[kTrain] = folder + "/train.txt";
  return s;
}

// Moving the slow-down by 500 m shifts its cells by 10, at 50 m per cell. The warning board at km
// 65.850 sits in cell 1317 (65850 / 50) and moves to 1327.
ScenarioSide slowdown_moved() {
  ScenarioSide s = carried("sd");
  *s.texts[kTrain] = with(*s.texts[kTrain], "rallentamento,   67000,", "rallentamento,   67500,");
  return s;
}

struct Outcome {
  // -1 marks a status that run_compiled never set.
  int status = -1;
  std::string out, err;
};

Outcome compiled(const ScenarioSide& a, const ScenarioSide& b, CompiledRequest req) {
  std::ostringstream out, err;
  Outcome r;
  r.status = run_compiled(a, b, req, out, err);
  r.out = out.str();
  r.err = err.str();
  return r;
}

TEST(CompiledOutput, TheMovedSlowDownNamesItsWarningBoardsCells) {
  const Outcome r =
      compiled(carried("ex"), slowdown_moved(), {.old_label = "ex", .new_label = "sd"});
  // A change ends with kExitProblem and leaves standard error empty.
  EXPECT_EQ(r.status, kExitProblem);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "ex → sd, compiled as the builder compiles them (scenario SCENARIO, train T1 on both "
            "sides)\n"
            "cells 1313–1353 (km 65.650–67.700): rallentamento at sd/train.txt:55, km 67.000 → "
            "67.500 (old: ex/train.txt:55)\n"
            "  before warning board ×4  cells 1313–1316 → 1323–1326                    step 4 … "
            "1, second_step 0\n"
            "  slow-down warning board  cell 1317 (km 65.850) → cell 1327 (km 66.350)  speed_kmh "
            "60, second_speed 0\n"
            "  abbattimento point ×3    cells 1323, 1330, 1336 → 1333, 1340, 1346      speed_kmh "
            "180; no row: the build adds it\n"
            "  slow-down start          cell 1341 (km 67.050) → cell 1351 (km 67.550)  speed_kmh "
            "60, second_speed 0, start_end_flag 0\n"
            "  slow-down end            cell 1343 (km 67.150) → cell 1353 (km 67.650)  speed_kmh "
            "60, second_speed 0, start_end_flag 0\n"
            "1 run of cells; station table, profiles and plan the same\n");

  // The JSON holds the same run: it starts at cell 1313 and ends at 67700 m. rows[0] is the old
  // side's row, and changes[1] is the warning board, second in the text listing too.
  const Outcome j = compiled(carried("ex"), slowdown_moved(),
                             {.old_label = "ex", .new_label = "sd", .json = true});
  EXPECT_EQ(j.status, kExitProblem);
  const nlohmann::json doc = nlohmann::json::parse(j.out);
  EXPECT_EQ(doc["changed"], true);
  const nlohmann::json& run0 = doc["compiled"]["runs"][0];
  EXPECT_EQ(run0["first_cell"], 1313);
  EXPECT_EQ(run0["to_m"], 67700);
  EXPECT_EQ(run0["rows"][0], nlohmann::json::parse(R"({"side": "old", "file": "ex/train.txt",
      "line": 55, "row": "rallentamento", "m": 67000})"));
  const nlohmann::json& board = run0["changes"][1];
  EXPECT_EQ(board["kind"], "slow-down warning board");
  EXPECT_EQ(board["kinds"], nlohmann::json::parse(R"(["moved"])"));
  EXPECT_EQ(board["old_cells"], nlohmann::json::parse("[1317]"));
  EXPECT_EQ(board["new_cells"], nlohmann::json::parse("[1327]"));
  EXPECT_EQ(board["by_build"], false);
  EXPECT_EQ(doc["compiled"]["plan"]["same"], true);
  EXPECT_EQ(doc["compiled"]["old_code"], nullptr);
}

TEST(CompiledOutput, StatusesAndWhatEachSideRecorded) {
  ScenarioSide doubled = carried("dbl");
  *doubled.texts[kTrain] =
      with(*doubled.texts[kTrain], "segnale,   30300,",
           "segnale,   30300,   2, 4, 1,  0, 0,    0,  0,0,0, 230\r\nsegnale,   30300,");
  ScenarioSide no_train = carried("lone");
  // Clearing the optional train text gives a side that cannot be compiled, which is refused as a
  // usage error.
  no_train.texts[kTrain].reset();
  ScenarioSide builder = carried("b.exe");
  // Names set on one side are used for both. When --scenario and --train are given in the request,
  // they take precedence.
  builder.scenario_name = "VALLE";
  builder.train_code = "R21";
  struct Case {
    const char* what;
    ScenarioSide old_side, new_side;
    CompiledRequest req;
    int status;
    const char* out_starts;  // the first lines of standard output
    const char* err;
  };
  const Case cases[] = {
      {"itself",
       carried("ex"),
       carried("ex"),
       {.old_label = "ex", .new_label = "ex"},
       kExitClean,
       "ex → ex, compiled as the builder compiles them (scenario SCENARIO, train T1 on both "
       "sides)\nno change\n",
       ""},
      {"a builder's names hold for both sides",
       builder,
       carried("ex"),
       {.old_label = "b.exe", .new_label = "ex"},
       kExitClean,
       "b.exe → ex, compiled as the builder compiles them (scenario VALLE, train R21 on both "
       "sides)\nno change\n",
       ""},
      {"--scenario and --train before a builder's",
       builder,
       carried("ex"),
       {.old_label = "b.exe", .new_label = "ex", .scenario_name = "S2", .train_code = "X"},
       kExitClean,
       "b.exe → ex, compiled as the builder compiles them (scenario S2, train X on both "
       "sides)\nno change\n",
       ""},
      {"a code recorded on one side",
       carried("ex"),
       doubled,
       {.old_label = "ex", .new_label = "dbl"},
       kExitProblem,
       "ex → dbl, compiled as the builder compiles them (scenario SCENARIO, train T1 on both "
       "sides)\nNEW: the builder records code 16 at dbl/train.txt:69 (30300 m); compared is what "
       "it then writes\ncells 729–737 (km 36.450–36.900): montagna at dbl/line.txt:91, km 32.100 "
       "(old: ex/line.txt:91); segnale at ex/train.txt:69, km 36.800, removed\n",
       ""},
      {"a side without its train description",
       carried("ex"),
       no_train,
       {.old_label = "ex", .new_label = "lone"},
       kExitUsage,
       "",
       "scenario_tool: NEW has no train description: --compiled compiles both descriptions of "
       "each side\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome r = compiled(c.old_side, c.new_side, c.req);
    EXPECT_EQ(r.status, c.status);
    // Only the opening lines are compared, so the rest of a long report can change without
    // breaking the case.
    EXPECT_EQ(r.out.substr(0, std::string(c.out_starts).size()), c.out_starts);
    EXPECT_EQ(r.err, c.err);
  }
}

}  // namespace
}  // namespace scenario::tools
