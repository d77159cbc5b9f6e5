/*
 * Tests the readers for the three compiled formats: cell grid, train file and line plan.
 * Hand-built bytes fix the little-endian layout, field by field. Round trips through
 * cell_grid_bytes, train_file_bytes and line_plan_bytes check that the writers and readers agree.
 * Damaged inputs must be refused with a message that names the offset where reading failed.
 */
#include "output/binary_readers.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "output/binary_files.h"
#include "output/file_naming.h"
#include "support/bytes.h"

namespace scenario {
namespace {

using test_support::Bytes;

TEST(BinaryReaders, CellFieldsAreReadInFileOrderLittleEndian) {
  Bytes b;
  // A cell is 15 bytes: a kind byte, four 16-bit values and six single bytes. Zeroing the first 15
  // bytes makes the fields below cell 1.
  b.s.assign(15, '\0');  // cell 0
  b.u8(1)                // kind
      .u16(0x1401)       // value1 5121
      .u16(0xFFFE)       // value2 -2
      .u16(0x0300)       // value3 768
      .u16(6)            // value4
      .u8(230)           // signal_time
      .u8(61)            // approach_code
      .u8(3)             // montagna_type
      .u8(16)            // speed_code
      .u8(119)           // gradient_code
      .u8(90);           // adhesion_code
  std::vector<TrackCell> cells;
  std::string err;
  ASSERT_TRUE(parse_cell_grid(b.s, &cells, &err)) << err;
  ASSERT_EQ(cells.size(), 2u);
  // An all-zero cell must equal a default-constructed TrackCell.
  EXPECT_EQ(cells[0], TrackCell{});
  const TrackCell& c = cells[1];
  EXPECT_EQ(c.kind, 1);
  EXPECT_EQ(c.value1, 5121);
  EXPECT_EQ(c.value2, -2);
  EXPECT_EQ(c.value3, 768);
  EXPECT_EQ(c.value4, 6);
  EXPECT_EQ(c.signal_time, 230);
  EXPECT_EQ(c.approach_code, 61);
  EXPECT_EQ(c.montagna_type, 3);
  EXPECT_EQ(c.speed_code, 16);
  EXPECT_EQ(c.gradient_code, 119);
  EXPECT_EQ(c.adhesion_code, 90);
}

TEST(BinaryReaders, TrainRecordsAreReadFieldByFieldWithTheirNames) {
  StationTable want{};
  // Every field of one record gets a distinct value, some of them negative, so that a swapped or
  // unsigned read shows.
  StationRecord& s = want[1];
  s.station_kind = 2;
  s.area_start_m = -50;
  s.area_end_m = 700;
  s.position_m = 0;
  s.flag_a = 1;
  s.name = "SANT'ANNA";
  s.group_a1 = 4;
  s.group_a2 = 1;
  s.group_b1 = 2;
  s.group_b2 = -1;
  s.group_b3 = 1;
  s.group_a3 = 7;
  s.stop_value = 30;
  s.end_extension = 1;
  s.long_flag = 1;
  s.time_s = 65700;
  // The train code sits in the name of the kTrainSlot record.
  want[kTrainSlot].name = "KQ3390";
  StationTable got{};
  std::string err;
  // The support helper table_bytes encodes the table for the reader here; the writer's own encoder
  // is exercised in the round-trip test.
  ASSERT_TRUE(parse_train_file(test_support::table_bytes(want), &got, &err)) << err;
  EXPECT_EQ(got, want);
}

TEST(BinaryReaders, PlanHalvesGiveXAndYPerMetre) {
  Bytes b;
  // x half: metres 0, 1 integers, 2 real, 3 empty
  b.u16(2).u16(0).u16(2).u16(0).u16(5).f64(0.001).u16(0);
  // y half
  b.u16(2).u16(0).u16(2).u16(1).u16(5).f64(2.0).u16(0);
  PlanFile plan;
  std::string err;
  ASSERT_TRUE(parse_line_plan(b.s, &plan, &err)) << err;
  // Four elements per half means four metres, 0 to 3.
  ASSERT_EQ(plan.x.size(), 4u);
  EXPECT_EQ(plan.y[1].integer, 1);
  EXPECT_EQ(plan.x[2].real, 0.001);
  EXPECT_EQ(plan.y[2].real, 2.0);
  EXPECT_EQ(plan.x[3].tag, PlanValue::Tag::kEmpty);
}

TEST(BinaryReaders, ReadBackWhatTheWritersWrite) {
  CellGrid grid;
  grid.create(1000);
  // The 16-bit extremes -32768 and 32767 and the byte extreme 255 check sign and range in both
  // directions.
  grid.at(0) = TrackCell{14, -32768, 32767, -1, 1, 255, 84, 11, 0, 255, 1};
  grid.at(grid.grid_last_index()) = TrackCell{6, 2416, 0, -2, 22, 0, 0, 0, 51, 100, 255};
  std::vector<TrackCell> cells;
  std::string err;
  ASSERT_TRUE(parse_cell_grid(cell_grid_bytes(grid), &cells, &err)) << err;
  EXPECT_EQ(cells, grid.cells());

  StationTable table{};
  // INT32_MIN and INT32_MAX in the area fields check that the full 32-bit range survives.
  table[1] = {2, -2147483647 - 1, 2147483647, 700, 1, "", -1, 2, 3, -4, 5, 6, 7, 1, 1, -5};
  // A 300-byte name with only high bytes checks both long names and non-ASCII bytes.
  table[80].name = std::string(300, '\xC8');  // a board text in code page 1252
  table[kTrainSlot].name = "KQ3390";
  StationTable back{};
  ASSERT_TRUE(parse_train_file(train_file_bytes(table), &back, &err)) << err;
  EXPECT_EQ(back, table);

  const std::vector<PlanValue> x = {PlanValue::of_integer(-3), PlanValue::of_real(-0.5), {}};
  // 1e300 needs a full double, so any narrowing on either side would change it.
  const std::vector<PlanValue> y = {PlanValue::of_integer(7), PlanValue::of_real(1e300), {}};
  PlanFile plan;
  ASSERT_TRUE(parse_line_plan(line_plan_bytes(x, y), &plan, &err)) << err;
  // The plan values are compared by tag, integer and real for each pair, and the lengths must
  // match too.
  const auto same = [](const std::vector<PlanValue>& a, const std::vector<PlanValue>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& p, const auto& q) {
      return p.tag == q.tag && p.integer == q.integer && p.real == q.real;
    });
  };
  EXPECT_TRUE(same(plan.x, x));
  EXPECT_TRUE(same(plan.y, y));
}

TEST(BinaryReaders, DamagedFilesAreRefusedNamingTheOffset) {
  StationTable table{};
  table[kTrainSlot].name = "KQ3390";
  // The last record starts at offset 86 × 34 = 2924; it is the only one with a name, whose 6 bytes
  // make 2958 + 6 = 2964.
  const std::string sim = test_support::table_bytes(table);  // 87 x 34 + 6 bytes
  Bytes plan_odd;
  // Three elements (integer, empty, integer) cannot split into equal x and y halves.
  plan_odd.u16(2).u16(0).u16(0).u16(2).u16(0);
  Bytes plan_cut;
  // Tag 5 at offset 4 needs 8 bytes of real, but only 4 follow.
  plan_cut.u16(2).u16(0).u16(5).u32(0);
  Bytes plan_tag;
  // Element 1 starts at offset 4, after the 4 bytes of element 0.
  plan_tag.u16(2).u16(0).u16(7).u16(0);
  Bytes plan_mismatch;
  // The halves are x = [integer, empty] and y = [integer, real]. Metre 1 of x is at offset 4; y
  // starts at 6, so its metre 1 is at 10.
  plan_mismatch.u16(2).u16(0).u16(0).u16(2).u16(0).u16(5).f64(1.0);
  struct Case {
    CompiledFormat format;
    std::string bytes;
    std::string message;
  };
  const Case cases[] = {
      // a cell grid with nothing in it
      {CompiledFormat::kCellGrid, "",
       "cell grid file is empty (offset 0): it holds at least one cell of 15 bytes"},
      // two cells and one stray byte
      {CompiledFormat::kCellGrid, std::string(31, '\0'),
       "cell grid file of 31 bytes is not a whole number of 15-byte cells: 1 bytes left over at "
       "offset 30"},
      // the last record's name cut short
      {CompiledFormat::kTrainFile, sim.substr(0, sim.size() - 20),
       "train file ends inside record 86 (offset 2924): 6 bytes of the name needed at offset "
       "2940, but the file ends at 2944 (a train file holds exactly 87 records)"},
      // only 86 records
      {CompiledFormat::kTrainFile, sim.substr(0, 86 * 34),
       "train file ends inside record 86 (offset 2924): 16 bytes of the fixed fields needed at "
       "offset 2924, but the file ends at 2924 (a train file holds exactly 87 records)"},
      // a byte after the last record
      {CompiledFormat::kTrainFile, sim + "x",
       "train file has 1 bytes after its 87th record, from offset 2964 (a train file holds "
       "exactly 87 records)"},
      {CompiledFormat::kLinePlan, plan_tag.s,
       "line plan file has the unknown tag 7 at offset 4 (element 1); the tags are 0 empty, 2 "
       "integer, 5 real"},
      {CompiledFormat::kLinePlan, plan_cut.s,
       "line plan file ends inside the real of element 1 at offset 4"},
      {CompiledFormat::kLinePlan, plan_odd.s,
       "line plan file holds an odd number of elements (3), so its x and y halves cannot match; "
       "the y half would start at offset 4"},
      {CompiledFormat::kLinePlan, plan_mismatch.s,
       "line plan halves disagree at metre 1: x has tag 0 at offset 4, y has tag 5 at offset 10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::string err;
    std::vector<TrackCell> cells;
    StationTable t{};
    PlanFile p;
    bool ok = true;
    // Only the parser for the case's format runs. ok starts true, so a case matching no format
    // fails the EXPECT_FALSE.
    if (c.format == CompiledFormat::kCellGrid) ok = parse_cell_grid(c.bytes, &cells, &err);
    if (c.format == CompiledFormat::kTrainFile) ok = parse_train_file(c.bytes, &t, &err);
    if (c.format == CompiledFormat::kLinePlan) ok = parse_line_plan(c.bytes, &p, &err);
    EXPECT_FALSE(ok);
    EXPECT_EQ(err, c.message);
  }
}

}  // namespace
}  // namespace scenario
