#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/row_kinds.h"
#include "model/station_table.h"

namespace scenario::authoring {

// What a row occupies besides the cell its object stands in: the cells the
// builder marks for it (a signal's approach cells, a slow-down's warning
// board and the cells before it, a station's stop and approach cells) and a
// station's area. A later object in any of those cells collides with it, so
// an author needs to see them before placing one.

/// One part of a footprint: the cells first_cell .. last_cell, or for a
/// station's area the metres alone (cells -1).
struct Footprint {
  int64_t from_m = 0;
  int64_t to_m = 0;
  int64_t first_cell = -1;
  int64_t last_cell = -1;
  /// "cell", "approach", "warning", "before_warning", "start", "end", "area"
  /// or "stop".
  std::string_view role;
};

/// The footprint of a row whose object took `cell` (-1: none, and so no
/// footprint), from its items as written: the writers' own cell functions
/// on the values the reader took. A kind that marks nothing else gives its
/// cell alone.
std::vector<Footprint> row_footprint(RowId kind, const std::vector<std::string>& items,
                                     int64_t cell);

/// A station's area, stop and approach cells, from its laid-out record.
std::vector<Footprint> station_footprint(const StationRecord& r);

/// The footprint in words, for a tip: "warning board in cell 157 (7850 m),
/// cells 153 to 156 before it, ...".
std::string footprint_text(const std::vector<Footprint>& parts);

}  // namespace scenario::authoring
