#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/station_table.h"
#include "model/track_cell.h"
#include "output/binary_readers.h"

namespace scenario::authoring {

// What the values of the compiled files mean: the profiles a cell carries,
// the names of kinds and slots.

/// A stretch of cells first .. last over which a profile keeps one value.
struct Run {
  int64_t first = 0;
  int64_t last = 0;
  int value = 0;
};

/// Runs of equal `value(cell)` over the whole grid, in index order.
std::vector<Run> runs_of(const std::vector<TrackCell>& cells,
                         const std::function<int(const TrackCell&)>& value);

int speed_kmh(const TrackCell& c);
int gradient(const TrackCell& c);
int adhesion(const TrackCell& c);

/// The kind code in words; "unknown kind N" for codes the build never writes.
std::string kind_name(uint8_t kind);

/// True when a cell carries anything besides its profile and montagna
/// values: a kind, a value, a signal time or an approach code.
bool cell_in_use(const TrackCell& c);

/// True when any field of the slot is not 0 or its name is not empty.
bool slot_in_use(const StationRecord& r);

/// A station the train passes without stopping: the texts mark it with the
/// time 0:00:00 (the first station, where the train starts, excepted).
bool passes_without_stop(int slot, const StationRecord& r);

/// What a slot holds: the role of a fixed slot (81 .. 86); in 1 .. 80 a
/// "station", or a "board text" when the slot holds nothing but a name;
/// "" for slot 0.
std::string slot_role(int slot, const StationRecord& r);

/// What one of a speed board's value1 .. value3 shows: it holds
/// left_kmh * 20 + right_kmh / 5, the right speed in steps of 5 below 100,
/// so that both come back whole.
struct BoardSpeeds {
  int left_kmh = 0;
  int right_kmh = 0;
};
BoardSpeeds board_speeds(int16_t value);

/// A value under the name `inspect` prints it by: a number or a text (UTF-8).
using Value = std::variant<int64_t, std::string>;
struct NamedValue {
  std::string_view name;
  Value value;
};

/// A cell's values under the names of the row that placed them, and the
/// fields no name explains (a damaged or foreign file), by their field
/// names. `cells` is the whole grid: an approach code names the signal or
/// stop it leads to.
struct CellView {
  std::vector<NamedValue> values;
  std::vector<NamedValue> unnamed;
};
CellView view_cell(const std::vector<TrackCell>& cells, size_t i);

/// A slot's role and values under their names, and the fields its role does
/// not explain.
struct SlotView {
  std::string role;
  std::vector<NamedValue> values;
  std::vector<NamedValue> unnamed;
};
SlotView view_slot(int slot, const StationTable& table);

/// What a line plan holds: its points, their extent and the heading of its
/// last step.
struct PlanSummary {
  size_t rows = 0;
  size_t points = 0;
  size_t integers = 0;
  std::optional<size_t> first, last;
  double min_x = std::numeric_limits<double>::infinity(), max_x = -min_x;
  double min_y = min_x, max_y = -min_x;
  /// Heading of the last step, clockwise from +y, so that a right-hand curve
  /// turns it positive.
  std::optional<double> heading_deg, last_step_m;
};
PlanSummary summarize(const PlanFile& plan);

}  // namespace scenario::authoring
