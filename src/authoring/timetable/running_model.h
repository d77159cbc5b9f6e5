#pragma once

#include <cstdint>
#include <limits>
#include <vector>

namespace scenario::authoring {

// The least time a train needs between two stops under a profile of speed
// limits. The train is a point, at rest at both ends, never above the limit
// where it stands, speeding up at most at one rate and slowing down at most at
// another: it is down to a lower limit where that limit starts and speeds up
// only past a higher one's start. Its length, its traction curve, the
// gradient, adhesion and curves are not modelled, so the figure is a bound no
// real run beats. With both rates unbounded every stretch is run at its limit,
// the bound check has always used.

inline constexpr double kUnbounded = std::numeric_limits<double>::infinity();

struct RunningRates {
  double accel_mps2 = kUnbounded;
  double brake_mps2 = kUnbounded;
  /// Added to each leg that ends at a stop, not at the last timed station.
  int64_t dwell_s = 0;

  /// Either rate finite.
  bool bounded() const;
};

/// A limit holding from `from_m` up to the next step; a limit of 0 km/h or
/// less, or an infinite one, is no limit.
struct LimitStep {
  int64_t from_m;
  double limit_kmh;
};

/// Limits over the whole route: before the first step there is none.
class LimitProfile {
 public:
  LimitProfile() = default;
  /// Steps in any order; of two at the same metre the later one holds, as a
  /// later row replaces an earlier one at the same place.
  explicit LimitProfile(std::vector<LimitStep> steps);

  /// The limit holding at `m`: the step at or below it; kUnbounded where none.
  double limit_at(double m) const;
  /// Sorted, one per metre, no step equal to the one before, no-limit steps
  /// as kUnbounded.
  const std::vector<LimitStep>& steps() const { return steps_; }

 private:
  std::vector<LimitStep> steps_;
};

/// A point of a run's speed against distance. Between two knots the square
/// of the speed is linear in the distance (a constant rate); two knots at one
/// metre are a step of the speed. `kmh` is kUnbounded where no limit and no
/// rate bounds the train.
struct Knot {
  double m;
  double kmh;
};

struct FastestRun {
  long double seconds = 0;
  /// Metres of the leg without a limit: with unbounded rates they take no
  /// time, with a rate they count at the rates alone.
  int64_t unlimited_m = 0;
  /// Empty unless asked for.
  std::vector<Knot> knots;
};

/// The least time from rest at `from_m` to rest at `to_m`; 0 s and no knots
/// when from_m >= to_m. A rate that is not a positive number bounds nothing
/// (the command line refuses one).
FastestRun fastest_run(const LimitProfile& profile, int64_t from_m, int64_t to_m,
                       const RunningRates& rates, bool knots);

/// The run's time in whole seconds, rounded down so that it stays a bound;
/// the rounding of the square roots cannot push a whole figure one below.
int64_t whole_seconds(const FastestRun& run);

/// Seconds from the start of `run` to metre `m` along its knots: 0 before
/// the first, the whole run past the last. Found from the knots alone, so it
/// is a second computation of `run.seconds` at the last knot.
double seconds_to(const FastestRun& run, double m);

}  // namespace scenario::authoring
