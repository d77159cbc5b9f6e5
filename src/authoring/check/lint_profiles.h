#pragma once

#include <vector>

#include "authoring/check/lint.h"
#include "compiler/diagnostic.h"

namespace scenario::authoring {

/// Gradient, speed and adhesion rows that are not beyond the previous row
/// of their kind, cell by cell. The readers fill the cells in text order and
/// never go back, so such a row gives the previous value one more cell and
/// its own value starts past the cells already filled: each warning names
/// the cells that get which value.
std::vector<Diagnostic> lint_profile_order(const LintResult& line, const LintResult& train);

}  // namespace scenario::authoring
