#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace scenario {

/// One slot of the station table. Field order is the order of the train file.
struct StationRecord {
  uint8_t station_kind = 0;
  int32_t area_start_m = 0;
  int32_t area_end_m = 0;
  int32_t position_m = 0;
  uint8_t flag_a = 0;
  std::string name;
  int16_t group_a1 = 0;
  int16_t group_a2 = 0;
  int16_t group_b1 = 0;
  int16_t group_b2 = 0;
  int16_t group_b3 = 0;
  uint8_t group_a3 = 0;
  uint8_t stop_value = 0;
  uint8_t end_extension = 0;
  uint8_t long_flag = 0;
  int32_t time_s = 0;

  bool operator==(const StationRecord&) const = default;
};

/// Seconds of the clock time h:m:s as the train reader reckons a station's
/// time: `step` sees every partial result (the reader refuses one outside
/// 32 bits; a caller that only compares times passes them on unchanged).
template <class Step>
constexpr auto clock_seconds(int64_t h, int64_t m, int64_t s, Step step) {
  return step(step(step(step(h * 60) + m) * int64_t{60}) + s);
}

constexpr int kStationSlots = 87;
/// Stations take slots 1 upward.
constexpr int kFirstStationSlot = 1;
/// Text boards take slots 80, 79, ... downward.
constexpr int kFirstBoardSlot = 80;
/// The three kilometric progressive triples.
constexpr int kProgressiveTreSlot = 81;
constexpr int kProgressiveDueSlot = 82;
constexpr int kProgressiveUnoSlot = 83;
/// Braked-weight percentage, route length, number of coaches.
constexpr int kTrainValuesSlot = 84;
/// Scenario name, background values, marker and first check code.
constexpr int kScenarioSlot = 85;
/// Train code, signal repetition, sand supply and clock.
constexpr int kTrainSlot = 86;

using StationTable = std::array<StationRecord, kStationSlots>;

/// Every number 0 and every name empty.
void clear_station_table(StationTable& table);

/// The fixed slots 81 to 86 by what they hold, so that no reader or tool has
/// to remember which field of which slot carries a value. `Table` is
/// StationTable or const StationTable.
template <class Table>
struct FixedSlots {
  Table& table;

  /// The three kilometric progressives: k = 0, 1, 2 for slots 81, 82, 83
  /// (start in area_start_m, end in area_end_m, adjustment in position_m).
  auto& progressive(int k) const { return table[static_cast<size_t>(kProgressiveTreSlot + k)]; }

  auto& braked_weight_percent() const { return table[kTrainValuesSlot].area_start_m; }
  auto& route_length_m() const { return table[kTrainValuesSlot].area_end_m; }
  auto& coaches() const { return table[kTrainValuesSlot].position_m; }

  auto& scenario_name() const { return table[kScenarioSlot].name; }
  auto& background_1() const { return table[kScenarioSlot].area_start_m; }
  auto& background_2() const { return table[kScenarioSlot].position_m; }
  auto& background_3() const { return table[kScenarioSlot].area_end_m; }
  auto& scenario_marker() const { return table[kScenarioSlot].group_a1; }
  auto& scenario_check_code() const { return table[kScenarioSlot].time_s; }

  auto& train_code() const { return table[kTrainSlot].name; }
  auto& repetition_start_m() const { return table[kTrainSlot].area_start_m; }
  auto& repetition_end_m() const { return table[kTrainSlot].area_end_m; }
  /// 4 or 9 codes, or 0 when there is no repetition.
  auto& repetition_codes() const { return table[kTrainSlot].position_m; }
  auto& sand() const { return table[kTrainSlot].group_a1; }
  auto& clock_hours() const { return table[kTrainSlot].group_b1; }
  auto& clock_minutes() const { return table[kTrainSlot].group_b2; }
  auto& clock_seconds() const { return table[kTrainSlot].group_b3; }
};

inline FixedSlots<StationTable> fixed_slots(StationTable& t) { return {t}; }
inline FixedSlots<const StationTable> fixed_slots(const StationTable& t) { return {t}; }

}  // namespace scenario

// How a station row lays out its area and marks its cells: the train
// reader lays stations out with these, and the author tools show and judge
// them with the same.
namespace scenario {

/// Kinds 5 and 6: the area ends a fixed distance past the position and
/// reaches the station's length before it; no approach cells.
inline constexpr uint8_t kShortEndKindLow = 5;
inline constexpr uint8_t kShortEndKindHigh = 6;
/// Kinds 7 and 8: the area reaches the station's length on both sides.
inline constexpr uint8_t kBothWaysKindLow = 7;
inline constexpr uint8_t kBothWaysKindHigh = 8;
/// Kinds from here on get an area and the gap test but leave the grid alone.
inline constexpr uint8_t kFirstKindWithoutCells = 25;
/// Below this length a station is never long.
inline constexpr int32_t kLongStationM = 600;

constexpr bool short_end_kind(uint8_t kind) {
  return kind == kShortEndKindLow || kind == kShortEndKindHigh;
}
constexpr bool both_ways_kind(uint8_t kind) {
  return kind == kBothWaysKindLow || kind == kBothWaysKindHigh;
}

/// Whether the builder keeps a station's long_flag as read: not below 600 m,
/// and never for the first station.
constexpr bool keeps_long_flag(int32_t length_m, bool first_station) {
  return !first_station && length_m >= kLongStationM;
}

/// Whether the builder keeps a station's end_extension as read: not for the
/// kinds whose area has a fixed end (5 to 8), and never for the first
/// station (whose area has used it all the same).
constexpr bool keeps_end_extension(uint8_t kind, bool first_station) {
  return !first_station && !short_end_kind(kind) && !both_ways_kind(kind);
}

/// The cells a station marks, from its laid-out area.
struct StationCells {
  /// None when the area ends at 100 m or less: the stop would fall into
  /// cell 0 or 1, which the builder refuses.
  std::optional<int32_t> stop;
  /// The cells that get the approach codes 81, 82, ... in that order,
  /// nearest the stop first; above cell 1 only, none for kinds 5 and 6.
  std::vector<int32_t> approach;
};
/// Only for a kind below kFirstKindWithoutCells: the others mark nothing.
StationCells station_cells(const StationRecord& r);

}  // namespace scenario
