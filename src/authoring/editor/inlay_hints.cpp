/*
 * Walks the requested lines, clamped to 1 .. line_count, and labels each value of every row that
 * has a kind with that kind's value name.
 */
#include "authoring/editor/inlay_hints.h"

#include <algorithm>

namespace scenario::authoring {

std::vector<InlayHint> inlay_hints(const EditorText& text, int first_line, int last_line) {
  std::vector<InlayHint> hints;
  // A range that is inverted or lies past the text's end after clamping gives no hints.
  first_line = std::max(first_line, 1);
  last_line = std::min(last_line, text.line_count());
  for (int n = first_line; n <= last_line; ++n) {
    const std::optional<TextRow> r = text.row(n);
    if (!r || r->kind == nullptr) continue;
    for (size_t k = 0; k < r->values.size(); ++k) {
      hints.push_back({{n, r->values[k].column}, std::string(r->kind->values[k].name) + ":"});
    }
  }
  return hints;
}

}  // namespace scenario::authoring
