#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/check/stored_values.h"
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
  /// The whole row stands in its key item, blanks where the commas belong:
  /// the builder reads it as a key it does not know.
  bool blank_separated = false;
  /// The key item as written: a curve's key is the only place its side and
  /// class stand.
  RowItem key{};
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

// What the lint suggests, for the editor's fixes to write: one source for
// the warning's words and the fix's text.

/// The key words of `zone` nearest to the key item `key`, at most three,
/// nearest first: the ones "unknown-key" names.
std::vector<std::string> key_word_suggestions(Zone zone, std::string_view key);

/// The header nearest to the item, or nothing: the one "header-misspelt"
/// names.
std::optional<std::string> header_suggestion(std::string_view item);

/// For a decimal number item ("12.5", "3e2"), the whole numbers on `step`
/// next to it, smaller first, one when it lies on the step: what
/// "not-whole-number" offers. Empty for any other item.
std::vector<int64_t> whole_number_suggestions(std::string_view item, int64_t step);

/// What the rows before `line` (lint_text's rows, in line order) say about
/// how the values of the row at `line` are stored.
StoredContext context_before(const std::vector<LintedRow>& rows, int line);

}  // namespace scenario::authoring
