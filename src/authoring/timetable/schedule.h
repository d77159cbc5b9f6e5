#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "authoring/check/lint.h"
#include "authoring/timetable/running_model.h"
#include "compiler/diagnostic.h"

namespace scenario::authoring {

// The legs of a train text's timetable, each between two consecutive
// stations where the train stops, with the fastest run the speed rows allow.
// check's schedule-too-fast, times, the page and the documents all read
// them from schedule_of, so that they always agree.

/// The limits the train text's speed and slow-down rows set: a speed row
/// holds from the start of the cell where the builder begins to store it, at
/// the speed the cells keep (steps of 5 km/h, within the row's range), a
/// later row at the same start replacing an earlier one; a slow-down holds
/// from its start to its start plus its length, the lowest in force
/// winning. Where no line speed holds (before the first speed row, or at
/// 0 km/h), nothing bounds the train, a slow-down included.
LimitProfile limit_profile(const std::vector<LintedRow>& train_rows);

struct Leg {
  const LintedRow* from_row = nullptr;
  const LintedRow* to_row = nullptr;
  /// As shown (UTF-8); empty where the row has no name.
  std::string from_name, to_name;
  int64_t from_m = 0, to_m = 0;
  int64_t scheduled_s = 0;
  /// The stop at the leg's end; none at the last timed station, whose time
  /// is an arrival.
  int64_t dwell_s = 0;
  /// The fastest run in whole seconds, rounded down, the dwell included;
  /// empty while the leg is not judged or the speeds are unknown.
  std::optional<int64_t> fastest_s;
  /// The run's time before rounding, without the dwell.
  long double run_s = 0;
  int64_t unlimited_m = 0;
  /// The run's speed against distance, when asked for.
  std::vector<Knot> knots;
  /// Empty, or the rule that keeps the leg from being judged:
  /// "station-order" or "station-time-order".
  std::string not_judged;
};

struct Schedule {
  std::vector<Leg> legs;
  /// station-order and station-time-order, at their rows.
  std::vector<Diagnostic> order_problems;
  /// The line of the first speed or slow-down row with a fault of its own,
  /// which leaves every fastest run unknown; 0 when there is none.
  int speeds_unknown_at = 0;
};

/// The legs of `train`, whose rows must outlive the result. A station
/// without a readable position is left out; one listed out of route order
/// leaves the legs on either side of it unjudged, as does a time going
/// backwards the leg that ends there.
Schedule schedule_of(const LintResult& train, const RunningRates& rates, bool knots);

}  // namespace scenario::authoring
