#pragma once

#include <optional>
#include <string>
#include <vector>

#include "authoring/check/lint.h"
#include "compiler/diagnostic.h"

namespace scenario::authoring {

/// Where the timetable sheet or the slow-down order form already in the
/// scenario's folder disagrees with the train description: a station
/// without its row (matched by kilometre, since a sheet abbreviates
/// names), a departure or a final arrival shown at another minute, a stop
/// shown as a station passed or the other way round, a slow-down whose row
/// differs or is missing, a row of the form without a slow-down, and a
/// table line out of its layout. Each a warning "document-drift" at the
/// document's line, with a note at the train text's row. A document not
/// given, or without the table of its layout (a form of the author's own),
/// is not compared.
std::vector<Diagnostic> lint_document_drift(const LintResult& train,
                                            const std::optional<std::string>& sheet,
                                            const std::optional<std::string>& order);

}  // namespace scenario::authoring
