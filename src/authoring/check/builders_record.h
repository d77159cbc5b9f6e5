#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "compiler/diagnostic.h"
#include "model/build_state.h"

namespace scenario::authoring {

// What the builder itself records for two texts, told among check's
// diagnostics: check reads on past a code where the builder stops, so its
// own account and the builder's must be matched up.

struct CompileReport;

/// One code the builder records, as check must tell it.
struct BuildersRecord {
  int32_t code = 0;
  /// Line 0: the builder names no row (a fatal code, the finishing pass, the
  /// end of a text); file kNone: nor a text.
  SourceOrigin at;
  /// The rule the code is told under at `at`.
  std::string_view rule;
  /// Exactly when the code carries a position of its own.
  std::optional<int32_t> position_m;
};

/// What a compile recorded, `code` being its error code or its fatal code.
BuildersRecord record_of(const CompileReport& r, int32_t code);

/// The same from the builder's own state after a compile, `code` being its
/// error code or the compile's fatal code. As in compile_in_memory, a code
/// of the finishing pass names no row; nor does a fatal code, whose holder
/// of cell 1 only check mode remembers.
BuildersRecord record_of(const BuildState& st, int32_t code);

/// True when `d` tells `r`: an error with the record's code, at its row
/// where it names one (else under its rule, in its text where it names
/// one), and at its position when it has one. A diagnostic without the
/// position does not tell a record that has one: check would then show an
/// author a fault without the metre the builder stops at.
bool tells(const Diagnostic& d, const BuildersRecord& r);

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
