/*
 * Tests memorizza_percorso, which reads the line and train description texts, deletes them, and
 * writes the line plan, train file and cell grid. The fixture puts the carried scenario's texts
 * into a MemoryFileSystem. Tests check output sizes and bytes, the fatal code 1250, the plan flag,
 * and a missing line text. Further tests check that a reused CompileWorkspace and record-only
 * output give what a fresh BuildState gives.
 */
#include "output/compile_stage.h"

#include <gtest/gtest.h>

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/memory_file_system.h"
#include "sources/scenario_data.h"
#include "sources/text_writer.h"
#include "unit/output/byte_literals.h"

namespace scenario {
namespace {

using testing::bytes;

// The carried scenario's two source texts written into memory, as the build
// run leaves them before compiling.
class CompileStageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const ScenarioData& data = carried_scenario();
    st.scenario_name = data.scenario_name;
    st.train_code = data.train_code;
    // The paths are Windows-style with a backslash separator; they exist only in the in-memory
    // file system.
    files = scenario_files("D:\\sim", '\\', st.scenario_name, st.train_code);
    write_text_file(fs, files.line_description, data.line_description);
    write_text_file(fs, files.train_description, data.train_description);
  }

  BuildState st;
  MemoryFileSystem fs;
  ScenarioFiles files;
};

TEST_F(CompileStageTest, CarriedScenarioCompilesIntoThreeSealedFiles) {
  // The last argument 1 asks for the line plan; the flag's effect is shown by the test that passes
  // 0.
  const CompileResult result = memorizza_percorso(st, fs, files, 1);

  EXPECT_EQ(result.fatal_code, 0);
  EXPECT_EQ(st.error_code, 0);
  // Both source texts are deleted once they have been read.
  EXPECT_FALSE(fs.has(files.line_description));
  EXPECT_FALSE(fs.has(files.train_description));
  // The files are listed in the order they are written: plan, train file, grid.
  EXPECT_EQ(result.files_written,
            (std::vector<std::string>{files.line_plan, files.train_file, files.cell_grid}));

  // 152000 m of route plus the margin: cells 0 .. 3180.
  const std::string& grid = fs.files().at(files.cell_grid);
  // 152000 + 7000 = 159000 m, and 159000 / 50 = 3180, so there are 3181 cells of 15 bytes = 47715
  // bytes.
  ASSERT_EQ(grid.size(), 47715u);
  // Offset 16 is cell 1's value1 (bytes 16–17) and value2 (18–19): 0x1401 = 5121 and 0x094C =
  // 2380.
  EXPECT_EQ(grid.substr(16, 4), bytes({0x01, 0x14, 0x4C, 0x09}));  // 5121, 2380

  // G = 159000: per half two integers, 158997 reals, two empties.
  const std::string& plan = fs.files().at(files.line_plan);
  // The elements cover metres 0 to 159000, 159001 per half. An integer element takes 4 bytes, a
  // real 10 and an empty 2.
  EXPECT_EQ(plan.size(), 2u * (2 * 4 + 158997 * 10 + 2 * 2));
  // Two integer-0 elements, then the tag 5 of the first real.
  EXPECT_EQ(plan.substr(0, 10),
            bytes({0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x05, 0x00}));

  EXPECT_EQ(st.stations[kScenarioSlot].group_a1, 610);
  EXPECT_EQ(st.stations[kScenarioSlot].time_s, 32158);
  size_t names = 0;
  for (const StationRecord& r : st.stations) names += r.name.size();
  // Each of the 87 records takes 34 fixed bytes plus the bytes of its own name.
  EXPECT_EQ(fs.files().at(files.train_file).size(), 87u * 34 + names);
}

TEST_F(CompileStageTest, SpeedBoardAtMetreZeroIsFatalAndWritesNoFile) {
  // The board claims cell 1, whose first value is reserved for the marker.
  std::vector<std::string_view> lines(carried_scenario().line_description.begin(),
                                      carried_scenario().line_description.end());
  for (auto it = lines.begin(); it != lines.end(); ++it) {
    if (*it == "[cartelli]") {
      // The line is inserted just after the section header. Breaking at once matters, because the
      // insert invalidates the loop's iterators.
      lines.insert(it + 1, "indicatori_vmax,  0,  75,  80,  80,  0,  ,  ,  ,  0");
      break;
    }
  }
  write_text_file(fs, files.line_description, lines);

  const CompileResult result = memorizza_percorso(st, fs, files, 1);
  // The fatal code stops the stage before any output, so none of the three files exists
  // afterwards.
  EXPECT_EQ(result.fatal_code, 1250);
  EXPECT_TRUE(result.files_written.empty());
  EXPECT_FALSE(fs.has(files.line_plan));
  EXPECT_FALSE(fs.has(files.train_file));
  EXPECT_FALSE(fs.has(files.cell_grid));
}

TEST_F(CompileStageTest, WithoutThePlanFlagAnOlderPlanFileIsLeftAsItWas) {
  // These placeholders show which older files the stage replaces and which it leaves.
  fs.put(files.line_plan, "older plan");
  fs.put(files.cell_grid, "older grid");

  const CompileResult result = memorizza_percorso(st, fs, files, 0);
  EXPECT_EQ(result.fatal_code, 0);
  // With the flag at 0, the plan is neither listed nor written, while the grid is replaced with
  // the new 47715 bytes.
  EXPECT_EQ(result.files_written, (std::vector<std::string>{files.train_file, files.cell_grid}));
  EXPECT_EQ(fs.files().at(files.line_plan), "older plan");
  EXPECT_EQ(fs.files().at(files.cell_grid).size(), 47715u);
}

TEST_F(CompileStageTest, MissingLineTextRecordsCode101AndWritesNoBinaryFile) {
  fs.remove_file(files.line_description);

  const CompileResult result = memorizza_percorso(st, fs, files, 1);
  // Code 101 is recorded in the state but is not fatal, and still no binary file is written.
  EXPECT_EQ(st.error_code, 101);
  EXPECT_EQ(result.fatal_code, 0);
  EXPECT_TRUE(result.files_written.empty());
  EXPECT_FALSE(fs.has(files.line_plan));
  EXPECT_FALSE(fs.has(files.train_file));
  EXPECT_FALSE(fs.has(files.cell_grid));
}

// One compile's outcome, whole: the state it leaves, its result, and every
// file in memory afterwards.
struct Outcome {
  BuildState st;
  CompileResult result;
  std::map<std::string, std::string> files;
};

// Runs one compile on a fresh in-memory file system, either through the given workspace or, when
// ws is null, on a new BuildState. It returns the state, the result and a snapshot of every file.
Outcome compile_lines(std::span<const std::string_view> line,
                      std::span<const std::string_view> train, int32_t j, CompileWorkspace* ws,
                      CompileOutput output = CompileOutput::kFiles) {
  const ScenarioData& data = carried_scenario();
  const ScenarioFiles files = scenario_files("D:\\sim", '\\', "LORVENA", "KQ3390");
  MemoryFileSystem fs;
  write_text_file(fs, files.line_description, line);
  write_text_file(fs, files.train_description, train);
  Outcome o;
  if (ws != nullptr) {
    ws->state.scenario_name = data.scenario_name;
    ws->state.train_code = data.train_code;
    o.result = memorizza_percorso(*ws, fs, files, j, nullptr, output);
    // The state is copied out of the workspace afterwards, so the workspace keeps its contents for
    // the next compile.
    o.st = ws->state;
  } else {
    o.st.scenario_name = data.scenario_name;
    o.st.train_code = data.train_code;
    o.result = memorizza_percorso(o.st, fs, files, j);
  }
  o.files = fs.files();
  return o;
}

// Compares every outcome the workspace could leak between compiles: the error code with its
// position and origin, the grid, the plan sizes, stations, montagna ranges, the result and all
// files.
void expect_same(const Outcome& kept, const Outcome& fresh) {
  EXPECT_EQ(kept.st.error_code, fresh.st.error_code);
  EXPECT_EQ(kept.st.error_position_m, fresh.st.error_position_m);
  EXPECT_EQ(kept.st.error_origin.file, fresh.st.error_origin.file);
  EXPECT_EQ(kept.st.error_origin.line, fresh.st.error_origin.line);
  EXPECT_EQ(kept.st.error_origin.column, fresh.st.error_origin.column);
  EXPECT_EQ(kept.st.error_origin.item, fresh.st.error_origin.item);
  EXPECT_EQ(kept.st.current_item, fresh.st.current_item);
  EXPECT_EQ(kept.st.grid.cells(), fresh.st.grid.cells());
  EXPECT_EQ(kept.st.grid.grid_length_m(), fresh.st.grid.grid_length_m());
  EXPECT_EQ(kept.st.line_plan.grid_length_m(), fresh.st.line_plan.grid_length_m());
  EXPECT_EQ(kept.st.line_plan.plan_index(), fresh.st.line_plan.plan_index());
  EXPECT_TRUE(kept.st.stations == fresh.st.stations);
  EXPECT_EQ(kept.st.montagna_count, fresh.st.montagna_count);
  EXPECT_EQ(kept.st.montagna_start, fresh.st.montagna_start);
  EXPECT_EQ(kept.st.montagna_end, fresh.st.montagna_end);
  EXPECT_EQ(kept.result.fatal_code, fresh.result.fatal_code);
  EXPECT_EQ(kept.result.files_written, fresh.result.files_written);
  EXPECT_TRUE(kept.files == fresh.files);
}

// A workspace kept from compile to compile gives exactly what a fresh state
// gives, whatever the compile before it left behind: a longer grid and plan,
// stations and montagna ranges, a code with its position and row.
TEST(CompileWorkspace, CompilesAsAFreshStateWhateverCameBefore) {
  const ScenarioData& data = carried_scenario();
  const std::vector<std::string_view> line(data.line_description.begin(),
                                           data.line_description.end());
  const std::vector<std::string_view> train(data.train_description.begin(),
                                            data.train_description.end());
  // A second signal in the cell of the first: code 16 with its position.
  std::vector<std::string_view> collision = train;
  for (auto it = collision.begin(); it != collision.end(); ++it) {
    if (it->starts_with("segnale")) {
      // The first signal line is duplicated right after itself. The break is needed because insert
      // invalidates the loop's iterators.
      collision.insert(it + 1, *it);
      break;
    }
  }
  // A short route without stations, montagna ranges or a code.
  const std::vector<std::string_view> short_line = {"[generale]", "lunghezza percorso, 10000",
                                                    "[fine]", "riferimento fine del file"};
  const std::vector<std::string_view> short_train = {"[fine]", "riferimento fine del file"};
  // No general section: code 102 before any grid; nothing written.
  const std::vector<std::string_view> no_general = {"lunghezza percorso, 10000",
                                                    "riferimento fine del file"};
  struct Case {
    const char* what;
    const std::vector<std::string_view>& line;
    const std::vector<std::string_view>& train;
    int32_t j;
  };
  // The order matters because one workspace runs these in sequence: short after long, a code after
  // a clean run, and so on.
  const Case cases[] = {
      {"the carried scenario", line, train, 1},
      {"a short route after it", short_line, short_train, 1},
      {"a signal on a taken cell", line, collision, 1},
      {"no general section after a code", no_general, train, 1},
      {"the carried scenario without its plan", line, train, 0},
      {"a short route after a longer one without its plan", short_line, short_train, 1},
      {"the carried scenario again", line, train, 1},
  };
  // One workspace is shared across all cases, while each fresh run starts from nothing.
  CompileWorkspace ws;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expect_same(compile_lines(c.line, c.train, c.j, &ws),
                compile_lines(c.line, c.train, c.j, nullptr));
  }
}

// Record only: the same record and state, the source texts deleted, the
// files named, but none made or written.
TEST(CompileWorkspace, RecordOnlyWritesNoFile) {
  const ScenarioData& data = carried_scenario();
  CompileWorkspace ws;
  const Outcome recorded = compile_lines(data.line_description, data.train_description, 1, &ws,
                                         CompileOutput::kRecordOnly);
  const Outcome written = compile_lines(data.line_description, data.train_description, 1, nullptr);
  // No file remains at all: not even the source texts, which are deleted as in a normal run.
  EXPECT_TRUE(recorded.files.empty());
  EXPECT_EQ(recorded.result.files_written, written.result.files_written);
  EXPECT_EQ(recorded.result.files_written.size(), 3u);
  // Record-only leaves the workspace's plan buffer empty.
  EXPECT_EQ(ws.line_plan.size(), 0u);
  // Copying the written files in lets expect_same check everything else while ignoring only the
  // missing files.
  Outcome same = recorded;
  same.files = written.files;
  expect_same(same, written);
}

}  // namespace
}  // namespace scenario
