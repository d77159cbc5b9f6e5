#include "authoring/check/lint_profiles.h"

#include <fmt/format.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "authoring/check/lint_parts.h"
#include "model/cell_geometry.h"
#include "model/profile_fill.h"

namespace scenario::authoring {
namespace {

using File = SourceOrigin::File;
using lint_parts::item_value;
using lint_parts::make;

/// "90 km/h", "-5 per mille", "30"; the row above's value, unreadable,
/// still needs words.
std::string value_text(std::optional<int64_t> v, const RowValue& value) {
  if (!v) return "the value of the row above";
  return value.unit.empty() ? fmt::format("{}", *v) : fmt::format("{} {}", *v, value.unit);
}

/// The warnings of one kind's rows: a row at or behind the fill index of
/// the rows above.
void profile_order(File file, const std::vector<LintedRow>& rows, RowId kind, int32_t limit,
                   int32_t grid_last, std::vector<Diagnostic>& out) {
  const RowKind& k = row_kind(kind);
  std::optional<int64_t> running = 0;  // every running value starts at 0
  const LintedRow* filler = nullptr;   // the row whose fill took the index where it stands
  bool any = false;
  profile_fill_steps(rows, kind, limit, grid_last, [&](const ProfileFillStep& step) {
    const LintedRow& r = step.row;
    const int32_t index = step.fill.first;
    const int32_t c = step.cell;
    const int32_t p = step.position_m;
    const ProfileFill& fill = step.fill;
    if (any && c <= index) {
      const std::string this_value = value_text(step.value, k.values[1]);
      const std::string above = value_text(running, k.values[1]);
      std::string message;
      if (c > 0 && fill.end > fill.first) {
        message = fmt::format(
            "\"{}\" at {} m (cell {}) comes after the cells up to {} are filled: the builder "
            "never goes back, so it writes cell {} ({} m) with {}{}, and this row's {} holds from "
            "cell {} ({} m) up to the next \"{}\" row",
            k.key, p, c, index - 1, fill.first, cell_start_m(fill.first), above,
            running ? ", the value of the row above" : "", this_value, fill.end,
            cell_start_m(fill.end), k.key);
        if (c < index) {
          message +=
              fmt::format("; cells {} to {} keep the values of the rows above", c, index - 1);
        }
        message += fmt::format("; give the \"{}\" rows in increasing position", k.key);
      } else {
        message = fmt::format(
            "\"{}\" at {} m writes no cell: its {} takes over from cell {} ({} m), where the {} "
            "of the row above would have gone; give the \"{}\" rows in increasing position, the "
            "first at 0",
            k.key, p, this_value, index, cell_start_m(index), above, k.key);
      }
      Diagnostic d = make(Severity::kWarning, "profile-order", file, r.line, r.values[0].column,
                          r.values[0].end_column, std::move(message));
      d.position_m = p;
      if (filler != nullptr && index > 0) {
        d.notes.push_back(
            {{file, filler->line, filler->values[0].column, {}},
             fmt::format("the cells up to {} are filled once this row is read", index - 1)});
      }
      out.push_back(std::move(d));
    }
    if (fill.end > fill.first) filler = &r;
    running = step.value;
    any = true;
  });
}

std::optional<int64_t> route_length(const LintResult& line) {
  std::optional<int64_t> route_m;
  for (const LintedRow& r : line.rows) {
    if (r.kind == RowId::kRouteLength && !r.values.empty()) route_m = item_value(r.values[0].text);
  }
  return route_m;
}

}  // namespace

void profile_fill_steps(const std::vector<LintedRow>& rows, RowId kind, int32_t limit,
                        int32_t grid_last,
                        const std::function<void(const ProfileFillStep&)>& visit) {
  const size_t value_count = row_kind(kind).values.size();
  int32_t index = 0;
  for (const LintedRow& r : rows) {
    // A row short of values, or written without commas, takes its position
    // from other items: what it fills is not what it shows.
    if (r.kind != kind || r.values.size() != value_count) continue;
    const std::optional<int64_t> p = item_value(r.values[0].text);
    if (!p || *p < std::numeric_limits<int32_t>::min() || *p > std::numeric_limits<int32_t>::max())
      continue;
    if (!has_room(grid_last, static_cast<double>(*p), kObjectRoomM)) continue;
    const int32_t c = cell_below(static_cast<double>(*p));
    const ProfileFill fill = profile_fill(index, c, limit);
    visit({r, static_cast<int32_t>(*p), item_value(r.values[1].text), c, fill});
    index = fill.end;
  }
}

std::vector<Diagnostic> lint_profile_order(const LintResult& line, const LintResult& train) {
  std::vector<Diagnostic> out;
  const std::optional<int64_t> route_m = route_length(line);
  // Without a route length the line text has its own error, and the train's
  // fill has no end to stop at.
  if (!route_m || *route_m < 0 || *route_m > std::numeric_limits<int32_t>::max() - kGridMarginM)
    return out;
  const int32_t last = cell_below(static_cast<double>(*route_m + kGridMarginM));
  // The line reader skips the cells past the grid rather than stopping
  // there; the train reader's fill stops at the grid's last index.
  profile_order(File::kLineDescription, line.rows, RowId::kGradient,
                std::numeric_limits<int32_t>::max(), last, out);
  for (const RowId kind : {RowId::kSpeedLimit, RowId::kAdhesion}) {
    profile_order(File::kTrainDescription, train.rows, kind, last, last, out);
  }
  return out;
}

}  // namespace scenario::authoring
