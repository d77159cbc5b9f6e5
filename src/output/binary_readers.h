#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/line_plan.h"
#include "model/station_table.h"
#include "model/track_cell.h"

namespace scenario {

// The compiled files read back, for the author tools: the inverse of the
// writers in binary_files.h, on the layouts of file_layout.h. A file the
// build could not have written is refused with the offset where it stops
// making sense.

/// Cells of a cell grid file. Returns false and fills `err` (naming the
/// offset) when the file is empty or its size is not a whole number of cells.
bool parse_cell_grid(std::string_view bytes, std::vector<TrackCell>* cells, std::string* err);

/// The 87 slots of a train file. Returns false and fills `err` (naming the
/// offset) when a record runs past the end or bytes follow the last record.
bool parse_train_file(std::string_view bytes, StationTable* table, std::string* err);

/// The two halves of a line plan file, row m of each giving x and y at
/// metre m: the model's own rows.
using PlanFile = PlanValues;

/// Returns false and fills `err` (naming the offset) on an unknown tag, an
/// element cut off by the end of the file, an empty file, or halves whose
/// rows do not carry the same tags.
bool parse_line_plan(std::string_view bytes, PlanFile* plan, std::string* err);

}  // namespace scenario
