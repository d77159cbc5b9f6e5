#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "authoring/editor/editor_text.h"

namespace scenario::authoring {

/// Under each header (lowered), the kinds the carried texts write there,
/// in the order they first do.
struct SectionKinds {
  std::vector<std::pair<std::string, std::vector<RowId>>> by_header;
  const std::vector<RowId>* under(std::string_view header) const;
};

/// What two texts write under their headers.
SectionKinds section_kinds(std::string_view line_text, std::string_view train_text);
/// section_kinds of the carried texts, worked out once.
const SectionKinds& carried_section_kinds();

struct Completion {
  /// The key word or header line, as the carried texts write it.
  std::string label;
  /// The value names, "position_m, speed_kmh"; the zone for a header.
  std::string detail;
  /// explain's text of the kind; empty for a header.
  std::string documentation;
  /// The row as a snippet: its example's values as placeholders ("${1:0}"),
  /// "$", "}" and "\" escaped.
  std::string snippet;
  /// The example row as plain text, for an editor without snippets.
  std::string plain;
  bool header = false;
};

struct Completions {
  /// What an accepted item replaces: the line's first item, or the cursor.
  TextRange replace;
  std::vector<Completion> items;
};

/// Only in key position (no comma before `at` on its line): the kinds of the
/// zone there, those the carried texts write under the current header first,
/// then the zone's header lines and "[fine]"; before "[generale]" only
/// "[generale]". Empty items elsewhere.
Completions completions(const EditorText& text, TextPlace at, const SectionKinds& kinds);

}  // namespace scenario::authoring
