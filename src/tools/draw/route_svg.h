#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "model/cell_geometry.h"
#include "model/station_table.h"
#include "model/track_cell.h"
#include "output/binary_readers.h"

namespace scenario::tools {

/// Everything one picture shows, as read back from the compiled files.
struct RouteFiles {
  std::string title;
  std::vector<TrackCell> cells;
  StationTable stations{};
  /// Absent when the scenario was compiled without a line plan.
  std::optional<PlanFile> plan;
};

/// Plans never draw more points than this, whatever the route length.
constexpr size_t kMaxPlanPoints = 3000;

/// One SVG document: the plan view with kilometre ticks and station names,
/// and below it, on one kilometre axis, the gradient, speed (with
/// slow-downs) and adhesion profiles and rows of marks for signals, speed
/// boards, text boards, stations with their times and abbattimento points.
/// Labels and ticks are thinned so that they never pile up.
std::string route_svg(const RouteFiles& route);

}  // namespace scenario::tools
