#pragma once

#include <optional>
#include <string>

#include "authoring/editor/editor_text.h"

namespace scenario::authoring {

struct ScenarioFacts;

/// What a pointer over an item is told, as Markdown and as plain text
/// (UTF-8), and the item it is told of.
struct HoverText {
  TextRange range;
  std::string markdown;
  std::string plain;
};

/// Over a key word: its row kind as `explain` gives it; over an unknown one
/// the nearest key words; over a header what it means to the readers; over
/// a value its name, unit, range and what the builder stores of it, where a
/// position lands and, on a station row, the station's area and time.
/// `facts` (those of the text's scenario, current) may be null: what needs
/// them is then left out. Nothing where no item is.
std::optional<HoverText> hover(const EditorText& text, TextPlace at, const ScenarioFacts* facts);

}  // namespace scenario::authoring
