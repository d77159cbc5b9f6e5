#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>

#include "authoring/check/lint.h"
#include "authoring/check/lint_parts.h"
#include "authoring/text/clock_text.h"
#include "authoring/text/shown_text.h"
#include "model/cell_geometry.h"
#include "model/track_cell.h"

namespace scenario::authoring {
namespace {

using lint_parts::item_value;
using lint_parts::make;
using lint_parts::unchanged;
using lint_parts::value_index;

std::optional<int64_t> number(const LintedRow& r, size_t k) {
  if (k >= r.values.size()) return std::nullopt;
  return item_value(r.values[k].text);
}

std::optional<int64_t> named(const LintedRow& r, std::string_view name) {
  const int k = value_index(r.kind, name);
  if (k < 0) return std::nullopt;
  return number(r, static_cast<size_t>(k));
}

DiagnosticNote note_at(SourceOrigin::File file, const LintedRow& r, std::string message) {
  return {{file, r.line, 1, {}}, std::move(message)};
}

struct Station {
  const LintedRow* row;
  int64_t position_m;
  std::optional<int64_t> time_s;
  std::string name;
};

}  // namespace

namespace {

/// A speed of 1 m/s is 3.6 km/h.
constexpr double kKmhPerMetrePerSecond = 3.6;

/// The seconds a train takes over `metres` at a steady `kmh`.
double seconds_to_cross(int64_t metres, int64_t kmh) {
  return static_cast<double>(metres) * kKmhPerMetrePerSecond / static_cast<double>(kmh);
}

/// The least running times of fastest_run_s, for any number of stretches:
/// the cells are taken as stretches of one speed, with the seconds of all
/// cells before each, so that a text with many timed stations costs a
/// search per pair of them rather than a walk through every cell between.
class FastestRun {
 public:
  explicit FastestRun(const std::vector<LintedRow>& train_rows);

  int64_t seconds(int64_t from_m, int64_t to_m) const {
    const int64_t from = from_m / kCellLengthM, to = to_m / kCellLengthM;
    if (from >= to) return 0;
    const auto s = static_cast<double>(before(to) - before(from));
    // Whole seconds, rounded down: still a bound no schedule can beat.
    return static_cast<int64_t>(std::floor(s + 1e-9));
  }

 private:
  /// Cells from `first` up to the next stretch's first each take `cell_s`
  /// seconds (0 where no speed is known); `earlier_s` is the sum of all
  /// cells before `first`.
  struct Stretch {
    int64_t first;
    long double cell_s;
    long double earlier_s;
  };

  /// Seconds of every cell below `cell`.
  long double before(int64_t cell) const {
    auto it = std::upper_bound(stretches_.begin(), stretches_.end(), cell,
                               [](int64_t c, const Stretch& s) { return c < s.first; });
    if (it == stretches_.begin()) return 0;
    --it;
    return it->earlier_s + static_cast<long double>(cell - it->first) * it->cell_s;
  }

  std::vector<Stretch> stretches_;
};

FastestRun::FastestRun(const std::vector<LintedRow>& train_rows) {
  // Speeds hold from their position on; a later row at a lower position
  // still takes over from there, as the reader fills the cells.
  std::map<int64_t, int64_t> speed_from_cell;
  struct Slow {
    int64_t first_cell, end_cell, speed;
  };
  std::vector<Slow> slows;
  for (const LintedRow& r : train_rows) {
    if (r.kind == RowId::kSpeedLimit) {
      const auto p = named(r, "position_m");
      const auto v = named(r, "speed_kmh");
      // The cells hold the speed in steps of 5 km/h: the bound is on those.
      const RowValue& speed = row_kind(RowId::kSpeedLimit).values[1];
      if (p && v) {
        speed_from_cell[*p / kCellLengthM] = *v >= speed.min && *v <= speed.max
                                                 ? int64_t{5} * speed_code(static_cast<int32_t>(*v))
                                                 : *v;
      }
    } else if (r.kind == RowId::kSlowDown) {
      const auto p = named(r, "start_m");
      const auto v = named(r, "speed_kmh");
      const auto n = named(r, "length_m");
      // A slow-down at 0 km/h or less bounds nothing.
      if (p && v && n && *v > 0) slows.push_back({*p / kCellLengthM, (*p + *n) / kCellLengthM, *v});
    }
  }
  // The speed changes only where a speed row or a slow-down starts or ends.
  std::vector<int64_t> starts;
  for (const auto& [cell, v] : speed_from_cell) starts.push_back(cell);
  for (const Slow& s : slows) {
    starts.push_back(s.first_cell);
    starts.push_back(s.end_cell);
  }
  std::sort(starts.begin(), starts.end());
  starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
  std::vector<const Slow*> by_first, by_end;
  for (const Slow& s : slows) {
    if (s.first_cell >= s.end_cell) continue;  // covers no cell
    by_first.push_back(&s);
    by_end.push_back(&s);
  }
  std::sort(by_first.begin(), by_first.end(),
            [](const Slow* a, const Slow* b) { return a->first_cell < b->first_cell; });
  std::sort(by_end.begin(), by_end.end(),
            [](const Slow* a, const Slow* b) { return a->end_cell < b->end_cell; });
  std::multiset<int64_t> slowed;  // the speeds of the slow-downs over the cell
  size_t entered = 0, left = 0;
  long double earlier_s = 0;
  for (const int64_t cell : starts) {
    if (!stretches_.empty()) {
      const Stretch& last = stretches_.back();
      earlier_s += static_cast<long double>(cell - last.first) * last.cell_s;
    }
    for (; entered < by_first.size() && by_first[entered]->first_cell <= cell; ++entered) {
      slowed.insert(by_first[entered]->speed);
    }
    for (; left < by_end.size() && by_end[left]->end_cell <= cell; ++left) {
      slowed.erase(slowed.find(by_end[left]->speed));
    }
    long double cell_s = 0;
    const auto speed = speed_from_cell.upper_bound(cell);
    if (speed != speed_from_cell.begin()) {
      int64_t v = std::prev(speed)->second;
      if (!slowed.empty()) v = std::min(v, *slowed.begin());
      if (v > 0) cell_s = seconds_to_cross(kCellLengthM, v);
    }
    stretches_.push_back({cell, cell_s, earlier_s});
  }
}

}  // namespace

int64_t fastest_run_s(const std::vector<LintedRow>& train_rows, int64_t from_m, int64_t to_m) {
  return FastestRun(train_rows).seconds(from_m, to_m);
}

namespace {

using File = SourceOrigin::File;

std::optional<int64_t> route_length(const LintResult& line) {
  std::optional<int64_t> route_m;
  for (const LintedRow& r : line.rows) {
    if (r.kind == RowId::kRouteLength) route_m = number(r, 0);
  }
  return route_m;
}

/// Rows whose position, their first value in metres, lies past the route.
void beyond_route(File file, const std::vector<LintedRow>& rows, int64_t route_m,
                  std::vector<Diagnostic>& out) {
  for (const LintedRow& r : rows) {
    const RowKind& k = row_kind(r.kind);
    if (k.zone == Zone::kLineGeneral || k.values.empty() || k.values[0].unit != "m") continue;
    const auto p = number(r, 0);
    if (!p || *p <= route_m) continue;
    Diagnostic d = make(Severity::kWarning, "beyond-route", file, r.line, r.values[0].column,
                        r.values[0].end_column,
                        fmt::format("\"{}\" at {} m stands beyond the route length of {} m: "
                                    "the train never gets there",
                                    k.key, *p, route_m));
    d.position_m = static_cast<int32_t>(*p);
    out.push_back(std::move(d));
  }
}

/// Speeds from a row the builder reads otherwise than written, or not at
/// all, would make a bound of no worth: the schedule waits for them.
bool speeds_known(const std::vector<LintedRow>& train_rows) {
  return std::none_of(train_rows.begin(), train_rows.end(), [](const LintedRow& r) {
    return (r.kind == RowId::kSpeedLimit || r.kind == RowId::kSlowDown) && !r.complete;
  });
}

/// The station rows with a readable position, in text order.
std::vector<Station> stations_of_rows(const std::vector<LintedRow>& train_rows) {
  std::vector<Station> stations;
  for (const LintedRow& r : train_rows) {
    if (r.kind != RowId::kStation) continue;
    const auto p = named(r, "position_m");
    if (!p) continue;
    Station s{&r, *p, std::nullopt, {}};
    const auto h = named(r, "hours");
    const auto m = named(r, "minutes");
    const auto sec = named(r, "seconds");
    // 0:00:00 is how the texts mark a station the train passes without a
    // time of its own.
    if (h && m && sec && (*h != 0 || *m != 0 || *sec != 0))
      s.time_s = clock_seconds(*h, *m, *sec, unchanged);
    const int n = value_index(r.kind, "name");
    if (n >= 0 && static_cast<size_t>(n) < r.values.size()) s.name = shown_item(r.values[n].text);
    // A row without its name still needs words in a message.
    s.name = s.name.empty() ? std::string("the unnamed station") : fmt::format("\"{}\"", s.name);
    stations.push_back(std::move(s));
  }
  return stations;
}

/// The columns a station row's time takes, from its hours to the end of
/// its seconds; nothing when the row stops short of its seconds.
std::optional<std::pair<int, int>> time_span(const LintedRow& r) {
  const int hours = value_index(RowId::kStation, "hours");
  const int seconds = value_index(RowId::kStation, "seconds");
  if (hours < 0 || seconds < 0 || static_cast<size_t>(seconds) >= r.values.size()) {
    return std::nullopt;
  }
  return std::pair{r.values[hours].column, r.values[seconds].end_column};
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
                                  b.name, b.position_m, a.name, a.position_m));
  d.position_m = static_cast<int32_t>(b.position_m);
  d.notes.push_back(note_at(File::kTrainDescription, *a.row,
                            fmt::format("the previous station, {}, is here", a.name)));
  out.push_back(std::move(d));
  return false;
}

/// `b`'s time before the time of `a`, the previous timed station. Returns
/// false when there is such a warning.
bool time_order(const Station& a, const Station& b, std::pair<int, int> span,
                std::vector<Diagnostic>& out) {
  if (*b.time_s >= *a.time_s) return true;
  Diagnostic d = make(Severity::kWarning, "station-time-order", File::kTrainDescription,
                      b.row->line, span.first, span.second,
                      fmt::format("{} is scheduled at {}, before {} at {}: "
                                  "station times must not go backwards",
                                  b.name, clock_text(*b.time_s), a.name, clock_text(*a.time_s)));
  d.notes.push_back(note_at(File::kTrainDescription, *a.row,
                            fmt::format("the previous station with a time, {}, is here", a.name)));
  out.push_back(std::move(d));
  return false;
}

/// Less time from `a` to `b` than the speed limits allow for the way.
void schedule_speed(const Station& a, const Station& b, std::pair<int, int> span,
                    const FastestRun& fastest, std::vector<Diagnostic>& out) {
  const int64_t least = fastest.seconds(a.position_m, b.position_m);
  const int64_t scheduled = *b.time_s - *a.time_s;
  if (scheduled >= least) return;
  Diagnostic d = make(Severity::kWarning, "schedule-too-fast", File::kTrainDescription, b.row->line,
                      span.first, span.second,
                      fmt::format("the schedule gives {} s from {} to {} ({} m), but the speed "
                                  "limits allow no run faster than {} s: {} s short",
                                  scheduled, a.name, b.name, b.position_m - a.position_m, least,
                                  least - scheduled));
  d.notes.push_back(note_at(File::kTrainDescription, *a.row,
                            fmt::format("the previous station with a time, {}, is here", a.name)));
  out.push_back(std::move(d));
}

}  // namespace

std::vector<Diagnostic> lint_semantics(const LintResult& line, const LintResult& train,
                                       int* unjudged_at) {
  std::vector<Diagnostic> out;
  if (const std::optional<int64_t> route_m = route_length(line)) {
    beyond_route(File::kLineDescription, line.rows, *route_m, out);
    beyond_route(File::kTrainDescription, train.rows, *route_m, out);
  }
  const bool speeds = speeds_known(train.rows);
  std::optional<FastestRun> fastest;  // made at the first pair of timed stations
  const std::vector<Station> stations = stations_of_rows(train.rows);
  const Station* timed = nullptr;  // the last station with a time
  bool unjudged = false;           // a pair the schedule would judge, but for the speeds
  for (size_t i = 0; i < stations.size(); ++i) {
    const Station& b = stations[i];
    if (i > 0 && !station_order(stations[i - 1], b, out)) {
      timed = nullptr;  // times along a route out of order say nothing
      continue;
    }
    const std::optional<std::pair<int, int>> span = time_span(*b.row);
    if (!b.time_s || !span) continue;
    const Station* a = timed;
    timed = &b;
    if (a == nullptr || !time_order(*a, b, *span, out)) continue;
    if (!speeds) {
      unjudged = true;
      continue;
    }
    if (!fastest) fastest.emplace(train.rows);
    schedule_speed(*a, b, *span, *fastest, out);
  }
  if (unjudged && unjudged_at != nullptr) {
    for (const LintedRow& r : train.rows) {
      if ((r.kind == RowId::kSpeedLimit || r.kind == RowId::kSlowDown) && !r.complete) {
        *unjudged_at = r.line;
        break;
      }
    }
  }
  return out;
}

}  // namespace scenario::authoring
