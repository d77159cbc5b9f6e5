#include "model/station_table.h"

#include "model/cell_geometry.h"
#include "model/rounding.h"

namespace scenario {

void clear_station_table(StationTable& table) {
  for (StationRecord& record : table) record = StationRecord{};
}

namespace {

/// Cells 81 .. 84 below the stop, at most.
constexpr int kStationApproachCells = 4;
/// The stop and the approach cells must lie above this cell.
constexpr double kLowestStopCell = 1;

}  // namespace

StationCells station_cells(const StationRecord& r) {
  StationCells out;
  const double marker = cells_of(r.area_end_m) - 1;
  if (!short_end_kind(r.station_kind)) {
    for (int k = 1; k <= kStationApproachCells; ++k) {
      // As the reader has always reckoned it: not marker - k, whose
      // rounding may differ far below zero.
      const double x = cells_of(r.area_end_m) - k - 1;
      if (x > kLowestStopCell) out.approach.push_back(round_long(x));
    }
  }
  if (marker > kLowestStopCell) out.stop = round_long(marker);
  return out;
}

}  // namespace scenario
