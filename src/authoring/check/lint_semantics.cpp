/*
 * Judges what the line and train texts say together once each has been linted. It first flags rows
 * in either text whose position lies past the last route length, then passes on the order problems
 * that schedule_of finds in the train's stations. Each leg the walk leaves with an empty
 * not_judged list is checked against its fastest run. A leg without a fastest time marks the
 * result unjudged, and only then does the caller's unjudged_at get the walk's speeds_unknown_at
 * line.
 */
#include <fmt/format.h>

#include <cmath>
#include <optional>

#include "authoring/check/lint.h"
#include "authoring/check/lint_parts.h"
#include "authoring/timetable/schedule.h"

namespace scenario::authoring {
namespace {

using lint_parts::item_value;
using lint_parts::make;
using lint_parts::time_span;
using File = SourceOrigin::File;

// Value k of the row as a whole number; nothing when the row stops before it or the item is no
// whole number.
std::optional<int64_t> number(const LintedRow& r, size_t k) {
  if (k >= r.values.size()) return std::nullopt;
  return item_value(r.values[k].text);
}

// The note points at column 1 of the row's line, so it marks the row as a whole rather than one of
// its items.
DiagnosticNote note_at(SourceOrigin::File file, const LintedRow& r, std::string message) {
  return {{file, r.line, 1, {}}, std::move(message)};
}

// The last route-length row decides: if its value does not read, the result is nothing even when
// an earlier row read, and no beyond-route check runs.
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
    // Only rows whose first value is in metres carry a position; the line's general rows are
    // skipped even when their first value is in metres.
    if (k.zone == Zone::kLineGeneral || k.values.empty() || k.values[0].unit != "m") continue;
    const auto p = number(r, 0);
    // A position equal to the route length still counts as on the route, so 5000 m on a 5000 m
    // route gives no warning.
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

/// How a message names a station.
std::string called(const std::string& name) {
  // A row without its name still needs words in a message.
  return name.empty() ? std::string("the unnamed station") : fmt::format("\"{}\"", name);
}

/// The rates and the stop a bound was found at, in words: nothing at the
/// unbounded rates without a dwell, so that the message stays as it was.
std::string at_rates(const RunningRates& rates, int64_t dwell_s) {
  std::string out;
  // An infinite rate adds no words; with both rates unbounded and no dwell the clause is empty.
  if (!std::isinf(rates.accel_mps2))
    out += fmt::format(", accelerating at {} m/s²", rates.accel_mps2);
  if (!std::isinf(rates.brake_mps2)) {
    // Braking joins with " and" when acceleration was named: rates 0.5 and 0.8 give ",
    // accelerating at 0.5 m/s² and braking at 0.8 m/s²".
    out +=
        fmt::format("{} at {} m/s²", out.empty() ? ", braking" : " and braking", rates.brake_mps2);
  }
  if (dwell_s > 0) out += fmt::format(", with {} s at the stop", dwell_s);
  return out;
}

/// Less time for `leg` than the fastest run the limits allow.
void schedule_speed(const Leg& leg, const RunningRates& rates, std::vector<Diagnostic>& out) {
  // A scheduled time equal to the fastest is allowed; 80 s against a fastest 95 s warns, 15 s
  // short.
  if (!leg.fastest_s || leg.scheduled_s >= *leg.fastest_s) return;
  // The warning underlines the later station's time, from its hours to the end of its seconds.
  const std::pair<int, int> span = *time_span(*leg.to_row);
  Diagnostic d = make(Severity::kWarning, "schedule-too-fast", File::kTrainDescription,
                      leg.to_row->line, span.first, span.second,
                      fmt::format("the schedule gives {} s from {} to {} ({} m), but the speed "
                                  "limits allow no run faster than {} s{}: {} s short",
                                  leg.scheduled_s, called(leg.from_name), called(leg.to_name),
                                  leg.to_m - leg.from_m, *leg.fastest_s,
                                  at_rates(rates, leg.dwell_s), *leg.fastest_s - leg.scheduled_s));
  d.notes.push_back(
      note_at(File::kTrainDescription, *leg.from_row,
              fmt::format("the previous station with a time, {}, is here", called(leg.from_name))));
  out.push_back(std::move(d));
}

}  // namespace

std::vector<Diagnostic> lint_semantics(const LintResult& line, const LintResult& train,
                                       int* unjudged_at, const RunningRates& rates) {
  std::vector<Diagnostic> out;
  if (const std::optional<int64_t> route_m = route_length(line)) {
    beyond_route(File::kLineDescription, line.rows, *route_m, out);
    beyond_route(File::kTrainDescription, train.rows, *route_m, out);
  }
  Schedule schedule = schedule_of(train, rates, false);
  for (Diagnostic& d : schedule.order_problems) out.push_back(std::move(d));
  bool unjudged = false;  // a leg the schedule would judge, but for the speeds
  for (const Leg& leg : schedule.legs) {
    if (!leg.not_judged.empty()) continue;
    // The walk kept this leg but could give it no fastest time, so the speeds stopped the
    // judgement there.
    if (!leg.fastest_s) unjudged = true;
    schedule_speed(leg, rates, out);
  }
  // Left as it was when every judged leg had a fastest time, or when the caller passed no pointer.
  if (unjudged && unjudged_at != nullptr) *unjudged_at = schedule.speeds_unknown_at;
  return out;
}

}  // namespace scenario::authoring
