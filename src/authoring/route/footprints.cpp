/*
 * Works out which cells and metres a row or a station occupies besides its own cell, using the
 * same cell functions the writers use, and puts the result into words. row_footprint reads the
 * row's items with whole_number, as the reader does. A value the reader would not take adds no
 * extra parts, and the row falls back to its cell alone. station_footprint works from the laid-out
 * record. footprint_text joins either list into one text and gathers all approach cells into a
 * single clause at the end.
 */
#include "authoring/route/footprints.h"

#include <optional>

#include "compiler/item_scan.h"
#include "model/cell_geometry.h"
#include "model/cell_writers.h"

namespace scenario::authoring {

namespace {

Footprint cells(int64_t first, int64_t last, std::string_view role) {
  // to_m is the start of the cell after `last`, so the range covers the last cell entirely.
  return {cell_start_m(first), cell_start_m(last + 1), first, last, role};
}

// The value at `i` as the reader takes it, when it is a whole number that
// fits the writer's 32 bits.
std::optional<int32_t> value_at(const std::vector<std::string>& items, size_t i) {
  // Gives nothing for a missing item, a value that is not a whole number, or one outside 32 bits.
  if (i >= items.size()) return std::nullopt;
  const WholeNumber n = whole_number(items[i]);
  if (n.form != NumberForm::kWhole || n.value < INT32_MIN || n.value > INT32_MAX) {
    return std::nullopt;
  }
  return static_cast<int32_t>(n.value);
}

void add_slow_down(std::vector<Footprint>& out, const std::vector<std::string>& items) {
  // start_m, speed_kmh, length_m, start_end_flag, warning_cells
  const std::optional<int32_t> x = value_at(items, 0), l = value_at(items, 2),
                               f_ta = value_at(items, 4);
  // Items 0, 2 and 4 are needed. If any one fails, nothing is added, and row_footprint then gives
  // the cell alone.
  if (!x || !l || !f_ta) return;
  const SlowDownCells c = slow_down_cells(*x, *l, *f_ta);
  if (c.warning) out.push_back(cells(*c.warning, *c.warning, "warning"));
  if (!c.before_warning.empty()) {
    // Nearest the board first: the run goes from the last one up.
    out.push_back(cells(c.before_warning.back(), c.before_warning.front(), "before_warning"));
  }
  out.push_back(cells(c.start, c.start, "start"));
  // The end is added only when it lies in a cell other than the start's.
  if (c.end != c.start) out.push_back(cells(c.end, c.end, "end"));
}

std::string cell_words(const Footprint& f) {
  const std::string metres = std::to_string(f.from_m) + " m";
  if (f.first_cell == f.last_cell) {
    return "cell " + std::to_string(f.first_cell) + " (" + metres + ")";
  }
  return "cells " + std::to_string(f.first_cell) + " to " + std::to_string(f.last_cell) + " (" +
         metres + " to " + std::to_string(f.to_m) + " m)";
}

}  // namespace

std::vector<Footprint> row_footprint(RowId kind, const std::vector<std::string>& items,
                                     int64_t cell) {
  std::vector<Footprint> out;
  // A negative cell means the object took none, so the result stays empty, without the fallback to
  // the cell.
  if (cell < 0) return out;
  if (kind == RowId::kSignal) {
    out.push_back(cells(cell, cell, "cell"));
    for (const int64_t a : signal_approach_cells(cell)) out.push_back(cells(a, a, "approach"));
  } else if (kind == RowId::kSlowDown) {
    add_slow_down(out, items);
  }
  // Kinds that mark nothing else, and slow-downs whose items failed, get their own cell alone.
  if (out.empty()) out.push_back(cells(cell, cell, "cell"));
  return out;
}

std::vector<Footprint> station_footprint(const StationRecord& r) {
  std::vector<Footprint> out;
  // The area has metres only (cells -1). Station kinds from kFirstKindWithoutCells up get the area
  // and nothing more.
  out.push_back({r.area_start_m, r.area_end_m, -1, -1, "area"});
  if (r.station_kind >= kFirstKindWithoutCells) return out;
  const StationCells c = station_cells(r);
  if (c.stop) out.push_back(cells(*c.stop, *c.stop, "stop"));
  // Halves round to even, so two approach codes may share a cell.
  for (size_t k = 0; k < c.approach.size(); ++k) {
    if (k > 0 && c.approach[k] == c.approach[k - 1]) continue;
    out.push_back(cells(c.approach[k], c.approach[k], "approach"));
  }
  return out;
}

// The parts are joined by ", " in order. "start", "end" and "stop" reach the last branch and read,
// for example, "stop in cell 40" followed by its metres. Approach cells are collected and added
// last: cells 100 and 102 give "approach codes in cells 100, 102".
std::string footprint_text(const std::vector<Footprint>& parts) {
  std::string out;
  const auto add = [&](const std::string& s) { out += (out.empty() ? "" : ", ") + s; };
  std::vector<int64_t> approach;
  for (const Footprint& f : parts) {
    if (f.role == "area") {
      add("area " + std::to_string(f.from_m) + " to " + std::to_string(f.to_m) + " m");
    } else if (f.role == "approach") {
      approach.push_back(f.first_cell);
    } else if (f.role == "before_warning") {
      add(cell_words(f) + " before the board");
    } else if (f.role == "warning") {
      add("warning board in " + cell_words(f));
    } else if (f.role == "cell") {
      add(cell_words(f));
    } else {
      add(std::string(f.role) + " in " + cell_words(f));
    }
  }
  if (!approach.empty()) {
    std::string cells_list;
    for (const int64_t c : approach) {
      cells_list += (cells_list.empty() ? "" : ", ") + std::to_string(c);
    }
    add("approach code" + std::string(approach.size() > 1 ? "s in cells " : " in cell ") +
        cells_list);
  }
  return out;
}

}  // namespace scenario::authoring
