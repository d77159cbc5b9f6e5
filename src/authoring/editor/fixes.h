#pragma once

#include <string>
#include <vector>

#include "authoring/editor/editor_text.h"
#include "compiler/diagnostic.h"

namespace scenario::authoring {

/// One way to mend a problem.
struct Fix {
  /// UTF-8: "write \"sabbia\"", "write 10".
  std::string title;
  std::vector<TextEdit> edits;
  /// The only fix of its problem.
  bool preferred = false;
};

/// The fixes of a diagnostic of `text` (current) that have one clear
/// edit: a misspelt key word or header replaced by the nearest, a decimal
/// by each whole number next to it, a missing "[fine]" appended, a profile
/// row moved into order where one move does it. Empty for the others.
std::vector<Fix> fixes_for(const Diagnostic& d, const EditorText& text);

}  // namespace scenario::authoring
