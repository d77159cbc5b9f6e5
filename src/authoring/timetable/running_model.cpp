#include "authoring/timetable/running_model.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace scenario::authoring {
namespace {

/// A speed of 1 m/s is 3.6 km/h.
constexpr long double kKmhPerMps = 3.6L;
constexpr long double kInf = std::numeric_limits<long double>::infinity();

bool no_limit(double kmh) { return !(kmh > 0) || std::isinf(kmh); }

/// A stretch of the leg under one limit (kUnbounded: none).
struct Segment {
  int64_t from_m, to_m;
  double kmh;
};

std::vector<Segment> segments_of(const std::vector<LimitStep>& steps, int64_t from_m,
                                 int64_t to_m) {
  auto it = std::upper_bound(steps.begin(), steps.end(), from_m,
                             [](int64_t m, const LimitStep& s) { return m < s.from_m; });
  double kmh = it == steps.begin() ? kUnbounded : std::prev(it)->limit_kmh;
  std::vector<Segment> out;
  int64_t x = from_m;
  // Every step found lies past from_m, so no segment is empty.
  for (; it != steps.end() && it->from_m < to_m; ++it) {
    out.push_back({x, it->from_m, kmh});
    x = it->from_m;
    kmh = it->limit_kmh;
  }
  out.push_back({x, to_m, kmh});
  return out;
}

long double squared_limit(double kmh) {
  if (std::isinf(kmh)) return kInf;
  const long double v = kmh / kKmhPerMps;
  return v * v;
}

void add_knot(std::vector<Knot>& knots, long double m, long double mps) {
  const Knot k{static_cast<double>(m), static_cast<double>(mps * kKmhPerMps)};
  if (!knots.empty() && knots.back().m == k.m && knots.back().kmh == k.kmh) return;
  knots.push_back(k);
}

}  // namespace

bool RunningRates::bounded() const { return !std::isinf(accel_mps2) || !std::isinf(brake_mps2); }

LimitProfile::LimitProfile(std::vector<LimitStep> steps) {
  std::stable_sort(steps.begin(), steps.end(),
                   [](const LimitStep& a, const LimitStep& b) { return a.from_m < b.from_m; });
  for (const LimitStep& s : steps) {
    const double kmh = no_limit(s.limit_kmh) ? kUnbounded : s.limit_kmh;
    if (!steps_.empty() && steps_.back().from_m == s.from_m) steps_.pop_back();
    const double before = steps_.empty() ? kUnbounded : steps_.back().limit_kmh;
    if (kmh != before) steps_.push_back({s.from_m, kmh});
  }
}

double LimitProfile::limit_at(double m) const {
  auto it = std::upper_bound(steps_.begin(), steps_.end(), m, [](double x, const LimitStep& s) {
    return x < static_cast<double>(s.from_m);
  });
  return it == steps_.begin() ? kUnbounded : std::prev(it)->limit_kmh;
}

FastestRun fastest_run(const LimitProfile& profile, int64_t from_m, int64_t to_m,
                       const RunningRates& rates, bool knots) {
  FastestRun run;
  if (from_m >= to_m) return run;
  const long double a = rates.accel_mps2 > 0 ? rates.accel_mps2 : kInf;
  const long double b = rates.brake_mps2 > 0 ? rates.brake_mps2 : kInf;
  const bool a_inf = std::isinf(a), b_inf = std::isinf(b);
  const std::vector<Segment> seg = segments_of(profile.steps(), from_m, to_m);
  const size_t k = seg.size();
  const auto length = [&](size_t i) {
    return static_cast<long double>(seg[i].to_m - seg[i].from_m);
  };

  // Squared speeds at the segments' boundaries, so that no square root is
  // chained: first the most from which the train can still brake to every
  // later limit and to the stop, then the most it can reach from the start.
  std::vector<long double> most(k + 1, 0), at(k + 1, 0);
  for (size_t i = k; i-- > 1;) {
    most[i] = std::min({squared_limit(seg[i - 1].kmh), squared_limit(seg[i].kmh),
                        most[i + 1] + 2 * b * length(i)});
  }
  for (size_t i = 1; i < k; ++i) at[i] = std::min(most[i], at[i - 1] + 2 * a * length(i - 1));

  for (size_t i = 0; i < k; ++i) {
    const long double len = length(i);
    const long double x0 = seg[i].from_m, x1 = seg[i].to_m;
    const long double u2 = at[i], w2 = at[i + 1];
    const long double u = std::sqrt(u2), w = std::sqrt(w2);
    const double kmh = seg[i].kmh;
    if (std::isinf(kmh)) run.unlimited_m += seg[i].to_m - seg[i].from_m;
    if (a_inf && b_inf) {
      // Summed as the cell-by-cell bound always was, so its figures hold.
      if (!std::isinf(kmh)) run.seconds += len * kKmhPerMps / kmh;
      if (knots) {
        add_knot(run.knots, x0, u);
        add_knot(run.knots, x0, kmh / kKmhPerMps);
        add_knot(run.knots, x1, kmh / kKmhPerMps);
        add_knot(run.knots, x1, w);
      }
      continue;
    }
    // The peak the rates allow between the entry and the exit speed; with
    // one rate unbounded the train changes speed at once at that end.
    long double p2;
    if (a_inf) {
      p2 = w2 + 2 * b * len;
    } else if (b_inf) {
      p2 = u2 + 2 * a * len;
    } else {
      p2 = (b * u2 + a * w2 + 2 * a * b * len) / (a + b);
    }
    const long double p = std::sqrt(p2);
    const long double v = std::isinf(kmh) ? kInf : kmh / kKmhPerMps;
    if (p <= v) {
      run.seconds += (a_inf ? 0 : (p - u) / a) + (b_inf ? 0 : (p - w) / b);
      if (knots) {
        const long double peak_at = a_inf   ? 0
                                    : b_inf ? len
                                            : (w2 - u2 + 2 * b * len) / (2 * (a + b));
        add_knot(run.knots, x0, u);
        add_knot(run.knots, x0 + peak_at, p);
        add_knot(run.knots, x1, w);
      }
    } else {
      const long double up = a_inf ? 0 : (v * v - u2) / (2 * a);
      const long double down = b_inf ? 0 : (v * v - w2) / (2 * b);
      run.seconds += (a_inf ? 0 : (v - u) / a) + (b_inf ? 0 : (v - w) / b) +
                     std::max(0.0L, len - up - down) / v;
      if (knots) {
        add_knot(run.knots, x0, u);
        add_knot(run.knots, x0 + up, v);
        add_knot(run.knots, x1 - down, v);
        add_knot(run.knots, x1, w);
      }
    }
  }
  return run;
}

int64_t whole_seconds(const FastestRun& run) {
  return static_cast<int64_t>(std::floor(run.seconds + 1e-6L));
}

double seconds_to(const FastestRun& run, double m) {
  long double t = 0;
  for (size_t i = 1; i < run.knots.size(); ++i) {
    const Knot& k1 = run.knots[i - 1];
    const Knot& k2 = run.knots[i];
    if (m <= k1.m) break;
    const long double span = k2.m - k1.m;
    // A step of the speed, or a piece run at no limit, takes no time.
    if (span <= 0 || std::isinf(k1.kmh) || std::isinf(k2.kmh)) continue;
    const long double v1 = k1.kmh / kKmhPerMps;
    long double v2 = k2.kmh / kKmhPerMps;
    const long double dm = std::min<long double>(m, k2.m) - k1.m;
    // The square of the speed is linear in the distance between two knots.
    if (dm < span) v2 = std::sqrt(std::max(0.0L, v1 * v1 + (v2 * v2 - v1 * v1) * dm / span));
    if (v1 + v2 > 0) t += 2 * dm / (v1 + v2);
  }
  return static_cast<double>(t);
}

}  // namespace scenario::authoring
