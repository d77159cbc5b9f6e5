#pragma once

#include <string>
#include <vector>

#include "authoring/editor/editor_text.h"

namespace scenario::authoring {

enum class SymbolKind {
  kSection,  // a start or header row and the lines up to the next one
  kStation,
  kObject,  // a signal, slow-down, speed board or text board
};

struct OutlineSymbol {
  /// UTF-8: a station's name, "segnale 2850 m", "cartello_indicatore (BIVIO)".
  std::string name;
  /// "km 19.500" for a station, else empty.
  std::string detail;
  SymbolKind kind = SymbolKind::kSection;
  /// The section's lines, or the row's line.
  TextRange range;
  /// The header, the key item, or a station's name item.
  TextRange selection;
  std::vector<OutlineSymbol> children;
};

/// The sections in line order, each with its stations and objects.
std::vector<OutlineSymbol> outline(const EditorText& text);

}  // namespace scenario::authoring
