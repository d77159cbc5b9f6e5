#include "authoring/timetable/schedule.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <map>
#include <set>

#include "authoring/check/lint_parts.h"
#include "authoring/text/clock_text.h"
#include "authoring/text/shown_text.h"
#include "model/cell_geometry.h"
#include "model/track_cell.h"

namespace scenario::authoring {
namespace {

using lint_parts::item_value;
using lint_parts::make;
using lint_parts::time_span;
using lint_parts::unchanged;
using lint_parts::value_index;
using File = SourceOrigin::File;

std::optional<int64_t> named(const LintedRow& r, std::string_view name) {
  const int k = value_index(r.kind, name);
  if (k < 0 || static_cast<size_t>(k) >= r.values.size()) return std::nullopt;
  return item_value(r.values[k].text);
}

DiagnosticNote note_at(const LintedRow& r, std::string message) {
  return {{File::kTrainDescription, r.line, 1, {}}, std::move(message)};
}

/// Where the builder begins to store a speed row at `position_m`: the start
/// of its cell. A position no cell index can hold is taken as written; the
/// builder fails on that row anyway.
int64_t speed_start_m(int64_t position_m) {
  constexpr int64_t kFar = int64_t{kCellLengthM} * std::numeric_limits<int32_t>::max();
  if (position_m <= -kFar || position_m >= kFar) return position_m;
  return cell_start_m(cell_below(static_cast<double>(position_m)));
}

struct Station {
  const LintedRow* row;
  int64_t position_m;
  std::optional<int64_t> time_s;
  std::string name;  // as shown, or empty
};

/// How a message names a station.
std::string called(const Station& s) {
  // A row without its name still needs words in a message.
  return s.name.empty() ? std::string("the unnamed station") : fmt::format("\"{}\"", s.name);
}

/// A station's value as the builder reads it, into 32 bits; nothing where
/// the builder fails on the row instead (code 25). Within 32 bits every
/// distance and every clock time stays far inside 64.
std::optional<int64_t> long_value(const LintedRow& r, std::string_view name) {
  const auto v = named(r, name);
  if (!v || *v < std::numeric_limits<int32_t>::min() || *v > std::numeric_limits<int32_t>::max())
    return std::nullopt;
  return v;
}

/// The station rows with a readable position, in text order.
std::vector<Station> stations_of_rows(const std::vector<LintedRow>& train_rows) {
  std::vector<Station> stations;
  for (const LintedRow& r : train_rows) {
    if (r.kind != RowId::kStation) continue;
    const auto p = long_value(r, "position_m");
    if (!p) continue;
    Station s{&r, *p, std::nullopt, {}};
    const auto h = long_value(r, "hours");
    const auto m = long_value(r, "minutes");
    const auto sec = long_value(r, "seconds");
    // 0:00:00 is how the texts mark a station the train passes without a
    // time of its own.
    if (h && m && sec && (*h != 0 || *m != 0 || *sec != 0))
      s.time_s = clock_seconds(*h, *m, *sec, unchanged);
    const int n = value_index(r.kind, "name");
    if (n >= 0 && static_cast<size_t>(n) < r.values.size()) s.name = shown_item(r.values[n].text);
    stations.push_back(std::move(s));
  }
  return stations;
}

/// Speeds from a row the builder reads otherwise than written, or not at
/// all, would make a bound of no worth: the schedule waits for them.
int first_unknown_speed(const std::vector<LintedRow>& train_rows) {
  for (const LintedRow& r : train_rows) {
    if ((r.kind == RowId::kSpeedLimit || r.kind == RowId::kSlowDown) && !r.complete) return r.line;
  }
  return 0;
}

/// `b` listed after `a` but not further along the route. Returns false
/// when there is such a warning.
bool station_order(const Station& a, const Station& b, std::vector<Diagnostic>& out) {
  if (b.position_m > a.position_m) return true;
  const int pos_index = value_index(RowId::kStation, "position_m");
  const RowItem& pos = b.row->values[pos_index];
  Diagnostic d = make(Severity::kWarning, "station-order", File::kTrainDescription, b.row->line,
                      pos.column, pos.end_column,
                      fmt::format("{} at {} m comes after {} at {} m in the "
                                  "text but not along the route; list the stations in "
                                  "route order",
                                  called(b), b.position_m, called(a), a.position_m));
  d.position_m = static_cast<int32_t>(b.position_m);
  d.notes.push_back(note_at(*a.row, fmt::format("the previous station, {}, is here", called(a))));
  out.push_back(std::move(d));
  return false;
}

/// `b`'s time before the time of `a`, the previous timed station. Returns
/// false when there is such a warning.
bool time_order(const Station& a, const Station& b, std::pair<int, int> span,
                std::vector<Diagnostic>& out) {
  if (*b.time_s >= *a.time_s) return true;
  Diagnostic d =
      make(Severity::kWarning, "station-time-order", File::kTrainDescription, b.row->line,
           span.first, span.second,
           fmt::format("{} is scheduled at {}, before {} at {}: "
                       "station times must not go backwards",
                       called(b), clock_text(*b.time_s), called(a), clock_text(*a.time_s)));
  d.notes.push_back(
      note_at(*a.row, fmt::format("the previous station with a time, {}, is here", called(a))));
  out.push_back(std::move(d));
  return false;
}

}  // namespace

LimitProfile limit_profile(const std::vector<LintedRow>& train_rows) {
  std::map<int64_t, int64_t> speed_from;  // a later row at the same start replaces
  struct Slow {
    int64_t from_m, to_m, kmh;
  };
  std::vector<Slow> slows;
  const RowValue& speed = row_kind(RowId::kSpeedLimit).values[1];
  for (const LintedRow& r : train_rows) {
    if (r.kind == RowId::kSpeedLimit) {
      const auto p = named(r, "position_m");
      const auto v = named(r, "speed_kmh");
      // The cells hold the speed in steps of 5 km/h: the bound is on those.
      if (p && v) {
        speed_from[speed_start_m(*p)] = *v >= speed.min && *v <= speed.max
                                            ? int64_t{5} * speed_code(static_cast<int32_t>(*v))
                                            : *v;
      }
    } else if (r.kind == RowId::kSlowDown) {
      const auto p = named(r, "start_m");
      const auto v = named(r, "speed_kmh");
      const auto n = named(r, "length_m");
      // A slow-down at 0 km/h or less, or of no length, bounds nothing.
      if (p && v && n && *v > 0 && *n > 0 && *p <= std::numeric_limits<int64_t>::max() - *n) {
        slows.push_back({*p, *p + *n, *v});
      }
    }
  }
  // The limit changes only where a speed row or a slow-down starts or ends.
  std::vector<int64_t> points;
  for (const auto& [m, v] : speed_from) points.push_back(m);
  for (const Slow& s : slows) {
    points.push_back(s.from_m);
    points.push_back(s.to_m);
  }
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());
  std::vector<const Slow*> by_start, by_end;
  for (const Slow& s : slows) {
    by_start.push_back(&s);
    by_end.push_back(&s);
  }
  std::sort(by_start.begin(), by_start.end(),
            [](const Slow* a, const Slow* b) { return a->from_m < b->from_m; });
  std::sort(by_end.begin(), by_end.end(),
            [](const Slow* a, const Slow* b) { return a->to_m < b->to_m; });
  std::multiset<int64_t> slowed;  // the speeds of the slow-downs in force
  size_t entered = 0, left = 0;
  std::vector<LimitStep> steps;
  for (const int64_t m : points) {
    for (; entered < by_start.size() && by_start[entered]->from_m <= m; ++entered) {
      slowed.insert(by_start[entered]->kmh);
    }
    for (; left < by_end.size() && by_end[left]->to_m <= m; ++left) {
      slowed.erase(slowed.find(by_end[left]->kmh));
    }
    double kmh = kUnbounded;
    const auto line_speed = speed_from.upper_bound(m);
    if (line_speed != speed_from.begin()) {
      int64_t v = std::prev(line_speed)->second;
      if (!slowed.empty()) v = std::min(v, *slowed.begin());
      if (v > 0) kmh = static_cast<double>(v);
    }
    steps.push_back({m, kmh});
  }
  return LimitProfile(std::move(steps));
}

Schedule schedule_of(const LintResult& train, const RunningRates& rates, bool knots) {
  Schedule out;
  out.speeds_unknown_at = first_unknown_speed(train.rows);
  std::optional<LimitProfile> profile;  // made at the first leg judged
  const std::vector<Station> stations = stations_of_rows(train.rows);
  const Station* last_timed = nullptr;
  for (const Station& s : stations) {
    if (s.time_s) last_timed = &s;
  }
  const Station* timed = nullptr;  // the last station with a time
  bool out_of_order = false;       // a station out of order since `timed`
  for (size_t i = 0; i < stations.size(); ++i) {
    const Station& b = stations[i];
    const bool in_order = i == 0 || station_order(stations[i - 1], b, out.order_problems);
    // Times along a route out of order say nothing.
    if (!in_order) out_of_order = true;
    const std::optional<std::pair<int, int>> span = time_span(*b.row);
    if (!b.time_s || !span) continue;
    const Station* a = timed;
    timed = &b;
    if (a == nullptr) continue;
    Leg leg;
    leg.from_row = a->row;
    leg.to_row = b.row;
    leg.from_name = a->name;
    leg.to_name = b.name;
    leg.from_m = a->position_m;
    leg.to_m = b.position_m;
    leg.scheduled_s = *b.time_s - *a->time_s;
    leg.dwell_s = &b == last_timed ? 0 : rates.dwell_s;
    if (out_of_order) {
      leg.not_judged = "station-order";
      // The station out of order starts an unjudged leg as well.
      out_of_order = !in_order;
    } else if (!time_order(*a, b, *span, out.order_problems)) {
      leg.not_judged = "station-time-order";
    } else if (out.speeds_unknown_at == 0) {
      if (!profile) profile = limit_profile(train.rows);
      FastestRun run = fastest_run(*profile, a->position_m, b.position_m, rates, knots);
      leg.fastest_s = whole_seconds(run) + leg.dwell_s;
      leg.run_s = run.seconds;
      leg.unlimited_m = run.unlimited_m;
      leg.knots = std::move(run.knots);
    }
    out.legs.push_back(std::move(leg));
  }
  return out;
}

}  // namespace scenario::authoring
