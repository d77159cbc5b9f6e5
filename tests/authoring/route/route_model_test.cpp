#include "authoring/route/route_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

namespace scenario::authoring {
namespace {

// The cells of a grid for a route of `route_m` metres, as the line reader
// makes it: its margin beyond the route, a cell per 50 m up to and with
// the last metre.
std::vector<TrackCell> grid_for(int64_t route_m) {
  return std::vector<TrackCell>(static_cast<size_t>((route_m + CellGrid::kMarginM) / 50 + 1));
}

StationRecord station_at(int64_t position_m, std::string name) {
  StationRecord r;
  r.station_kind = 1;
  r.position_m = static_cast<int32_t>(position_m);
  r.area_start_m = static_cast<int32_t>(position_m - 100);
  r.area_end_m = static_cast<int32_t>(position_m + 100);
  r.name = std::move(name);
  return r;
}

TEST(RouteModel, SlowDownsRunToTheNextEndCell) {
  const struct {
    const char* cells;  // S a start cell, E an end cell
    std::vector<std::pair<int64_t, int64_t>> spans;
  } cases[] = {
      {"..S..E..", {{2, 5}}},
      // No end after it: the start cell alone.
      {"..S.....", {{2, 2}}},
      // Two starts before one end both end there.
      {"S.S..E", {{0, 5}, {2, 5}}},
      // An end before any start, and a second end, start nothing.
      {"E.S.E.E", {{2, 4}}},
      {"", {}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.cells);
    std::vector<TrackCell> cells(std::string(k.cells).size());
    for (size_t i = 0; i < cells.size(); ++i) {
      if (k.cells[i] == 'S') cells[i].kind = kSlowDownStart;
      if (k.cells[i] == 'E') cells[i].kind = kSlowDownEnd;
      cells[i].value1 = static_cast<int16_t>(10 * (i + 1));
    }
    const RouteModel m = route_model(cells, StationTable{});
    ASSERT_EQ(m.slow_downs.size(), k.spans.size());
    for (size_t i = 0; i < k.spans.size(); ++i) {
      EXPECT_EQ(m.slow_downs[i].start_cell, k.spans[i].first);
      EXPECT_EQ(m.slow_downs[i].end_cell, k.spans[i].second);
      // The start cell's speed.
      EXPECT_EQ(m.slow_downs[i].speed_kmh, 10 * (k.spans[i].first + 1));
    }
  }
}

TEST(RouteModel, AxisFollowsTheRouteLengthTheGridHolds) {
  constexpr int64_t kNone = -1;
  const struct {
    const char* what;
    int64_t grid_route_m;  // kNone: no grid
    int32_t recorded_m;    // slot 84
    int64_t station_m;     // kNone: no station
    int64_t route_m, axis_end_m;
  } cases[] = {
      {"the recorded length", 20000, 19975, kNone, 19975, 19975},
      {"none recorded: the grid's less its margin", 20000, 0, kNone, 20000, 20000},
      {"a negative one", 20000, -5, kNone, 20000, 20000},
      {"up to the last cell", 20000, 27000, kNone, 27000, 27000},
      {"beyond the last cell", 20000, 27050, kNone, 20000, 20000},
      {"a refused length on the longest route's grid", CellGrid::kMaxRouteLengthM, 1000050, kNone,
       CellGrid::kMaxRouteLengthM, CellGrid::kMaxRouteLengthM},
      {"a short route on a 1000 m axis", 400, 400, kNone, 400, 1000},
      {"a station beyond the route, within the grid", 20000, 20000, 24000, 20000, 24000},
      {"a station beyond the grid", 20000, 20000, 30000, 20000, 20000},
      {"no grid", kNone, 20000, 500, 0, 1000},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    const std::vector<TrackCell> cells =
        k.grid_route_m == kNone ? std::vector<TrackCell>() : grid_for(k.grid_route_m);
    StationTable table{};
    table[kTrainValuesSlot].area_end_m = k.recorded_m;
    if (k.station_m != kNone) table[5] = station_at(k.station_m, "FAR");
    const RouteModel m = route_model(cells, table);
    EXPECT_EQ(m.route_m, k.route_m);
    EXPECT_EQ(m.axis_end_m, k.axis_end_m);
  }
}

// A profile's runs as (first, last, value).
std::vector<std::tuple<int64_t, int64_t, int>> runs(const std::vector<Run>& rs) {
  std::vector<std::tuple<int64_t, int64_t, int>> out;
  for (const Run& r : rs) out.emplace_back(r.first, r.last, r.value);
  return out;
}

TEST(RouteModel, StationsAndProfilesUpToTheAxis) {
  std::vector<TrackCell> cells = grid_for(20000);  // cells 0 .. 540, axis at cell 400
  for (size_t i = 0; i < cells.size(); ++i) {
    cells[i].speed_code = i < 100 ? 10 : i < 450 ? 20 : 30;
    cells[i].gradient_code = 100;
  }
  StationTable table{};
  table[kTrainValuesSlot].area_end_m = 20000;
  table[3] = station_at(9000, "B");
  table[3].time_s = 8 * 3600 + 5 * 60;
  table[1] = station_at(1000, "A");
  table[2].name = "BOARD TEXT";  // a name alone: a text board's, no station
  const RouteModel m = route_model(cells, table);

  ASSERT_EQ(m.stations.size(), 2u);
  EXPECT_EQ(m.stations[0].slot, 1);
  EXPECT_EQ(m.stations[0].name, "A");
  EXPECT_EQ(m.stations[0].time, "");
  EXPECT_EQ(m.stations[1].slot, 3);
  EXPECT_EQ(m.stations[1].position_m, 9000);
  EXPECT_EQ(m.stations[1].area_start_m, 8900);
  EXPECT_EQ(m.stations[1].area_end_m, 9100);
  EXPECT_EQ(m.stations[1].time, "08:05");

  // The run across the axis stops at its cell; the one after it is gone.
  using Runs = std::vector<std::tuple<int64_t, int64_t, int>>;
  EXPECT_EQ(runs(m.profiles.speed), (Runs{{0, 99, 50}, {100, 400, 100}}));
  EXPECT_EQ(runs(m.profiles.gradient), (Runs{{0, 400, 0}}));
  EXPECT_EQ(runs(m.profiles.montagna), (Runs{{0, 400, 0}}));
}

TEST(RouteModel, PlanFilePointsAreTheDrawableRowsUpToTheLastMetre) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  PlanValues full;
  full.x = {PlanValue::of_integer(0), PlanValue::of_integer(0), PlanValue{},
            PlanValue::of_real(2.5),  PlanValue::of_real(nan),  PlanValue::of_real(4)};
  full.y = {PlanValue::of_integer(0), PlanValue::of_integer(1), PlanValue{},
            PlanValue::of_real(3.5),  PlanValue::of_real(1),    PlanValue::of_real(5)};
  const struct {
    const char* what;
    int64_t last_m;
    size_t y_rows;
    std::vector<int64_t> metres;
  } cases[] = {
      {"empty and non-finite rows left out", 100, 6, {0, 1, 3, 5}},
      {"up to the last metre", 3, 6, {0, 1, 3}},
      {"none before the start", -1, 6, {}},
      // A y half shorter than the x half is never read past.
      {"y shorter than x", 100, 4, {0, 1, 3}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    PlanValues plan = full;
    plan.y.resize(k.y_rows);
    std::vector<int64_t> metres;
    plan_points(plan, k.last_m, [&](int64_t m, double x, double y) {
      metres.push_back(m);
      EXPECT_EQ(x, plan.x[static_cast<size_t>(m)].as_real());
      EXPECT_EQ(y, plan.y[static_cast<size_t>(m)].as_real());
    });
    EXPECT_EQ(metres, k.metres);
  }
}

}  // namespace
}  // namespace scenario::authoring
