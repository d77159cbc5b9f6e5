#pragma once

#include <vector>

#include "compiler/diagnostic.h"

namespace scenario::authoring {

/// The rows the row at `line` of `file` is tied to by `published` (the
/// diagnostics of its scenario, current): the notes of its diagnostics, as
/// the object already in its cell, and the rows of the diagnostics whose
/// notes point at it. Where the builder stops reading is no such tie. In
/// the order found, each place once.
std::vector<SourceOrigin> other_places(const std::vector<Diagnostic>& published,
                                       SourceOrigin::File file, int line);

}  // namespace scenario::authoring
