#include "authoring/diff/compiled_diff.h"

namespace scenario::authoring {

int64_t within_cells(int64_t within_m) { return (within_m + kCellLengthM - 1) / kCellLengthM; }

bool CompiledDiff::changed() const { return false; }

CompiledDiff compare_compiled(const ScenarioSide&, const ScenarioSide&, const CompiledOptions&) {
  return {};
}

}  // namespace scenario::authoring
