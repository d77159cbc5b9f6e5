/*
 * Works out, from the rows of a line or train text, the per-cell profiles the builder would store,
 * and compares two profiles into stretches where they store different values. Speed, gradient and
 * adhesion go through filled_profile, which follows profile_fill_steps and maps each read value
 * through a per-kind stored-value function. Montagna and curve rows become ranges that
 * steps_of_painted paints over a profile of 0, and cell_profile wraps a compile's runs. Every
 * builder adds its steps through add_step, which folds a step into the last one when it repeats it
 * or starts at the same cell. compare_profiles then walks both step lists side by side.
 */
#include "authoring/diff/profile_steps.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "authoring/check/lint_parts.h"
#include "authoring/check/lint_profiles.h"
#include "model/cell_geometry.h"
#include "model/cell_writers.h"
#include "model/line_plan.h"
#include "model/rounding.h"
#include "model/run_failure.h"
#include "model/track_cell.h"

namespace scenario::authoring {
namespace {

using lint_parts::item_value;

// The gradient byte holds g + 100.
constexpr int64_t kGradientCodeOffset = 100;

// Reads an item as a 64-bit number and keeps it only if it fits in int32; 3000000000, for example,
// gives nothing, and callers treat that as a value that does not read.
std::optional<int32_t> long_value(std::string_view text) {
  const std::optional<int64_t> v = item_value(text);
  if (!v || *v < std::numeric_limits<int32_t>::min() || *v > std::numeric_limits<int32_t>::max())
    return std::nullopt;
  return static_cast<int32_t>(*v);
}

// Inverts profile_end_cell: an end of E gives the grid's last index E + 2. An open end, or one so
// large that adding 2 would overflow int32, falls back to the grid sized for the longest route
// plus its margin.
int32_t grid_last_for(int64_t end_cell) {
  // The profiles end two cells short of the grid's last index; an open end
  // is the longest route's grid.
  if (end_cell == kOpenEnd || end_cell > std::numeric_limits<int32_t>::max() - 2) {
    return cell_below(static_cast<double>(CellGrid::kMaxRouteLengthM + kGridMarginM));
  }
  return static_cast<int32_t>(end_cell + 2);
}

/// Appends a step unless it would repeat the last one's value and row.
void add_step(Profile& out, Step step) {
  // A step with the same value and line as the last one stores nothing new, so its boundary is
  // dropped.
  if (!out.steps.empty() && out.steps.back().value == step.value &&
      out.steps.back().line == step.line)
    return;
  // A step at the same start cell means the earlier one covered no cells, so it is replaced;
  // {0,0,0} followed by {0,80,5} leaves only {0,80,5}.
  if (!out.steps.empty() && out.steps.back().first_cell == step.first_cell) {
    out.steps.back() = step;
    return;
  }
  out.steps.push_back(step);
}

/// Drops the steps at or past the end.
void cut_at_end(Profile& out) {
  while (!out.steps.empty() && out.steps.back().first_cell >= out.end_cell) out.steps.pop_back();
}

/// A gradient, speed or adhesion profile: the running value (0 before any
/// row) goes into the cells each row's fill writes, the last one up to the
/// end. `stored` gives the stored value of a value as read, nothing when
/// the builder fails on it.
template <class Stored>
Profile filled_profile(const std::vector<LintedRow>& rows, RowId kind, int64_t end_cell,
                       bool fill_stops_at_grid, Stored stored) {
  // Speed and adhesion fills stop at the grid's last index, while the gradient fill is bounded
  // only by int32's range.
  const int32_t grid_last = grid_last_for(end_cell);
  const int32_t limit = fill_stops_at_grid ? grid_last : std::numeric_limits<int32_t>::max();
  Profile out{{}, end_cell};
  // The value in force before any row is the stored form of 0, not 0 itself.
  std::optional<int32_t> running = stored(0);
  int line = 0;
  int32_t index = 0;
  bool ended = false;
  // Each row's fill writes the running value, which is the previous row's value, over [fill.first,
  // fill.end). The row's own value then becomes the running value, and that row's line is kept for
  // the step it will start.
  profile_fill_steps(rows, kind, limit, grid_last, [&](const ProfileFillStep& step) {
    if (ended) return;
    const std::optional<int32_t> v = step.value &&
                                             *step.value >= std::numeric_limits<int32_t>::min() &&
                                             *step.value <= std::numeric_limits<int32_t>::max()
                                         ? stored(static_cast<int32_t>(*step.value))
                                         : std::nullopt;
    if (!v) {
      // The read fails at this row's value, before its fill.
      out.end_cell = std::min<int64_t>(out.end_cell, step.fill.first);
      ended = true;
      return;
    }
    // An empty fill writes no cells, so it gets no step, but the running value still moves on to
    // this row's value.
    if (step.fill.end > step.fill.first) add_step(out, {step.fill.first, *running, line});
    index = step.fill.end;
    running = v;
    line = step.row.line;
  });
  // The last row's value runs from the last fill's end to the profile's end. This step is skipped
  // when a row ended the profile.
  if (!ended) add_step(out, {index, *running, line});
  // A trailing step can start at or past a shortened end_cell, and such a step covers no cells.
  cut_at_end(out);
  return out;
}

// An inclusive cell or metre range [first, last], with the value painted over it and the line of
// the row that painted it.
struct Painted {
  int64_t first;
  int64_t last;
  int32_t value;
  int line;
};

/// Ranges painted in order over a profile of 0, later ones over earlier
/// ones, as steps up to `end`.
std::vector<Step> steps_of_painted(const std::vector<Painted>& ranges, int64_t end) {
  // The boundaries are every place where the topmost range can change: 0, each range's start, and
  // one past each range's last cell. That last bound is skipped at int64 max so it cannot
  // overflow.
  std::vector<int64_t> bounds{0};
  for (const Painted& r : ranges) {
    bounds.push_back(r.first);
    if (r.last < std::numeric_limits<int64_t>::max()) bounds.push_back(r.last + 1);
  }
  std::sort(bounds.begin(), bounds.end());
  bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
  Profile out{{}, end};
  for (const int64_t b : bounds) {
    // A boundary outside [0, end) starts no covered cell.
    if (b < 0 || b >= end) continue;
    Step step{b, 0, 0};
    for (auto r = ranges.rbegin(); r != ranges.rend(); ++r) {
      if (r->first <= b && b <= r->last) {
        step = {b, r->value, r->line};
        break;
      }
    }
    add_step(out, step);
  }
  return out.steps;
}

}  // namespace

int32_t profile_route_m(const std::vector<LintedRow>& line) {
  std::optional<int32_t> route_m;
  for (const LintedRow& r : line) {
    // The last route-length row decides. If its value does not read, route_m becomes empty and the
    // result falls back to the longest route, even when an earlier row read.
    if (r.kind == RowId::kRouteLength && !r.values.empty()) route_m = long_value(r.values[0].text);
  }
  if (!route_m || *route_m < 0 || *route_m > CellGrid::kMaxRouteLengthM)
    return CellGrid::kMaxRouteLengthM;
  return *route_m;
}

int64_t profile_end_cell(const std::vector<LintedRow>& line) {
  // cell_below of the route plus its margin is the grid's last index, and the profiles end 2 cells
  // before it.
  return int64_t{cell_below(static_cast<double>(profile_route_m(line) + kGridMarginM))} - 2;
}

Profile speed_profile(const std::vector<LintedRow>& train, int64_t end_cell) {
  return filled_profile(train, RowId::kSpeedLimit, end_cell, true,
                        [](int32_t v) -> std::optional<int32_t> {
                          try {
                            // A RunFailure from speed_code means no code byte holds the value, so
                            // the fill fails at that row.
                            return 5 * int32_t{speed_code(v)};
                          } catch (const RunFailure&) {
                            return std::nullopt;  // no byte holds it: the fill fails
                          }
                        });
}

Profile gradient_profile(const std::vector<LintedRow>& line, int64_t end_cell) {
  return filled_profile(
      line, RowId::kGradient, end_cell, false, [](int32_t g) -> std::optional<int32_t> {
        // The value is shifted by the offset, cut to its low byte and shifted back, so gradients
        // whose shifted forms share a low byte store alike. This mapping never fails.
        return static_cast<int32_t>(low8(int64_t{g} + kGradientCodeOffset) - kGradientCodeOffset);
      });
}

Profile adhesion_profile(const std::vector<LintedRow>& train, int64_t end_cell) {
  // Only the low byte is kept and the mapping never fails, so an adhesion profile ends only at
  // end_cell.
  return filled_profile(train, RowId::kAdhesion, end_cell, true,
                        [](int32_t a) -> std::optional<int32_t> { return int32_t{low8(a)}; });
}

Profile montagna_profile(const std::vector<LintedRow>& line, int64_t end_cell) {
  const int32_t grid_last = grid_last_for(end_cell);
  std::vector<Painted> ranges;
  int count = 0;
  // The fine of the last accepted row, used to decide whether the next range joins the one before
  // it.
  int32_t previous_end = 0;
  for (const LintedRow& r : line) {
    if (r.kind != RowId::kMontagna || r.values.size() != 3) continue;
    const std::optional<int32_t> inizio = long_value(r.values[0].text);
    // A row whose start does not read, or has no room on the grid, is passed over without being
    // counted.
    if (!inizio || !has_room(grid_last, *inizio, kObjectRoomM)) continue;
    const std::optional<int32_t> fine = long_value(r.values[1].text);
    const std::optional<int32_t> tipo = long_value(r.values[2].text);
    // The builder fails on the row, or refuses it and reads no further.
    if (!fine || !tipo || count >= BuildState::kMaxMontagna) break;
    const MontagnaRange range = montagna_range(
        *inizio, *fine, *tipo, count >= 1 && montagna_joins_previous(*inizio, previous_end));
    // A non-empty range that reaches outside the grid stops the reading at this row.
    if (range.first <= range.last && (range.first < 0 || range.last > grid_last)) break;
    ++count;
    previous_end = *fine;
    // An empty range still counts towards kMaxMontagna and sets previous_end, but it paints
    // nothing.
    if (range.first > range.last) continue;
    // montagna_value splits this value back into the low-byte type and the markers flag.
    ranges.push_back({range.first, range.last,
                      int32_t{low8(range.type)} + (range.markers ? kMontagnaMarkers : 0), r.line});
  }
  return {steps_of_painted(ranges, end_cell), end_cell};
}

// Runs the curve rows through a LinePlan sized like the builder's, then maps the plan's runs back
// to signed classes per metre.
Profile curve_profile(const std::vector<LintedRow>& line, int32_t route_m) {
  // The route is clamped before the margin is added, so a negative route gives a plan of the
  // margin alone.
  const int32_t grid_length_m = std::clamp(route_m, 0, CellGrid::kMaxRouteLengthM) + kGridMarginM;
  const int32_t grid_last = cell_below(static_cast<double>(grid_length_m));
  LinePlan plan;
  plan.create(grid_length_m);
  plan.seed();
  // The plan's rows each row's extend made, [from, to), and that row's line.
  struct Extent {
    int32_t from, to;
    int line;
  };
  std::vector<Extent> extents;
  for (const LintedRow& r : line) {
    if (r.kind != RowId::kCurve || r.values.size() != 2) continue;
    const std::optional<int32_t> s = long_value(r.values[0].text);
    if (!s || !has_room(grid_last, *s, kObjectRoomM)) continue;
    const std::optional<int32_t> length_m = long_value(r.values[1].text);
    const CurveKey key = curve_key(r.key.text);
    // A length that does not read, or a class outside 1..6, stops the reading at this row.
    if (!length_m || key.curve_class < 1 || key.curve_class > 6) break;
    const int32_t from = plan.plan_index();
    const bool within =
        plan.extend(*s, *length_m, LinePlan::curvature(key.curve_class, key.left_hand));
    extents.push_back({from, plan.plan_index(), r.line});
    // The extent is recorded before reading stops, so rows the plan added for this curve still
    // name its line.
    if (!within) break;
  }
  plan.complete();

  // Row m of the plan is the step over metre m - 1 .. m; rows 0 and 1 are
  // the seed, so metre 0 .. 1 is straight.
  auto class_of = [](double k) {
    // The curvature of a run is compared with each class's curvature on both sides; no match
    // counts as straight (0).
    for (int c = 1; c <= 6; ++c) {
      if (k == LinePlan::curvature(c, false)) return c;
      if (k == LinePlan::curvature(c, true)) return -c;
    }
    return 0;
  };
  std::vector<Painted> curves;
  // Plan rows 0 and 1 are the seed, so the first run starts at row 2.
  int32_t row = 2;
  size_t e = 0;
  for (const LinePlan::Run& run : plan.runs()) {
    const int32_t end = row + run.steps;
    if (run.curve) {
      // A run may span rows of several curves of one class: each row's
      // part names its own line.
      int32_t at = row;
      while (at < end) {
        while (e < extents.size() && extents[e].to <= at) ++e;
        const int32_t to = e < extents.size() ? std::min(end, extents[e].to) : end;
        const int l = e < extents.size() && extents[e].from <= at ? extents[e].line : 0;
        // Plan rows [at, to) step over metres at - 1 .. to - 1, which is the inclusive metre range
        // [at - 1, to - 2]; rows 2..4 give metres 1..3.
        curves.push_back({at - 1, to - 2, class_of(run.k), l});
        at = to;
      }
    }
    row = end;
  }
  // The plan's last row less 1 is the end in metres, and it is never below 1.
  const int64_t end_m = std::max<int64_t>(int64_t{plan.plan_index()} - 1, 1);
  return {steps_of_painted(curves, end_m), end_m};
}

Profile cell_profile(const std::vector<Run>& runs) {
  Profile out;
  for (const Run& r : runs) add_step(out, {r.first, r.value, 0});
  out.end_cell = runs.empty() ? 0 : runs.back().last + 1;
  return out;
}

// The indices i and j track the step in force at `at` on each side. `next` is the nearer of either
// side's next step start and the common end, and each piece [at, next) with differing values is
// appended or merged into the last stretch.
std::vector<Stretch> compare_profiles(const Profile& old, const Profile& now, int64_t cell_m) {
  std::vector<Stretch> out;
  const int64_t end = std::min(old.end_cell, now.end_cell);
  // A cell at or past kOpenEnd / cell_m would overflow when multiplied, so it maps to kOpenEnd. A
  // cell_m below 1 is treated as 1 only for this division.
  auto metres = [&](int64_t cell) {
    return cell >= kOpenEnd / std::max<int64_t>(cell_m, 1) ? kOpenEnd : cell * cell_m;
  };
  auto widen = [](int& first, int& last, int line) {
    if (line == 0) return;
    first = first == 0 ? line : std::min(first, line);
    last = std::max(last, line);
  };
  size_t i = 0, j = 0;
  int64_t at = 0;
  while (at < end) {
    while (i + 1 < old.steps.size() && old.steps[i + 1].first_cell <= at) ++i;
    while (j + 1 < now.steps.size() && now.steps[j + 1].first_cell <= at) ++j;
    int64_t next = end;
    if (i + 1 < old.steps.size()) next = std::min(next, old.steps[i + 1].first_cell);
    if (j + 1 < now.steps.size()) next = std::min(next, now.steps[j + 1].first_cell);
    // A side with no step in force at `at` (no steps at all, or a first step past 0) stores
    // nothing to compare.
    const bool both = i < old.steps.size() && j < now.steps.size() &&
                      old.steps[i].first_cell <= at && now.steps[j].first_cell <= at;
    if (both && old.steps[i].value != now.steps[j].value) {
      const Step& o = old.steps[i];
      const Step& n = now.steps[j];
      if (out.empty() || out.back().to_m != metres(at) || out.back().old_value != o.value ||
          out.back().new_value != n.value) {
        out.push_back({metres(at), metres(next), o.value, n.value, 0, 0, 0, 0});
      }
      Stretch& s = out.back();
      s.to_m = metres(next);
      widen(s.old_line_first, s.old_line_last, o.line);
      widen(s.new_line_first, s.new_line_last, n.line);
    }
    if (next <= at) break;  // steps out of order: nothing further is sound
    at = next;
  }
  return out;
}

}  // namespace scenario::authoring
