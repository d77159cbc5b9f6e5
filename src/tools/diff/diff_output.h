#pragma once

#include <ostream>

#include "authoring/diff/scenario_diff.h"
#include "tools/diff/diff_command.h"

namespace scenario::tools {

// The changes as the command prints them: one line per change, its place
// first as path:line: so that editors and terminals link it; or JSON, one
// change at a time, so that a long list never stands whole in memory twice.

/// Text: a header naming both sides, the changes under their sections'
/// titles, and a count; "no change" when there is none.
void write_diff_text(const authoring::ScenarioDiff& diff, const DiffSides& sides,
                     const authoring::DiffOptions& options, std::ostream& out);

/// JSON: both sides' forms and texts, the options, and every change with
/// its places, values and words.
void write_diff_json(const authoring::ScenarioDiff& diff, const DiffSides& sides,
                     const authoring::DiffOptions& options, std::ostream& out);

/// One note per description with rows the readers cannot read as written,
/// for standard error: they do not change the status.
void write_side_notes(const authoring::ScenarioDiff& diff, const DiffSides& sides,
                      std::ostream& err);

}  // namespace scenario::tools
