/*
 * Works out how the builder stores a value differently from how it is written, in words for lint
 * messages. kept_as gives a short clause for values a field wraps, montagna types, signal times
 * and station times whose minutes or seconds carry. stored_otherwise gives a whole sentence for
 * values the builder rounds, raises or clears, judged with the row's other values and a
 * StoredContext. note_row brings that context forward one row at a time in text order. Each row
 * must pass through note_row before the rows after it are judged.
 */
#include "authoring/check/stored_values.h"

#include <fmt/format.h>

#include "authoring/check/lint_parts.h"
#include "authoring/route/cell_values.h"
#include "authoring/text/clock_text.h"
#include "model/cell_writers.h"
#include "model/rounding.h"
#include "model/station_table.h"
#include "model/track_cell.h"

namespace scenario::authoring {
namespace {

using lint_parts::unchanged;
using lint_parts::value_index;

/// The value named `n` of the row, as read.
std::optional<int64_t> named_value(RowId kind, const std::vector<std::optional<int64_t>>& row,
                                   std::string_view n) {
  // Indices follow the kind's value order; a row read short of that value gives nothing.
  const int i = value_index(kind, n);
  return i >= 0 && static_cast<size_t>(i) < row.size() ? row[static_cast<size_t>(i)] : std::nullopt;
}

/// "write 90 or 95": the two neighbours of `v` on the step.
std::string neighbours(int64_t v, int64_t step) {
  // The floored remainder keeps negatives right: 92 on step 5 gives "write 90 or 95", and -3 gives
  // "write -5 or 0".
  const int64_t below = v - ((v % step) + step) % step;
  return fmt::format("write {} or {}", below, below + step);
}

/// The right-hand speed a board shows for `left` and `right`, or nothing
/// where the pair does not fit the board's value.
std::optional<int64_t> shown_right_speed(int64_t left, int64_t right) {
  const RowValue& l = row_kind(RowId::kSpeedBoards).values[1];
  // A left speed outside the range of the board row's second value gives nothing rather than a
  // pair the board cannot hold.
  if (left < l.min || left > l.max) return std::nullopt;
  return board_speeds(board_value(static_cast<int32_t>(left), static_cast<int32_t>(right)))
      .right_kmh;
}

}  // namespace

// Returns an empty string when the value is kept as written, or else a clause to add to a message;
// `row` holds the row's values as read, in the kind's order.
std::string kept_as(RowId kind, std::string_view name, int64_t v,
                    const std::vector<std::optional<int64_t>>& row) {
  const auto named = [&](std::string_view n) { return named_value(kind, row, n); };
  int64_t kept = v;
  std::string unit;
  switch (kind) {
    case RowId::kGradient:
      // The cell holds gradient + 100 in a byte.
      kept = int64_t{low8(v + 100)} - 100;
      unit = " per mille";
      break;
    case RowId::kAdhesion:
      kept = low8(v);
      break;
    case RowId::kMontagna:
      // Above 10 the type is compared less 10, so 13 kept as 3 gives no clause; only a type the
      // byte changes does.
      kept = low8(v > 10 ? v - 10 : v);
      if (kept == (v > 10 ? v - 10 : v)) return {};
      return fmt::format(", and stores it as type {}", kept);
    case RowId::kSignal:
      // Only a signal whose left_type is 2 has its time checked here; any other signal, or any
      // other value, gives no clause.
      if (name != "time" || named("left_type") != 2) return {};
      kept = low8(v);
      break;
    case RowId::kSlowDown:
    case RowId::kAbbattimento:
      if (name == "speed_kmh" || name == "second_speed") kept = low16(v);
      break;
    case RowId::kStation: {
      // Minutes and seconds carry over into the next unit; an hour has none.
      if (name != "minutes" && name != "seconds") return {};
      const auto h = named("hours"), m = named("minutes"), s = named("seconds");
      // All three parts must read, and a negative total gives no clause.
      if (!h || !m || !s) return {};
      const int64_t t = clock_seconds(*h, *m, *s, unchanged);
      if (t < 0) return {};
      return fmt::format(", and the time counts as {}", clock_text(t));
    }
    default:
      break;
  }
  // No clause when the stored value equals the written one.
  if (kept == v) return {};
  return fmt::format(", and stores it as {}{}", kept, unit);
}

int64_t value_step(RowId kind, std::string_view name) {
  // Line speeds and the boards' right-hand speeds go in steps of 5 km/h; every other value goes in
  // steps of 1.
  if (kind == RowId::kSpeedLimit && name == "speed_kmh") return 5;
  if (kind == RowId::kSpeedBoards && name.starts_with("right_speed_")) return 5;
  return 1;
}

// A sentence when the builder will store v as another value, with the reason and what to write
// instead; nothing when v is kept or the row lacks what the judgement needs.
std::optional<std::string> stored_otherwise(RowId kind, std::string_view name, int64_t v,
                                            const std::vector<std::optional<int64_t>>& row,
                                            const StoredContext& context) {
  const auto named = [&](std::string_view n) { return named_value(kind, row, n); };
  switch (kind) {
    case RowId::kSpeedLimit: {
      // A multiple of 5 is kept as written, so only other speeds get a sentence.
      if (name != "speed_kmh" || v % 5 == 0) return std::nullopt;
      const int64_t stored = int64_t{5} * speed_code(static_cast<int32_t>(v));
      return fmt::format(
          "{} {} is stored as {} km/h: the builder keeps a line speed as round(speed / 5) in one "
          "byte, so in steps of 5 km/h; {}",
          name, v, stored, neighbours(v, 5));
    }
    case RowId::kSpeedBoards: {
      if (!name.starts_with("right_speed_") || v % 5 == 0) return std::nullopt;
      // right_speed_a_kmh goes with left_speed_a_kmh.
      const std::string left_name = "left_" + std::string(name.substr(6));
      const std::optional<int64_t> left = named(left_name);
      if (!left) return std::nullopt;
      const std::optional<int64_t> stored = shown_right_speed(*left, v);
      if (!stored) return std::nullopt;
      return fmt::format(
          "{} {} is stored as {} km/h: the cell keeps round(left speed * 20 + right speed / 5), "
          "so a right-hand speed goes in steps of 5 km/h; {}",
          name, v, *stored, neighbours(v, 5));
    }
    case RowId::kSignal: {
      if (name != "time" || named("left_type") != 2) return std::nullopt;
      const int32_t stored = raised_signal_time(static_cast<int32_t>(v));
      // A time that raised_signal_time leaves as it is gives no sentence.
      if (stored == v) return std::nullopt;
      return fmt::format(
          "{} {} is stored as {}: for a signal whose left_type is 2 the builder raises a time of "
          "1 to 100 to 101; write 0 or a time from 101 on",
          name, v, stored);
    }
    case RowId::kMontagna: {
      const std::optional<int64_t> start = named("start_m");
      // Needs both this row's start and a previous range whose end read.
      if (name != "montagna_type" || !start || !context.previous_montagna_end_m) {
        return std::nullopt;
      }
      const int64_t type = v > 10 ? v - 10 : v;
      // A type that is already the joined one, or a range that does not join the previous one,
      // keeps its type.
      if (type == kJoinedMontagnaType ||
          !montagna_joins_previous(*start, *context.previous_montagna_end_m)) {
        return std::nullopt;
      }
      // The gap is negative when the ranges overlap: a start at 1000 m after an end at 1100 m
      // reads "100 m before".
      const int64_t gap = *start - *context.previous_montagna_end_m;
      return fmt::format(
          "{} {} is stored as {}: this range starts {} m {} the range of line {} ends, and the "
          "builder gives a range that starts 150 m or less after the previous one type {}; leave "
          "more room or write {}",
          name, v, kJoinedMontagnaType, gap < 0 ? -gap : gap, gap < 0 ? "before" : "after",
          context.previous_montagna_line, kJoinedMontagnaType,
          // Above 10 the range keeps its markers.
          kJoinedMontagnaType + (v > 10 ? 10 : 0));
    }
    case RowId::kStation: {
      // The first station's flags are always cleared: its area has used
      // them already, and the carried texts set them there all the same.
      if (v == 0 || context.first_station) return std::nullopt;
      if (name == "long_flag") {
        const std::optional<int64_t> length = named("length_m");
        // No sentence when the length does not read, or when it is at least kLongStationM.
        if (!length || *length >= kLongStationM) return std::nullopt;
        return fmt::format(
            "{} {} is stored as 0: the builder clears it for a station shorter than {} m (this "
            "one is {} m)",
            name, v, kLongStationM, *length);
      }
      if (name == "end_extension") {
        const std::optional<int64_t> station_kind = named("station_kind");
        // The kind is one byte; a value outside it has its range warning.
        if (!station_kind || *station_kind < 0 || *station_kind > 255 ||
            keeps_end_extension(static_cast<uint8_t>(*station_kind), false)) {
          return std::nullopt;
        }
        return fmt::format(
            "{} {} is stored as 0: the builder clears it for station kinds 5 to 8 (this one is "
            "kind {})",
            name, v, *station_kind);
      }
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

// A montagna row counts only with all its values, and only when its end, value 1, reads; otherwise
// the previous range stays in the context.
void note_row(StoredContext& context, RowId kind, int line, const std::vector<RowItem>& values) {
  if (kind == RowId::kStation) context.first_station = false;
  if (kind == RowId::kMontagna && values.size() == row_kind(kind).values.size()) {
    const WholeNumber end = whole_number(values[1].text);
    if (end.form == NumberForm::kWhole) {
      context.previous_montagna_end_m = end.value;
      context.previous_montagna_line = line;
    }
  }
}

}  // namespace scenario::authoring
