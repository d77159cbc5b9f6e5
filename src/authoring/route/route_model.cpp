/*
 * Works out, once, what every route picture draws: the route length, the axis end, the slots used
 * as stations, the slow-down spans and four profiles' runs, all from the cell grid and the station
 * table. route_model must compute route_m first, because the axis end is built from it and from
 * the stations, and every profile is then cut at the axis end's cell. The helpers share no state;
 * each reads only its arguments.
 */
#include "authoring/route/route_model.h"

#include "authoring/text/clock_text.h"
#include "model/cell_geometry.h"

namespace scenario::authoring {

namespace {

int64_t route_length_m(const std::vector<TrackCell>& cells, const StationTable& stations) {
  // This guard must come first: with no cells, size() - 1 is -1, and there is no last cell to
  // measure against.
  if (cells.empty()) return 0;
  const int64_t last_cell_m = cell_start_m(static_cast<int64_t>(cells.size()) - 1);
  // Slot 84 holds the length as read, also one the line reader refused
  // after an earlier length had made the grid: beyond the longest route, or
  // beyond the grid, it is not this grid's route.
  const int64_t recorded = stations[kTrainValuesSlot].area_end_m;
  // The recorded length is taken only when it is positive and fits both the grid's last cell start
  // and the longest route a grid allows.
  if (recorded > 0 && recorded <= last_cell_m && recorded <= CellGrid::kMaxRouteLengthM) {
    return recorded;
  }
  // Fallback: the last cell's start less the margin, clamped at 0, so a grid shorter than its
  // margin gives 0 rather than a negative length.
  return std::max<int64_t>(last_cell_m - CellGrid::kMarginM, 0);
}

std::vector<RouteStation> stations_of(const StationTable& table) {
  std::vector<RouteStation> out;
  // Only slots from kFirstStationSlot up to, not including, kProgressiveTreSlot are scanned, so
  // the output keeps slot order.
  for (int s = kFirstStationSlot; s < kProgressiveTreSlot; ++s) {
    const StationRecord& r = table[static_cast<size_t>(s)];
    if (!slot_in_use(r) || slot_role(s, r) != "station") continue;
    out.push_back({s, r.name, r.station_kind, r.position_m, r.area_start_m, r.area_end_m,
                   station_time_label(r.time_s), passes_without_stop(s, r)});
  }
  return out;
}

std::vector<SlowDownSpan> slow_downs_of(const std::vector<TrackCell>& cells) {
  std::vector<SlowDownSpan> out;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (cells[i].kind != kSlowDownStart) continue;
    // end starts at i, so a start cell with no later end cell gives a span of one cell.
    size_t end = i;
    for (size_t j = i + 1; j < cells.size(); ++j) {
      if (cells[j].kind == kSlowDownEnd) {
        end = j;
        break;
      }
    }
    // Each start cell gives one span. Two starts before a single end both end at that end cell.
    out.push_back({static_cast<int64_t>(i), static_cast<int64_t>(end), cells[i].value1});
  }
  return out;
}

std::vector<Run> runs_up_to(const std::vector<TrackCell>& cells, int64_t last_cell,
                            const std::function<int(const TrackCell&)>& value) {
  std::vector<Run> runs = runs_of(cells, value);
  while (!runs.empty() && runs.back().first > last_cell) runs.pop_back();
  if (!runs.empty()) runs.back().last = std::min(runs.back().last, last_cell);
  return runs;
}

}  // namespace

RouteModel route_model(const std::vector<TrackCell>& cells, const StationTable& stations) {
  RouteModel model;
  model.route_m = route_length_m(cells, stations);
  model.stations = stations_of(stations);
  // A station the route ends short of still lies on the axis, when the grid
  // reaches it.
  const int64_t last_cell_m = cell_start_m(static_cast<int64_t>(cells.size()) - 1);
  // Example: route_m 800 and a station at 1500 m inside the grid give an axis of 1500; a route of
  // 600 with no station beyond it gives 1000.
  int64_t axis = std::max<int64_t>(model.route_m, 1000);
  for (const RouteStation& s : model.stations) {
    if (s.position_m <= last_cell_m) axis = std::max(axis, s.position_m);
  }
  model.axis_end_m = axis;
  model.slow_downs = slow_downs_of(cells);
  // Integer division turns the axis end into the index of the cell it falls in, the last cell any
  // profile run may reach.
  const int64_t last_cell = axis / kCellLengthM;
  model.profiles.gradient = runs_up_to(cells, last_cell, gradient);
  model.profiles.speed = runs_up_to(cells, last_cell, speed_kmh);
  model.profiles.adhesion = runs_up_to(cells, last_cell, adhesion);
  model.profiles.montagna =
      runs_up_to(cells, last_cell, [](const TrackCell& t) { return int{t.montagna_type}; });
  return model;
}

}  // namespace scenario::authoring
