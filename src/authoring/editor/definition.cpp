/*
 * Finds the other rows a row is tied to through the published diagnostics. For a diagnostic on the
 * row these are its notes' places; for a note on the row they are the place of the diagnostic that
 * holds the note.
 */
#include "authoring/editor/definition.h"

#include <algorithm>

namespace scenario::authoring {

std::vector<SourceOrigin> other_places(const std::vector<Diagnostic>& published,
                                       SourceOrigin::File file, int line) {
  std::vector<SourceOrigin> out;
  const auto add = [&](const SourceOrigin& at) {
    // Places with no line, and the row itself, are skipped; duplicates are matched on file, line
    // and column.
    if (at.line <= 0 || (at.file == file && at.line == line)) return;
    const bool seen = std::any_of(out.begin(), out.end(), [&](const SourceOrigin& o) {
      return o.file == at.file && o.line == at.line && o.column == at.column;
    });
    if (!seen) out.push_back(at);
  };
  for (const Diagnostic& d : published) {
    const bool here = d.at.file == file && d.at.line == line;
    for (const DiagnosticNote& n : d.notes) {
      if (n.builder_stop) continue;
      if (here) add(n.at);
      // A note that points here leads back to the diagnostic's row.
      if (n.at.file == file && n.at.line == line) add(d.at);
    }
  }
  return out;
}

}  // namespace scenario::authoring
