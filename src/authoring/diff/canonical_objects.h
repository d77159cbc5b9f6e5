#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/build_state.h"

namespace scenario::authoring {

// A description text as one line per object, for a line-oriented diff (git's
// textconv): values by their names, positions on the object's own line and
// no line numbers, so that layout is no change and a move that keeps the
// object's rank among its kind is one changed line.

/// The text's canonical lines (UTF-8, no line ends): a header line; the
/// general rows in text order; then kind by kind in the row table's order,
/// kinds the builder reads in any order sorted by position, the others in
/// text order, so that a reordering shows; then the rows no reader takes.
/// Items are never cut: a cut would hide a change.
std::vector<std::string> canonical_lines(SourceOrigin::File file, std::string_view text);

}  // namespace scenario::authoring
