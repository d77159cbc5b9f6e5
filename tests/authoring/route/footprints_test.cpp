#include "authoring/route/footprints.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace scenario::authoring {
namespace {

// The words a tip and the format document give, from the rows as written:
// the cells are the writers' own (their tests pin the arithmetic).
TEST(FootprintsTest, RowsTellTheCellsTheyOccupy) {
  struct Case {
    const char* what;
    RowId kind;
    std::vector<std::string> items;
    int64_t cell;
    std::string text;
  };
  const Case cases[] = {
      {"slow-down with cells before its board",
       RowId::kSlowDown,
       {"67000", "60", "100", "0", "1", "0"},
       1341,
       "warning board in cell 1317 (65850 m), cells 1313 to 1316 (65650 m to 65850 m) before the "
       "board, start in cell 1341 (67050 m), end in cell 1343 (67150 m)"},
      {"slow-down too near the start for a board",
       RowId::kSlowDown,
       {"1000", "60", "25", "0", "1", "0"},
       21,
       "start in cell 21 (1050 m), end in cell 22 (1100 m)"},
      {"slow-down whose length is no number: its cell alone",
       RowId::kSlowDown,
       {"67000", "60", "1e2", "0", "1", "0"},
       1341,
       "cell 1341 (67050 m)"},
      {"signal",
       RowId::kSignal,
       {"30300"},
       607,
       "cell 607 (30350 m), approach codes in cells 605, 603, 601, 599"},
      {"speed board: its cell", RowId::kSpeedBoards, {"3000"}, 61, "cell 61 (3050 m)"},
      {"a row that placed nothing", RowId::kSignal, {"30300"}, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(footprint_text(row_footprint(c.kind, c.items, c.cell)), c.text);
  }
}

TEST(FootprintsTest, StationsTellTheirAreaStopAndApproachCells) {
  StationRecord first;
  first.station_kind = 2;
  first.area_start_m = -350;
  first.area_end_m = 350;
  EXPECT_EQ(footprint_text(station_footprint(first)),
            "area -350 to 350 m, stop in cell 6 (300 m), approach codes in cells 5, 4, 3, 2");
  // Two approach codes that share a cell name it once.
  StationRecord halves = first;
  halves.station_kind = 12;
  halves.area_end_m = 10025;
  EXPECT_EQ(footprint_text(station_footprint(halves)),
            "area -350 to 10025 m, stop in cell 200 (10000 m), approach codes in cells 198, 196");
  // A kind that leaves the grid alone has its area only.
  StationRecord point = first;
  point.station_kind = 28;
  EXPECT_EQ(footprint_text(station_footprint(point)), "area -350 to 350 m");
}

}  // namespace
}  // namespace scenario::authoring
