#pragma once

#include <string>
#include <vector>

#include "authoring/editor/editor_text.h"

namespace scenario::authoring {

/// A label shown before a value: its name, which carries its unit
/// ("position_m:", "speed_kmh:").
struct InlayHint {
  TextPlace place;
  std::string label;
};

/// One hint before every value of every row with a kind on lines
/// `first_line` .. `last_line` (clamped to the text), in line order; none
/// for items past the kind's values. Only those lines are read.
std::vector<InlayHint> inlay_hints(const EditorText& text, int first_line, int last_line);

}  // namespace scenario::authoring
