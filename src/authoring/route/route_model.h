#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "authoring/route/cell_values.h"
#include "model/line_plan.h"
#include "model/station_table.h"
#include "model/track_cell.h"

namespace scenario::authoring {

// What every picture of a route shows, worked out once from the cells and
// the station table, whether they come from a compile's model or were read
// back from its files: the pictures differ in how they draw it, never in
// what they draw.

/// A station slot (1 .. 80) in use as a station.
struct RouteStation {
  int slot = 0;
  /// As the table holds it: code page 1252.
  std::string name;
  int station_kind = 0;
  int64_t position_m = 0;
  int64_t area_start_m = 0;
  int64_t area_end_m = 0;
  /// The station's clock time, "" when it has none.
  std::string time;
  /// The train passes it without stopping.
  bool passed = false;
};

/// A slow-down from its start cell to the next end cell after it, or to its
/// start cell itself when no end cell follows.
struct SlowDownSpan {
  int64_t start_cell = 0;
  int64_t end_cell = 0;
  int speed_kmh = 0;
};

/// The profiles' runs, up to the cell at the axis' end: the last run stops
/// there, and none starts beyond it.
struct RouteProfiles {
  std::vector<Run> gradient, speed, adhesion, montagna;
};

struct RouteModel {
  /// The route length the station table records (slot 84) while the grid
  /// could hold it, else the grid's length less its margin; 0 without a grid.
  int64_t route_m = 0;
  /// Where the axis of every profile ends: the route, or the farthest
  /// station within the grid beyond it, and at least 1000 m.
  int64_t axis_end_m = 1000;
  /// In slot order.
  std::vector<RouteStation> stations;
  /// In route order.
  std::vector<SlowDownSpan> slow_downs;
  RouteProfiles profiles;
};

RouteModel route_model(const std::vector<TrackCell>& cells, const StationTable& stations);

/// The points of a plan file up to metre `last_m` that a picture can draw:
/// rows with a value, finite x and y, in route order: visit(metre, x, y).
/// Rows beyond either half are never read.
template <class Visit>
void plan_points(const PlanValues& plan, int64_t last_m, Visit&& visit) {
  const size_t rows = std::min(
      {plan.x.size(), plan.y.size(), static_cast<size_t>(std::max<int64_t>(last_m, -1) + 1)});
  for (size_t m = 0; m < rows; ++m) {
    if (plan.x[m].tag == PlanValue::Tag::kEmpty) continue;
    const double x = plan.x[m].as_real(), y = plan.y[m].as_real();
    if (!std::isfinite(x) || !std::isfinite(y)) continue;
    visit(static_cast<int64_t>(m), x, y);
  }
}

/// The same points of a compile's own plan, made as the file's writer makes
/// them: the file of a 1000 km route is 20 MB, of which a picture keeps a
/// small part, so that no copy of it is held.
template <class Visit>
void plan_points(const LinePlan& plan, int64_t last_m, Visit&& visit) {
  if (!plan.seeded()) return;  // the file then holds empty rows alone
  const int64_t end = std::min(static_cast<int64_t>(plan.rows()), std::max<int64_t>(last_m, 0) + 1);
  for (int m = 0; m < 2 && m < end; ++m) {
    visit(int64_t{m}, static_cast<double>(LinePlan::kSeedX[m]),
          static_cast<double>(LinePlan::kSeedY[m]));
  }
  plan.make_points([&](int32_t m, double x, double y) {
    if (m < end && std::isfinite(x) && std::isfinite(y)) visit(int64_t{m}, x, y);
  });
}

}  // namespace scenario::authoring
