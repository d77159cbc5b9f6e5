#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "authoring/text/text_rows.h"
#include "authoring/timetable/running_model.h"
#include "compiler/diagnostic.h"
#include "compiler/row_kinds.h"
#include "model/build_state.h"

namespace scenario::authoring {

// What the item stream cannot see: the readers take items, not lines, so a
// row short of a value silently borrows the next row's first item. The lint
// reads each line as the author meant it, one row per line, against the row
// table, and judges what the rows say together.

/// One row as the lint read it: its kind, its line and its values as written
/// (views into the text, which the row must not outlive), with their places.
struct LintedRow {
  RowId kind;
  int line = 0;
  std::vector<RowItem> values;
  /// False when the builder reads other values than the row shows, or
  /// fails on them: a value missing or unreadable, items without commas,
  /// a value outside its range.
  bool complete = true;
};

/// A row that takes values from the lines after it, short of values or
/// written without commas: the builder loses the rows whose key items it
/// takes, and with them whatever is wrong there.
struct ShortRow {
  int line = 0;
  /// The value that takes the next line's key item, and that item as shown.
  std::string value_name;
  std::string taken_key;
  /// The lines whose first item the row takes, in order.
  std::vector<int> swallowed_lines;
  /// The row mended, as the author would mend it: `length` bytes of the
  /// text from byte `at` become `mend`, which stays on the row's line.
  size_t at = 0;
  size_t length = 0;
  std::string mend;
};

struct LintResult {
  std::vector<Diagnostic> diagnostics;
  std::vector<LintedRow> rows;
  std::vector<ShortRow> short_rows;
};

/// What lint_text keeps: everything, or only the diagnostics that carry a
/// builder's code (no row).
enum class LintScope { kEverything, kCodes };

/// Encoding, key words, headers, value counts and number forms of one text;
/// its rows point into `text`.
LintResult lint_text(SourceOrigin::File file, std::string_view text,
                     LintScope scope = LintScope::kEverything);

/// What only the bytes of a saved text show, as lint_text words it: a
/// byte-order mark, UTF-8 text, bytes code page 1252 leaves undefined. An
/// editor hands over decoded text, where none of these can be seen.
std::vector<Diagnostic> encoding_problems(SourceOrigin::File file, std::string_view bytes);

/// What the rows of both texts say together: objects beyond the route,
/// stations out of order, times going backwards, schedules faster than the
/// speed limits allow at `rates` (see schedule_of). Where a speed or
/// slow-down row has a fault, the schedule is not judged; `unjudged_at`,
/// when given, gets that row's line if a pair of timed stations would
/// otherwise have been (else it is left).
std::vector<Diagnostic> lint_semantics(const LintResult& line, const LintResult& train,
                                       int* unjudged_at = nullptr, const RunningRates& rates = {});

}  // namespace scenario::authoring
