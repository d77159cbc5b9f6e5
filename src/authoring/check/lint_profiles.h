#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "authoring/check/lint.h"
#include "compiler/diagnostic.h"
#include "model/profile_fill.h"

namespace scenario::authoring {

/// One gradient, speed or adhesion row as its reader fills it.
struct ProfileFillStep {
  const LintedRow& row;
  int32_t position_m;
  /// The row's value; nothing when it does not read.
  std::optional<int64_t> value;
  /// The cell the row's position falls in.
  int32_t cell;
  /// The cells written with the running value, the one before this row's:
  /// `fill.first` is the fill index when the row is read.
  ProfileFill fill;
};

/// The rows of `kind` in text order, each filled as the reader fills it
/// from the index 0, which never passes `limit`: visit(step). Rows short of
/// values, with a position that does not read or leaves no room on a grid
/// whose last index is `grid_last`, are passed over: what they fill is not
/// what they show, and the lint reports them.
void profile_fill_steps(const std::vector<LintedRow>& rows, RowId kind, int32_t limit,
                        int32_t grid_last,
                        const std::function<void(const ProfileFillStep&)>& visit);

/// Gradient, speed and adhesion rows that are not beyond the previous row
/// of their kind, cell by cell. The readers fill the cells in text order and
/// never go back, so such a row gives the previous value one more cell and
/// its own value starts past the cells already filled: each warning names
/// the cells that get which value.
std::vector<Diagnostic> lint_profile_order(const LintResult& line, const LintResult& train);

}  // namespace scenario::authoring
