/*
 * Tests compare_compiled, which builds two scenario sides and compares what each side's builder
 * writes. The result holds runs of changed cells with the source rows behind them, slot changes,
 * changed profile stretches and a plan comparison. A ScenarioSide holds a side's line and train
 * texts with their paths; side fills one in, and carried uses the carried scenario. The text
 * helpers flatten a CompiledDiff into one line per run, change, slot, stretch and plan difference,
 * so a case can check the whole result against one string. Further tests cover edits the builder
 * stops on or rejects, a side compared with itself, and arbitrary bytes.
 */
#include "authoring/diff/compiled_diff.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "authoring/scenario/starter_scenario.h"
#include "sources/scenario_data.h"
#include "sources/text_writer.h"
#include "tools/tool_test_support.h"

namespace scenario::authoring {
namespace {

using tools::testing::with;

// Indices of the two texts in ScenarioSide's per-kind texts and paths arrays.
constexpr size_t kLine = static_cast<size_t>(TextKind::kLineDescription);
constexpr size_t kTrain = static_cast<size_t>(TextKind::kTrainDescription);

// Fills only the line and train entries, with paths under folder. Tests also call it with empty
// texts just to take its paths, giving the new side other paths than the old.
ScenarioSide side(const std::string& folder, std::string line, std::string train) {
  ScenarioSide s;
  s.texts[kLine] = std::move(line);
  s.texts[kTrain] = std::move(train);
  s.paths[kLine] = folder + "/line.txt";
  s.paths[kTrain] = folder + "/train.txt";
  return s;
}

ScenarioSide carried() {
  return side("ex", text_file_bytes(carried_scenario().line_description),
              text_file_bytes(carried_scenario().train_description));
}

// Empty prints "-", one cell prints alone, more print as first..last. For example 1313 to 1316
// reads "1313..1316", and the cells between are not shown.
std::string cells_text(const std::vector<int64_t>& cells) {
  if (cells.empty()) return "-";
  std::string out = std::to_string(cells.front());
  if (cells.size() > 1) out += ".." + std::to_string(cells.back());
  return out;
}

// Integers print bare and strings in quotes, e.g. "(BIVIO GRESSA)".
std::string value_text(const Value& v) {
  if (const auto* n = std::get_if<int64_t>(&v)) return std::to_string(*n);
  return "\"" + std::get<std::string>(v) + "\"";
}

// Walks ChangeKind values 0 to 6 and names each one whose change_bit is set in kinds, joining the
// names with "+"; moved plus changed reads "moved+changed". The names array must follow
// ChangeKind's order for the labels to be right.
std::string kinds_text(uint16_t kinds) {
  const char* const names[] = {"added",   "removed", "moved",  "renamed",
                               "retimed", "changed", "stretch"};
  std::string out;
  for (size_t k = 0; k < std::size(names); ++k) {
    if ((kinds & change_bit(static_cast<ChangeKind>(k))) != 0) {
      out += (out.empty() ? "" : "+") + std::string(names[k]);
    }
  }
  return out;
}

// Any section but these four prints as "other".
std::string section_text(Section s) {
  switch (s) {
    case Section::kLineSpeed:
      return "speed";
    case Section::kGradient:
      return "gradient";
    case Section::kAdhesion:
      return "adhesion";
    case Section::kMontagna:
      return "montagna";
    default:
      return "other";
  }
}

// Appends " name old>new" for each value, with "-" for a side that lacks it, e.g. " left_aspect_1
// 3>4".
std::string changes_text(const std::vector<ValueChange>& values) {
  std::string out;
  for (const ValueChange& v : values) {
    out += " " + std::string(v.name) + " " + (v.old_value ? value_text(*v.old_value) : "-") + ">" +
           (v.new_value ? value_text(*v.new_value) : "-");
  }
  return out;
}

/// One line per run, change, slot, stretch and plan difference, in the
/// comparison's order.
std::string summary(const CompiledDiff& d) {
  std::string out;
  // A run's header pairs each source row as line@metre on both sides, "-" for a side without that
  // row. Its cell changes follow on indented lines, and " build" marks a change flagged by_build.
  for (const CellRun& run : d.runs) {
    out += "run " + std::to_string(run.first_cell) + ".." + std::to_string(run.last_cell);
    for (const RunRow& r : run.rows) {
      auto place = [](const std::optional<CompiledRow>& row) {
        if (!row) return std::string("-");
        return std::to_string(row->line) + (row->at_m ? "@" + std::to_string(*row->at_m) : "");
      };
      out += " row " + std::string(row_kind(r.kind).key) + " " + place(r.old_row) + ">" +
             place(r.new_row);
    }
    out += "\n";
    for (const CellChange& c : run.changes) {
      out += "  " + c.what + " " + kinds_text(c.kinds) + " " + cells_text(c.old_cells) + ">" +
             cells_text(c.new_cells) + (c.by_build ? " build" : "") + changes_text(c.changed) +
             "\n";
    }
  }
  for (const SlotChange& s : d.slots) {
    out += "slot " + s.role + " " + std::to_string(s.old_slot) + ">" + std::to_string(s.new_slot) +
           " " + kinds_text(s.kinds) +
           (s.old_name != s.new_name ? " " + s.old_name + ">" + s.new_name : "") +
           changes_text(s.values) + "\n";
  }
  for (const CompiledStretch& p : d.profiles) {
    out += section_text(p.section) + " " + std::to_string(p.stretch.from_m) + ".." +
           std::to_string(p.stretch.to_m) + " " + std::to_string(p.stretch.old_value) + ">" +
           std::to_string(p.stretch.new_value) + "\n";
  }
  // first_m prints as -1 when the plan comparison gives no first metre.
  if (!d.plan.same) out += "plan from " + std::to_string(d.plan.first_m.value_or(-1)) + "\n";
  return out;
}

// Across these cases a shift of n metres moves cells by n/50. The slow-down moved 500 m shifts its
// cells by 10 (1341 to 1351), and 200 m longer moves its end by 4 (1343 to 1347).
TEST(CompiledDiff, EachEditShowsWhatTheBuilderWritesDifferently) {
  struct Case {
    const char* what;
    bool line;  // the edit is in the line text, else in the train text
    std::string from, to;
    std::string expected;
  };
  const Case cases[] = {
      // The warning board, the cells before it and the points the build
      // adds at 180 km/h all move by 10 cells with it.
      {"slow-down moved", false, "rallentamento,   67000,", "rallentamento,   67500,",
       "run 1313..1353 row rallentamento 55@67000>55@67500\n"
       "  before warning board moved 1313..1316>1323..1326\n"
       "  slow-down warning board moved 1317>1327\n"
       "  abbattimento point moved 1323..1336>1333..1346 build\n"
       "  slow-down start moved 1341>1351\n"
       "  slow-down end moved 1343>1353\n"},
      {"slow-down longer", false, "rallentamento,   67000,    60,  100,",
       "rallentamento,   67000,    60,  300,",
       "run 1343..1347 row rallentamento 55@67000>55@67000\n"
       "  slow-down end moved 1343>1347\n"},
      // The old signal cell becomes one of the new approach cells.
      {"signal moved", false, "segnale,   30300,", "segnale,   30500,",
       "run 599..611 row segnale 68@30300>68@30500\n"
       "  approach to signal moved 599..605>603..609\n"
       "  signal moved 607>611\n"},
      {"signal aspect", false, "segnale,   18400,   2, 3, 1,", "segnale,   18400,   2, 4, 1,",
       "run 369..369 row segnale 63@18400>63@18400\n"
       "  signal changed 369>369 left_aspect_1 3>4\n"},
      {"station moved", false, "stazione,   19500,", "stazione,   19700,",
       "run 391..399 row stazione 31@19500>31@19700\n"
       "  approach to station stop moved 391..394>395..398\n"
       "  station stop moved 395>399\n"
       "slot station 4>4 moved area_start_m 19200>19400 area_end_m 19800>20000 position_m "
       "19500>19700\n"},
      {"line speed", false, "velocita,  20750,    95", "velocita,  20750,    85",
       "speed 20750..28750 95>85\n"},
      {"gradient", true, "pendenza,  29300,   24", "pendenza,  29300,   18",
       "gradient 29300..31250 24>18\n"},
      {"board text", true, "(BIVIO GRESSA)", "(BIVIO GRESSA NORD)",
       "slot board text 80>80 changed (BIVIO GRESSA)>(BIVIO GRESSA NORD) text "
       "\"(BIVIO GRESSA)\">\"(BIVIO GRESSA NORD)\"\n"},
      {"clock", false, "orologio,    18              19", "orologio,    18              29",
       "slot train 86>86 changed clock_minutes 19>29\n"},
      {"renamed", false, "SAN GREVIO", "SAN GREGORIO",
       "slot station 2>2 renamed SAN GREVIO>SAN GREGORIO\n"},
      // 11 and 1 store the same type; only 11 places markers, and they are
      // the montagna row's, not the build's.
      {"montagna without markers", true, "montagna,   25150,  26950,  11",
       "montagna,   25150,  26950,  1",
       "run 506..538 row montagna 90@25150>90@25150 row segnale 66@26950>66@26950\n"
       "  montagna marker removed 506..538>-\n"},
      {"curve class: the plan alone", true, "curvad3,  7000,  900", "curvad4,  7000,  900",
       "plan from 7001\n"},
  };
  const ScenarioSide old_side = carried();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The copy gets other paths, so the two sides differ in their paths and in the one edit.
    ScenarioSide new_side = old_side;
    new_side.paths = side("sd", "", "").paths;
    // The texts entries are dereferenced, and the chosen one is edited in place through this
    // reference.
    std::string& text = *new_side.texts[c.line ? kLine : kTrain];
    text = with(text, c.from, c.to);
    const CompiledDiff d = compare_compiled(old_side, new_side, {});
    EXPECT_EQ(summary(d), c.expected);
    // Each edit must show a change while both sides still build with code 0, so the diff comes
    // from the edit and not from a failed build.
    EXPECT_TRUE(d.changed());
    EXPECT_EQ(d.old_outcome.code, 0);
    EXPECT_EQ(d.new_outcome.code, 0);
  }
}

// A slow-down made longer shifts the points the build adds near the two
// signals after it; each signal stayed where it was and must read so, not
// as one moved onto the other.
TEST(CompiledDiff, RowsLeftAtTheirPlaceKeepTheirPlaceInARun) {
  // Lengthens the starter scenario's slow-down at 10600 from 200 m to 400 m.
  const ScenarioSide old_side = side("old", text_file_bytes(starter_scenario().line_description),
                                     text_file_bytes(starter_scenario().train_description));
  ScenarioSide new_side = old_side;
  new_side.paths = side("mine", "", "").paths;
  std::string& train = *new_side.texts[kTrain];
  train = with(train, "rallentamento, 10600, 50, 200,", "rallentamento, 10600, 50, 400,");
  const std::string got = summary(compare_compiled(old_side, new_side, {}));
  SCOPED_TRACE(got);
  // Both signals after the slow-down must be paired with themselves at an unchanged line and
  // metre.
  EXPECT_NE(got.find("row segnale 23@10900>23@10900"), std::string::npos);
  EXPECT_NE(got.find("row segnale 24@11250>24@11250"), std::string::npos);
  EXPECT_EQ(got.find("10900>24"), std::string::npos);
}

TEST(CompiledDiff, PlanTellsWhereACurveChangeTakesEffect) {
  ScenarioSide new_side = carried();
  std::string& line = *new_side.texts[kLine];
  line = with(line, "curvad3,  7000,  900", "curvad4,  7000,  900");
  const PlanComparison plan = compare_compiled(carried(), new_side, {}).plan;
  EXPECT_FALSE(plan.same);
  // The curve starts at 7000, and the plans first part one metre in, at 7001.
  EXPECT_EQ(plan.first_m, 7001);
  EXPECT_NEAR(plan.max_apart_m, 63925.2, 0.1);
  EXPECT_EQ(plan.max_at_m, 158998);
  EXPECT_EQ(plan.one_side_rows, 0);
  ASSERT_TRUE(plan.old_heading_deg && plan.new_heading_deg);
  // 0.6 mrad/m more over 900 m: 30.94 degrees further round.
  EXPECT_NEAR(*plan.old_heading_deg, 12.891, 0.001);
  EXPECT_NEAR(*plan.new_heading_deg, 43.831, 0.001);
}

TEST(CompiledDiff, ItselfIsNoChange) {
  // A side compared with itself gives no change and an empty summary, and the carried scenario
  // builds and writes its files.
  const CompiledDiff d = compare_compiled(carried(), carried(), {});
  EXPECT_FALSE(d.changed());
  EXPECT_EQ(summary(d), "");
  EXPECT_TRUE(d.old_outcome.writes_files());
  EXPECT_EQ(d.new_outcome.code, 0);
}

/// Whether every change of every run has cells on `old_side` only (or on
/// the new side only).
bool only_one_side(const CompiledDiff& d, bool old_side) {
  for (const CellRun& run : d.runs) {
    for (const CellChange& c : run.changes) {
      // With old_side true, a single cell on the new side fails the check; a diff with no runs
      // passes.
      if ((old_side ? c.new_cells : c.old_cells).size() != 0) return false;
    }
  }
  return true;
}

TEST(CompiledDiff, ComparesWhatEachSideWritesAfterItsCode) {
  // The builder stops reading the train text at the second signal on one
  // place: what it writes lacks every later signal, and the montagna
  // markers they covered show again, the montagna row's on both sides.
  ScenarioSide doubled = carried();
  std::string& train = *doubled.texts[kTrain];
  train = with(train, "segnale,   30300,",
               "segnale,   30300,   2, 4, 1,  0, 0,    0,  0,0,0, 230\r\nsegnale,   30300,");
  const CompiledDiff d = compare_compiled(carried(), doubled, {});
  EXPECT_EQ(d.old_outcome.code, 0);
  EXPECT_EQ(d.new_outcome.code, 16);
  EXPECT_EQ(d.new_outcome.record.at.file, SourceOrigin::File::kTrainDescription);
  EXPECT_EQ(d.new_outcome.record.at.line, 69);
  EXPECT_TRUE(d.new_outcome.writes_files());
  // The first of the 36 runs is summarised alone through a diff that holds only that run, leaving
  // its slots and profiles empty.
  ASSERT_EQ(d.runs.size(), 36u);
  CompiledDiff first;
  first.runs = {d.runs.front()};
  EXPECT_EQ(summary(first),
            "run 729..737 row montagna 91@32100>91@32100 row segnale 69@36800>-\n"
            "  approach to signal removed 729..735>-\n"
            "  montagna marker added ->737\n"
            "  signal removed 737>-\n");
  for (const CellRun& run : d.runs) {
    for (const CellChange& c : run.changes) {
      SCOPED_TRACE(c.what + " " + cells_text(c.old_cells));
      // After the stop every change only removes cells, except for montagna markers, which appear
      // again on the new side.
      EXPECT_TRUE(c.new_cells.empty() || c.what == "montagna marker");
    }
  }
  EXPECT_TRUE(d.slots.empty());
  EXPECT_TRUE(d.plan.same);
}

TEST(CompiledDiff, ASideThatWritesNoFileLosesEveryCell) {
  // A speed board at 0 takes cell 1, which the seal needs: the builder
  // writes nothing.
  ScenarioSide fatal = carried();
  std::string& line = *fatal.texts[kLine];
  line = with(line, "indicatori_vmax,  1000,",
              "indicatori_vmax,  0,  75,  80,  80,  0,  ,  ,  ,  0\r\nindicatori_vmax,  1000,");
  const CompiledDiff d = compare_compiled(carried(), fatal, {});
  // A fatal build writes no files, so every change lies on the old side only. The runs then span
  // cells 2 to 3042, and the plans part from metre 0.
  EXPECT_EQ(d.new_outcome.fatal, 1250);
  EXPECT_FALSE(d.new_outcome.writes_files());
  EXPECT_TRUE(d.changed());
  EXPECT_TRUE(only_one_side(d, true));
  ASSERT_FALSE(d.runs.empty());
  EXPECT_EQ(d.runs.front().first_cell, 2);
  EXPECT_EQ(d.runs.back().last_cell, 3042);
  // 26 stations, the board text and the six fixed slots.
  EXPECT_EQ(d.slots.size(), 33u);
  EXPECT_EQ(d.plan.first_m, 0);

  // Both sides fatal alike: nothing written on either, no change.
  EXPECT_FALSE(compare_compiled(fatal, fatal, {}).changed());
}

TEST(CompiledDiff, AnyTextsCompare) {
  // Bytes no reader makes sense of, on either side and in either text: the
  // comparison runs on whatever each side writes, and never fails.
  std::string noise(64 * 1024, '\0');
  // A fixed-seed linear congruential generator gives the same noise on every run, each byte taken
  // from the top eight bits of the state.
  uint32_t x = 12345;
  for (char& c : noise) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  const ScenarioSide ex = carried();
  // Noise in the line text, noise in the train text, and both texts empty.
  const ScenarioSide cases[] = {
      side("n", noise, *ex.texts[kTrain]),
      side("n", *ex.texts[kLine], noise),
      side("n", "", ""),
  };
  for (const ScenarioSide& n : cases) {
    const CompiledDiff a = compare_compiled(ex, n, {});
    const CompiledDiff b = compare_compiled(n, ex, {});
    // Comparing in either order must agree on whether anything changed and on how many runs
    // differ.
    EXPECT_EQ(a.changed(), b.changed());
    EXPECT_EQ(a.runs.size(), b.runs.size());
  }
}

}  // namespace
}  // namespace scenario::authoring
