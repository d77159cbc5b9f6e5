#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "authoring/check/lint.h"
#include "authoring/route/cell_values.h"
#include "compiler/row_kinds.h"
#include "model/build_state.h"

namespace scenario::authoring {

// A description text as the objects it places: one per row, its values as
// the builder reads them. Two versions of a text are compared through these,
// so whatever leaves every value as read (blanks, column alignment, line
// ends, leading zeros, a "+", quotes, the case of a key the key test
// ignores, the preamble and the headers) is no change.

/// One row as the comparison sees it: its kind, its place in its text and
/// its values as the builder reads them, each under its name in the row
/// table.
struct SceneObject {
  RowId kind = RowId::kRouteLength;
  SourceOrigin::File file = SourceOrigin::File::kNone;
  int line = 0;
  /// The first value when the kind's first value is a position
  /// ("position_m", "start_m") and it reads as a whole number; nothing for
  /// general rows and unreadable positions.
  std::optional<int64_t> at_m;
  /// Every value but the position, in row order. A number is its
  /// whole_number value (an empty item is 0, "+30" and "0030" are 30). A
  /// text is its text_value (no quotes), in code page 1252. A number item
  /// that does not read is kept as written, a string, and `unreadable`
  /// names it.
  std::vector<NamedValue> values;
  std::vector<std::string_view> unreadable;
  /// Curves: the side and class from the key, the only place they are
  /// written.
  std::optional<CurveKey> curve;
  /// Stations: the name (the last value), kept apart because it identifies
  /// the station. Code page 1252.
  std::string_view name;
  /// LintedRow::complete: false when the builder reads other values than
  /// the row shows.
  bool complete = true;
};

/// A row whose key no kind takes, as its items (blanks trimmed).
struct UnreadRow {
  int line = 0;
  std::vector<std::string_view> items;
};

struct TextObjects {
  SourceOrigin::File file = SourceOrigin::File::kNone;
  /// Text order.
  std::vector<SceneObject> objects;
  /// Rows past the preamble that no kind takes, text order.
  std::vector<UnreadRow> unrecognised;
  /// Lines the builder reads otherwise than they are written (a row cut
  /// short, a value that does not read, bytes the readers refuse): how
  /// many, and the first one's line (0: none).
  int errors = 0;
  int first_error_line = 0;
  /// lint_text's rows, which the profiles are filled from.
  std::vector<LintedRow> rows;
};

/// The objects of one description text. Everything points into `text`,
/// which must outlive the result. Total: any bytes give a result.
TextObjects objects_of(SourceOrigin::File file, std::string_view text);

}  // namespace scenario::authoring
