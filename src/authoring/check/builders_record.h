#pragma once

#include <cstdint>
#include <vector>

#include "compiler/diagnostic.h"

namespace scenario::authoring {

// What the builder itself records for two texts, told among check's
// diagnostics: check reads on past a code where the builder stops, so its
// own account and the builder's must be matched up.

struct CompileReport;

/// True when both diagnostics point into the same row of the same text.
bool same_row(const Diagnostic& a, const Diagnostic& b);

/// What a compile recorded, `code` being its error code or its fatal code,
/// as one diagnostic at the place the compile names.
Diagnostic diagnostic_from_report(const CompileReport& r, int32_t code);

/// The same, told as `check` tells it where one of `checked` (check's
/// diagnostics of the same texts) names that code at that row: what is
/// wrong with the item and how to mend it, rather than the code's meaning.
Diagnostic explained_report(const CompileReport& r, int32_t code,
                            const std::vector<Diagnostic>& checked);

/// Puts `code`, what the builder itself records for the texts (`built`,
/// a compile without check mode), among `all`: check's own account of it
/// where there is one, else the compile's. A code at a row is where the
/// builder stops reading that text: the one note of that text that says
/// so goes there.
void include_builders_record(std::vector<Diagnostic>& all, const CompileReport& built,
                             int32_t code);

}  // namespace scenario::authoring
