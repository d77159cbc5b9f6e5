#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/check/builders_record.h"
#include "authoring/diff/profile_steps.h"
#include "authoring/diff/scenario_diff.h"
#include "authoring/route/cell_values.h"
#include "model/cell_geometry.h"

namespace scenario::authoring {

// Two versions compared as the builder would write them: each side's two
// descriptions compiled exactly as the builder compiles them, then the
// cells, the station table, the profiles and the line plan compared. What
// an author sees here is what changed for the player, including what a
// change did that was not meant (a moved slow-down's warning board on
// another cell, points the build adds moving with it).

struct CompiledOptions {
  /// Cells of one kind within this many cells of their old cell count as
  /// moved: the text comparison's distance in cells, rounded up.
  int64_t within_cells = 20;
  /// The names both sides compile under: the compile writes them into the
  /// station table, and shared names do not show as a change.
  std::string scenario_name = "SCENARIO";
  std::string train_code = "T1";
};

/// `within_m` in cells, rounded up: 1000 m is 20 cells, 1001 m 21.
int64_t within_cells(int64_t within_m);

/// What one side's compile recorded.
struct CompiledOutcome {
  /// The code the builder records (0: none) and where it stops.
  int32_t code = 0;
  BuildersRecord record;
  /// 1250 or 1251: a reserved slot was taken and the builder writes no
  /// file; compared is then nothing at all.
  int32_t fatal = 0;
  /// The line reader stopped before it made a grid: no file either.
  bool no_grid = false;

  bool writes_files() const { return fatal == 0 && !no_grid; }
};

/// A row of one side's texts, as the check-mode compile logged it.
struct CompiledRow {
  RowId kind = RowId::kRouteLength;
  SourceOrigin::File file = SourceOrigin::File::kNone;
  int line = 0;
  /// Its first value when that is a position that reads; else none.
  std::optional<int64_t> at_m;
};

/// The rows behind a run: an old and a new row of one kind paired in
/// order, or a row on one side only.
struct RunRow {
  RowId kind = RowId::kRouteLength;
  std::optional<CompiledRow> old_row;
  std::optional<CompiledRow> new_row;
};

/// One thing written into cells that differs: a cell's object, or the
/// approach code a cell carries for a signal or a stop further on.
/// Neighbouring cells of one kind that moved by the same shift and changed
/// nothing else are one change with several cells.
struct CellChange {
  /// The cell kind in words ("slow-down warning board"), or "approach to
  /// signal", "approach to station stop".
  std::string what;
  /// change_bit(kAdded | kRemoved | kMoved | kChanged).
  uint16_t kinds = 0;
  /// Ascending; empty on the side the object is missing from.
  std::vector<int64_t> old_cells;
  std::vector<int64_t> new_cells;
  /// The values of the first and the last cell of the change (the new
  /// side's, the old side's when removed), by their names; `last_values`
  /// only when the change holds several cells.
  std::vector<NamedValue> values;
  std::vector<NamedValue> last_values;
  /// A single cell whose values differ: each one that does.
  std::vector<ValueChange> changed;
  /// No row's cells cover it on either side: the build adds it
  /// (abbattimento points at high speed, montagna markers).
  bool by_build = false;
};

/// Changes whose cells lie together, and the rows that placed them.
struct CellRun {
  int64_t first_cell = 0;
  int64_t last_cell = 0;
  std::vector<RunRow> rows;
  std::vector<CellChange> changes;
};

/// A slot of the station table whose contents differ. Stations are paired
/// by name, then by position; board texts by text, then by order; the
/// fixed slots field by field.
struct SlotChange {
  /// "station", "board text", or the fixed slot's role.
  std::string role;
  uint16_t kinds = 0;
  /// 0 on the side the slot's object is missing from.
  int old_slot = 0;
  int new_slot = 0;
  /// Stations: their names; board texts: their texts (code page 1252).
  std::string old_name;
  std::string new_name;
  /// Every value that differs, the name aside; all of them when added or
  /// removed.
  std::vector<ValueChange> values;
};

/// A profile stretch whose stored value differs.
struct CompiledStretch {
  Section section = Section::kLineSpeed;
  Stretch stretch;
};

/// The line plans compared point by point.
struct PlanComparison {
  bool same = true;
  /// The first metre where the points differ, or where one side has a
  /// point and the other none.
  std::optional<int64_t> first_m;
  /// The most two points of one metre lie apart, and where.
  double max_apart_m = 0;
  int64_t max_at_m = 0;
  /// Metres with a point on one side only.
  int64_t one_side_rows = 0;
  /// Heading of each plan's last step, clockwise from +y in degrees.
  std::optional<double> old_heading_deg;
  std::optional<double> new_heading_deg;
};

struct CompiledDiff {
  std::string scenario_name;
  std::string train_code;
  CompiledOutcome old_outcome;
  CompiledOutcome new_outcome;
  /// In route order.
  std::vector<CellRun> runs;
  /// Stations in route order, then board texts, then the fixed slots.
  std::vector<SlotChange> slots;
  std::vector<CompiledStretch> profiles;
  PlanComparison plan;

  /// True when anything written differs.
  bool changed() const;
};

/// Both sides' descriptions compiled as the builder compiles them, and what
/// they write compared. Each side must hold both descriptions (the caller
/// refuses a side without). Throws FileError only on a fault of the compile
/// stage itself.
CompiledDiff compare_compiled(const ScenarioSide& old_side, const ScenarioSide& new_side,
                              const CompiledOptions& options);

}  // namespace scenario::authoring
