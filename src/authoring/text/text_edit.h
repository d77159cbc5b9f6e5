#pragma once

#include <string>
#include <vector>

namespace scenario::authoring {

// Places and edits in a description text, as the tools that change a text
// give them: lines and columns counted from 1, in bytes of the code page
// 1252 text.

/// The byte a cursor stands before.
struct TextPlace {
  int line = 1;
  int column = 1;
  friend bool operator==(const TextPlace&, const TextPlace&) = default;
};

/// From `start` up to, not including, `end`.
struct TextRange {
  TextPlace start;
  TextPlace end;
  friend bool operator==(const TextRange&, const TextRange&) = default;
};

/// `range` becomes `new_text` (code page 1252, as the text).
struct TextEdit {
  TextRange range;
  std::string new_text;
  friend bool operator==(const TextEdit&, const TextEdit&) = default;
};

/// `text` with `edits` applied; the edits must not overlap, in any order.
/// An edit's place past a line's end stands at that end, past the last
/// line at the text's end.
std::string applied(const std::string& text, std::vector<TextEdit> edits);

}  // namespace scenario::authoring
