/*
 * Holds the fixed tables that name each cell kind and each cell field for the tools and the
 * preview page, along with the checked storage of the cell grid. cell_kinds and cell_fields hand
 * out the static tables as spans, and cell_kind_name searches the kind table. CellGrid::create
 * must run before any at call. Until then, or after clear, the grid has no cells and every index
 * is refused.
 */
#include "model/track_cell.h"

#include <stdexcept>
#include <string>

#include "model/cell_geometry.h"

namespace scenario {

namespace {

// Twelve entries, one per CellKind enumerator in code order; codes 7, 8 and 9 have none.
constexpr CellKindInfo kCellKinds[] = {
    {kEmpty, "empty", "empty"},
    {kSignal, "signal", "signal"},
    {kSlowDownEnd, "slow_down_end", "slow-down end"},
    {kSlowDownStart, "slow_down_start", "slow-down start"},
    {kSlowDownWarning, "slow_down_warning", "slow-down warning board"},
    {kBeforeWarning, "before_warning", "before warning board"},
    {kSpeedBoard, "speed_board", "speed indicator board"},
    {kStationStop, "station_stop", "station stop"},
    {kMontagnaMarker, "montagna_marker", "montagna marker"},
    {kPointWithSpeed, "point_with_speed", "abbattimento point"},
    {kPointWithoutSpeed, "point_without_speed", "abbattimento point without speed"},
    {kTextBoard, "text_board", "text board"},
};

// Captureless lambdas convert to the plain function pointers CellField holds, so the table can be
// constexpr. int{...} widens each byte or 16-bit field without narrowing.
constexpr CellField kCellFields[] = {
    {"kind", [](const TrackCell& c) { return int{c.kind}; }},
    {"value1", [](const TrackCell& c) { return int{c.value1}; }},
    {"value2", [](const TrackCell& c) { return int{c.value2}; }},
    {"value3", [](const TrackCell& c) { return int{c.value3}; }},
    {"value4", [](const TrackCell& c) { return int{c.value4}; }},
    {"signal_time", [](const TrackCell& c) { return int{c.signal_time}; }},
    {"approach_code", [](const TrackCell& c) { return int{c.approach_code}; }},
    {"montagna_type", [](const TrackCell& c) { return int{c.montagna_type}; }},
    {"speed_code", [](const TrackCell& c) { return int{c.speed_code}; }},
    {"gradient_code", [](const TrackCell& c) { return int{c.gradient_code}; }},
    {"adhesion_code", [](const TrackCell& c) { return int{c.adhesion_code}; }},
};

}  // namespace

std::span<const CellKindInfo> cell_kinds() { return kCellKinds; }

// A linear search of the twelve kinds: cell_kind_name(6) gives "speed indicator board", while an
// unused code such as 8 falls through to the empty view.
std::string_view cell_kind_name(uint8_t kind) {
  for (const CellKindInfo& k : kCellKinds) {
    if (k.code == kind) return k.name;
  }
  return "";
}

std::span<const CellField> cell_fields() { return kCellFields; }

void CellGrid::create(int32_t route_length_m) {
  // The range is checked before any member changes, so a refused length leaves the previous grid
  // as it was.
  if (route_length_m < 0 || route_length_m > kMaxRouteLengthM) {
    throw std::invalid_argument("route length " + std::to_string(route_length_m));
  }
  grid_length_m_ = route_length_m + kMarginM;
  grid_last_index_ = cell_below(grid_length_m_);
  // Within the room an earlier grid left, assign writes only the cells of
  // this one.
  cells_.assign(static_cast<size_t>(grid_last_index_) + 1, TrackCell{});
}

void CellGrid::clear() {
  cells_.clear();
  grid_length_m_ = 0;
  grid_last_index_ = 0;
}

TrackCell& CellGrid::at(int64_t index) {
  if (!contains(index)) throw std::out_of_range("cell index " + std::to_string(index));
  return cells_[static_cast<size_t>(index)];
}

const TrackCell& CellGrid::at(int64_t index) const {
  if (!contains(index)) throw std::out_of_range("cell index " + std::to_string(index));
  return cells_[static_cast<size_t>(index)];
}

}  // namespace scenario
