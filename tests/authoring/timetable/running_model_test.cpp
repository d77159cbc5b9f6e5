/*
 * Checks fastest_run against legs worked out by hand and checks that the knots it returns keep the
 * limits and the rates. It also checks seconds_to at points along a run and how LimitProfile
 * orders and merges its steps. The third field of RunningRates stays 0 throughout, and passing
 * true asks fastest_run for knots.
 */
#include "authoring/timetable/running_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "authoring/timetable/schedule.h"
#include "sources/scenario_data.h"

namespace scenario::authoring {
namespace {

// An infinite rate means the speed changes at once, with no time or distance spent speeding up or
// braking.
constexpr double kInf = kUnbounded;

// One leg with its expected time and unlimited_m, the metres of the leg under no limit. In the
// case with no limit before the first step, the first 200 m carry no limit and take 0 s at
// unbounded rates. The next 200 m at 20 m/s take 10 s.
struct HandLeg {
  const char* what;
  std::vector<LimitStep> steps;
  int64_t from_m, to_m;
  double accel, brake;
  long double seconds;
  int64_t unlimited_m;
};

// Each figure worked by hand: at 0.5 m/s² a train takes 40 s and 400 m to
// reach 72 km/h (20 m/s), and as long to stop from it.
const HandLeg kLegs[] = {
    {"72 km/h, unbounded", {{0, 72}}, 0, 2000, kInf, kInf, 100, 0},
    {"72 km/h, both rates: 40 + 60 + 40", {{0, 72}}, 0, 2000, 0.5, 0.5, 140, 0},
    {"72 km/h, braking only: 80 + 40", {{0, 72}}, 0, 2000, kInf, 0.5, 120, 0},
    {"72 km/h, speeding up only: 40 + 80", {{0, 72}}, 0, 2000, 0.5, kInf, 120, 0},
    {"too short to reach the limit: 2 sqrt(800)",
     {{0, 72}},
     0,
     400,
     0.5,
     0.5,
     2 * std::sqrt(800.0L),
     0},
    {"braking only, just reaching the limit", {{0, 72}}, 0, 400, kInf, 0.5, 40, 0},
    {"a lower limit halfway: 40 + 15 + 20, then 90 + 20",
     {{0, 72}, {1000, 36}},
     0,
     2000,
     0.5,
     0.5,
     185,
     0},
    {"a lower limit halfway, unbounded", {{0, 72}, {1000, 36}}, 0, 2000, kInf, kInf, 150, 0},
    {"a higher limit halfway", {{0, 36}, {1000, 72}}, 0, 2000, 0.5, 0.5, 185, 0},
    {"no limit, both rates", {}, 0, 400, 0.5, 0.5, 2 * std::sqrt(800.0L), 400},
    {"no limit, unbounded", {}, 0, 400, kInf, kInf, 0, 400},
    {"a limit of 0 is none", {{0, 0}}, 0, 400, kInf, kInf, 0, 400},
    {"a limit below 0 is none", {{0, -10}}, 0, 400, 0.5, 0.5, 2 * std::sqrt(800.0L), 400},
    {"no limit before the first step", {{200, 72}}, 0, 400, kInf, kInf, 10, 200},
    {"negative positions", {{-3000, 72}}, -2000, 0, 0.5, 0.5, 140, 0},
    {"the leg starts inside a step", {{-500, 72}, {5000, 36}}, 0, 2000, 0.5, 0.5, 140, 0},
    {"halved limit doubles the steady run", {{0, 40}}, 0, 8000, kInf, kInf, 720, 0},
    {"from equal to to", {{0, 72}}, 500, 500, 0.5, 0.5, 0, 0},
    {"from past to", {{0, 72}}, 900, 500, kInf, kInf, 0, 0},
};

// The rates go into the trace name because the same description appears with different rates, and
// an unbounded one prints as inf.
std::string name_of(const HandLeg& leg) {
  return std::string(leg.what) + " (" + std::to_string(leg.accel) + ", " +
         std::to_string(leg.brake) + ")";
}

TEST(RunningModel, FastestRunOfHandComputedLegs) {
  for (const HandLeg& leg : kLegs) {
    SCOPED_TRACE(name_of(leg));
    // With false, no knots are asked for, so the run must come back with none.
    const auto run = fastest_run(LimitProfile(leg.steps), leg.from_m, leg.to_m,
                                 {leg.accel, leg.brake, 0}, false);
    EXPECT_NEAR(static_cast<double>(run.seconds), static_cast<double>(leg.seconds), 1e-9);
    EXPECT_EQ(run.unlimited_m, leg.unlimited_m);
    EXPECT_TRUE(run.knots.empty());
  }
  // The figure a schedule is judged by: whole seconds, rounded down, yet a
  // whole figure reached through square roots stays whole.
  const LimitProfile at72({{0, 72}});
  // 2·sqrt(800) is about 56.57 s, which rounds down to 56, while the 140 s leg must not drop to
  // 139 through rounding error.
  EXPECT_EQ(whole_seconds(fastest_run(at72, 0, 400, {0.5, 0.5, 0}, false)), 56);
  EXPECT_EQ(whole_seconds(fastest_run(at72, 0, 2000, {0.5, 0.5, 0}, false)), 140);
  // Default rates are unbounded: 2000 m at 20 m/s gives 100 s.
  EXPECT_EQ(whole_seconds(fastest_run(at72, 0, 2000, {}, false)), 100);
}

/// The run's knots start and end at rest, give its time again by another
/// formula, and keep the limit and the rates between them.
void expect_knots_obey(const LimitProfile& profile, int64_t from_m, int64_t to_m,
                       const RunningRates& rates) {
  const auto run = fastest_run(profile, from_m, to_m, rates, true);
  // An empty or reversed leg yields no knots, even when they are asked for.
  if (from_m >= to_m) {
    EXPECT_TRUE(run.knots.empty());
    return;
  }
  ASSERT_GE(run.knots.size(), 2u);
  EXPECT_EQ(run.knots.front().m, static_cast<double>(from_m));
  EXPECT_EQ(run.knots.front().kmh, 0);
  EXPECT_EQ(run.knots.back().m, static_cast<double>(to_m));
  EXPECT_EQ(run.knots.back().kmh, 0);
  // seconds_to at the leg's end recomputes the time from the knots and must agree with the run's
  // own figure.
  EXPECT_NEAR(seconds_to(run, static_cast<double>(to_m)), static_cast<double>(run.seconds), 1e-6);
  for (size_t i = 1; i < run.knots.size(); ++i) {
    const Knot& k1 = run.knots[i - 1];
    const Knot& k2 = run.knots[i];
    SCOPED_TRACE("knots at " + std::to_string(k1.m) + " and " + std::to_string(k2.m));
    ASSERT_LE(k1.m, k2.m);
    // A rise in speed is judged by the rate of speeding up, and a fall or a steady speed by the
    // braking rate.
    const double rate = k2.kmh > k1.kmh ? rates.accel_mps2 : rates.brake_mps2;
    if (k1.m == k2.m) {
      // A step of the speed only where that rate is unbounded.
      EXPECT_TRUE(std::isinf(rate)) << k1.kmh << " to " << k2.kmh;
      continue;
    }
    // The square of the speed is linear in between, so its ends bound it.
    const double limit = profile.limit_at((k1.m + k2.m) / 2);
    if (!std::isinf(limit)) {
      EXPECT_LE(std::max(k1.kmh, k2.kmh), limit + 1e-9);
    }
    if (std::isinf(rate)) continue;
    const double v1 = k1.kmh / 3.6, v2 = k2.kmh / 3.6;
    // This is the kinematic bound v2² − v1² ≤ 2·a·d. From rest to 20 m/s over 400 m at 0.5 m/s²,
    // 400 ≤ 400 holds exactly.
    EXPECT_LE(std::abs(v2 * v2 - v1 * v1), 2 * rate * (k2.m - k1.m) + 1e-9);
  }
}

TEST(RunningModel, KnotsKeepTheLimitAndTheRates) {
  for (const HandLeg& leg : kLegs) {
    SCOPED_TRACE(name_of(leg));
    expect_knots_obey(LimitProfile(leg.steps), leg.from_m, leg.to_m, {leg.accel, leg.brake, 0});
  }
  // The carried legs, under many limits and two slow-downs.
  std::string text;
  // The carried train text is rebuilt up to the end marker with CR LF line ends.
  for (const std::string_view l : carried_scenario().train_description) {
    if (l == kEndMarker) break;
    text += std::string(l) + "\r\n";
  }
  const LintResult train = lint_text(SourceOrigin::File::kTrainDescription, text);
  const LimitProfile profile = limit_profile(train.rows);
  // The legs come from the schedule at unbounded rates, while the knots are checked below under
  // bounded ones.
  const Schedule schedule = schedule_of(train, {}, false);
  ASSERT_EQ(schedule.legs.size(), 9u);
  for (const Leg& leg : schedule.legs) {
    SCOPED_TRACE(leg.from_name + " to " + leg.to_name);
    for (const RunningRates& rates :
         {RunningRates{0.5, 0.6, 0}, RunningRates{kInf, 0.6, 0}, RunningRates{0.5, kInf, 0}}) {
      expect_knots_obey(profile, leg.from_m, leg.to_m, rates);
    }
  }
}

TEST(RunningModel, SecondsToAPointOfTheRun) {
  const LimitProfile at72({{0, 72}});
  struct Case {
    RunningRates rates;
    double m, seconds;
  };
  // At 0.5 m/s², 100 m from rest gives v² = 100, so v = 10 m/s after 20 s. At 1900 m the braking
  // has 100 m left, so the time is 140 − 20. A point before the start gives 0, a point past the
  // end gives the whole 140 s, and unbounded rates give 1000/20 = 50 s.
  const Case cases[] = {
      {{0.5, 0.5, 0}, 400, 40},                            // the end of speeding up
      {{0.5, 0.5, 0}, 100, 20},                            // a quarter of the way: half the time
      {{0.5, 0.5, 0}, 1000, 70},                           // 40 + 600 m at 20 m/s
      {{0.5, 0.5, 0}, 1900, 120}, {{0.5, 0.5, 0}, -5, 0},  // before the start
      {{0.5, 0.5, 0}, 5000, 140}, {{}, 1000, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.m) + " m at " + std::to_string(c.rates.accel_mps2));
    EXPECT_NEAR(seconds_to(fastest_run(at72, 0, 2000, c.rates, true), c.m), c.seconds, 1e-9);
  }
}

TEST(RunningModel, ProfileKeepsTheLastStepAtAMetreAndMergesEqualOnes) {
  // Sorted, these steps are 0:80, 500:80, 1000 twice, 2000:40 and 3000:0. The later 1000 step (40)
  // wins, 500:80 and 2000:40 merge into the equal step before them, and 0 becomes no limit. That
  // leaves three steps.
  const LimitProfile profile({{1000, 60}, {0, 80}, {1000, 40}, {2000, 40}, {3000, 0}, {500, 80}});
  ASSERT_EQ(profile.steps().size(), 3u);
  EXPECT_EQ(profile.steps()[0].from_m, 0);
  EXPECT_EQ(profile.steps()[1].from_m, 1000);
  EXPECT_EQ(profile.steps()[1].limit_kmh, 40);
  EXPECT_EQ(profile.steps()[2].from_m, 3000);
  EXPECT_TRUE(std::isinf(profile.steps()[2].limit_kmh));
  // Before the first step there is no limit, and positions may fall between whole metres.
  EXPECT_TRUE(std::isinf(profile.limit_at(-1)));
  EXPECT_EQ(profile.limit_at(999.5), 80);
  EXPECT_EQ(profile.limit_at(1000), 40);
  // Default rates count as unbounded, and one finite rate is enough to make them bounded.
  EXPECT_FALSE(RunningRates{}.bounded());
  EXPECT_TRUE((RunningRates{kInf, 0.6, 0}.bounded()));
}

}  // namespace
}  // namespace scenario::authoring
