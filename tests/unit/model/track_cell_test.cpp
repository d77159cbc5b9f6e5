/*
 * Tests the cell model. It covers the registry of cell kinds and their names, and the field table
 * that reads each TrackCell member by name. It also covers CellGrid sizing, bounds and its
 * free-cell rule, and the cell memo_segnale picks for a signal. Each grid test calls create before
 * using cells, because at and is_free depend on an existing grid.
 */
#include "model/track_cell.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string_view>

#include "model/build_state.h"
#include "model/cell_writers.h"

namespace scenario {
namespace {

// Every kind a writer sets has one entry, in code order, under a key of its
// own; other codes have no name.
TEST(CellKinds, OneEntryPerKindInCodeOrder) {
  const CellKind kinds[] = {kEmpty,           kSignal,         kSlowDownEnd,       kSlowDownStart,
                            kSlowDownWarning, kBeforeWarning,  kSpeedBoard,        kStationStop,
                            kMontagnaMarker,  kPointWithSpeed, kPointWithoutSpeed, kTextBoard};
  // ASSERT rather than EXPECT, so the indexed loop below never reads past the end of the registry.
  ASSERT_EQ(cell_kinds().size(), std::size(kinds));
  std::set<std::string_view> keys;
  for (size_t i = 0; i < std::size(kinds); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cell_kinds()[i].code, kinds[i]);
    EXPECT_TRUE(keys.insert(cell_kinds()[i].key).second) << cell_kinds()[i].key;
    // The lookup by code must give the same name as the registry row at that index.
    EXPECT_EQ(cell_kind_name(kinds[i]), cell_kinds()[i].name);
  }
  // The point that carries no speed is the one of kind 13.
  EXPECT_EQ(cell_kind_name(kPointWithSpeed), "abbattimento point");
  EXPECT_EQ(cell_kind_name(kPointWithoutSpeed), "abbattimento point without speed");
  // Codes with no registry row, 255 among them, give the empty name rather than throwing.
  for (const int unused : {7, 8, 9, 15, 255}) EXPECT_EQ(cell_kind_name(unused), "") << unused;
}

// The fields by name, each reading its own member, in the file's order.
TEST(CellFields, NameAndReadEachMemberInFileOrder) {
  // Each member is set to its 1-based position, except value4, which is -5 so that a signed field
  // read is seen.
  const TrackCell c{1, 2, 3, 4, -5, 6, 7, 8, 9, 10, 11};
  const std::string_view names[] = {"kind",       "value1",        "value2",        "value3",
                                    "value4",     "signal_time",   "approach_code", "montagna_type",
                                    "speed_code", "gradient_code", "adhesion_code"};
  ASSERT_EQ(cell_fields().size(), std::size(names));
  for (size_t i = 0; i < std::size(names); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(cell_fields()[i].name, names[i]);
    // Field i reads member i, so it gives i + 1, or -5 for index 4 (value4).
    EXPECT_EQ(cell_fields()[i].value(c), i == 4 ? -5 : static_cast<int>(i) + 1);
  }
}

TEST(CellGrid, CreationAddsTheMarginAndRoundsTheLastIndexToEven) {
  struct Row {
    int32_t route_m;
    int32_t length_m;
    int32_t last;
  };
  // The length is the route plus a 7000 m margin, and the last index is length / 50 rounded half
  // to even; for example 157000 / 50 = 3140.
  const Row rows[] = {
      {150000, 157000, 3140},    {0, 7000, 140},
      {25, 7025, 140},  // 140.5 rounds down to the even 140
      {75, 7075, 142},  // 141.5 rounds up to the even 142
      {1000000, 1007000, 20140},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.route_m);
    CellGrid grid;
    grid.create(r.route_m);
    EXPECT_EQ(grid.grid_length_m(), r.length_m);
    EXPECT_EQ(grid.grid_last_index(), r.last);
    // Indices run 0 to last inclusive, so there is one more cell than the last index.
    ASSERT_EQ(grid.cells().size(), static_cast<size_t>(r.last) + 1);
    for (const TrackCell& c : grid.cells()) ASSERT_EQ(c, TrackCell{});
  }
}

TEST(CellGrid, RefusesLengthsTheReaderShouldHaveStopped) {
  CellGrid grid;
  EXPECT_THROW(grid.create(-1), std::invalid_argument);
  // 1000000 is accepted in the rows above, so 1000001 is the first length refused at the top and
  // -1 the first at the bottom.
  EXPECT_THROW(grid.create(1000001), std::invalid_argument);
  // A refused create leaves no grid behind.
  EXPECT_FALSE(grid.exists());
}

TEST(CellGrid, CreatingAgainClearsEveryCell) {
  CellGrid grid;
  grid.create(150000);
  // The last cell is marked so that the second create has something it must clear.
  grid.at(3140).kind = kSignal;
  grid.create(1000);
  // 1000 + 7000 = 8000 m, and 8000 / 50 = 160.
  EXPECT_EQ(grid.grid_last_index(), 160);
  for (const TrackCell& c : grid.cells()) ASSERT_EQ(c, TrackCell{});
}

TEST(CellGrid, AccessOutsideZeroToLastIndexThrows) {
  CellGrid grid;
  // Before create, every index is out of range, even 0.
  EXPECT_THROW(grid.at(0), std::out_of_range);  // no grid yet
  grid.create(150000);
  EXPECT_NO_THROW(grid.at(0));
  EXPECT_NO_THROW(grid.at(3140));
  EXPECT_THROW(grid.at(3141), std::out_of_range);
  EXPECT_THROW(grid.at(-1), std::out_of_range);
}

TEST(CellGrid, OnlyEmptyAndMontagnaMarkerCellsAreFree) {
  CellGrid grid;
  grid.create(150000);
  const uint8_t kinds[] = {kEmpty,           kSignal,         kSlowDownEnd,       kSlowDownStart,
                           kSlowDownWarning, kBeforeWarning,  kSpeedBoard,        kStationStop,
                           kMontagnaMarker,  kPointWithSpeed, kPointWithoutSpeed, kTextBoard};
  for (uint8_t kind : kinds) {
    SCOPED_TRACE(static_cast<int>(kind));
    grid.at(100).kind = kind;
    // Only these two kinds count as free; every other kind makes the cell taken.
    EXPECT_EQ(grid.is_free(100), kind == kEmpty || kind == kMontagnaMarker);
  }
  EXPECT_FALSE(grid.is_free(-1));
  EXPECT_FALSE(grid.is_free(3141));
  // Out-of-range indices are not free, and the last valid index behaves like any other cell.
  EXPECT_TRUE(grid.is_free(3140));
}

// A point object goes to round(p/50 + 1): positions of the form 50k + 25
// land on exact halves and go to the even neighbour.
TEST(CellGrid, PointObjectsTakeTheCellOfTheirRoundedPosition) {
  struct Row {
    int32_t position;
    int32_t cell;
  };
  // Traced: 2850 gives 57 + 1 = 58 exactly; 2875 gives 58.5 and rounds to the even 58; 2925 gives
  // 59.5 and rounds to 60; 2874 gives 58.48 and rounds to 58; 2876 gives 58.52 and rounds to 59.
  const Row rows[] = {{2850, 58}, {2875, 58}, {2925, 60}, {2900, 59}, {2874, 58}, {2876, 59}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.position);
    BuildState st;
    st.grid.create(150000);
    // Values for which memo_segnale returns 0, so only the chosen cell is under test.
    int32_t sx = 1, s1 = 4, s2 = 1, s3 = 0, rapp = 0, dx = 0, d1 = 0, d2 = 0, d3 = 0, tempo = 0;
    ASSERT_EQ(memo_segnale(st, r.position, sx, s1, s2, s3, rapp, dx, d1, d2, d3, tempo), 0);
    EXPECT_EQ(st.grid.at(r.cell).kind, kSignal);
    // The neighbours stay empty, so the signal takes exactly one cell.
    EXPECT_EQ(st.grid.at(r.cell - 1).kind, kEmpty);
    EXPECT_EQ(st.grid.at(r.cell + 1).kind, kEmpty);
  }
}

}  // namespace
}  // namespace scenario
