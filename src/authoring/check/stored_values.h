#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/text/text_rows.h"
#include "compiler/row_kinds.h"

namespace scenario::authoring {

// What the builder keeps of a value where that is not the value as
// written: the low bits of a field too narrow for a value outside its
// range, and for a value inside it the steps, raises and clears of the
// writers and readers, from their own functions.

/// What the rows before a row say about how its values are stored.
struct StoredContext {
  /// No station row came before.
  bool first_station = true;
  /// The previous montagna range's end and line, once there is one.
  std::optional<int64_t> previous_montagna_end_m;
  int previous_montagna_line = 0;
};

/// Moves `context` past a row of `kind` at `line` with its values as
/// written: what the rows after it are stored against.
void note_row(StoredContext& context, RowId kind, int line, const std::vector<RowItem>& values);

/// ", and stores it as 56 per mille": what the builder keeps of `v`, outside
/// the range of value `name`, where that is not `v` itself; "" when it is.
/// `row` holds the row's values as read (nothing where unreadable).
std::string kept_as(RowId kind, std::string_view name, int64_t v,
                    const std::vector<std::optional<int64_t>>& row);

/// For `v` inside its range: what the builder stores instead of it, why,
/// and what to write, or nothing when it stores `v` as written.
std::optional<std::string> stored_otherwise(RowId kind, std::string_view name, int64_t v,
                                            const std::vector<std::optional<int64_t>>& row,
                                            const StoredContext& context);

/// The step a value is stored in: 5 for the speeds kept in fifths, else 1.
int64_t value_step(RowId kind, std::string_view name);

}  // namespace scenario::authoring
