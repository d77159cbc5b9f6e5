#pragma once

// The carried texts as the editor's features take them, and a planted
// problem in one line.

#include <gtest/gtest.h>

#include <string>

#include "sources/scenario_data.h"
#include "sources/text_writer.h"

namespace scenario::authoring::testing {

inline std::string carried_line() { return text_file_bytes(carried_scenario().line_description); }
inline std::string carried_train() { return text_file_bytes(carried_scenario().train_description); }

/// `text` with its first `from` replaced by `to`; a fixture without `from`
/// fails the test, so that a case never passes on an unchanged text.
inline std::string planted(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at == std::string::npos)
    ADD_FAILURE() << "fixture has no '" << from << "'";
  else
    text.replace(at, from.size(), to);
  return text;
}

/// The line number (from 1) of the first line holding `what`, 0 if none.
inline int line_of(const std::string& text, const std::string& what) {
  const size_t at = text.find(what);
  if (at == std::string::npos) return 0;
  int line = 1;
  for (size_t k = 0; k < at; ++k) line += text[k] == '\n';
  return line;
}

/// The column (from 1) of `what` on its line.
inline int column_of(const std::string& text, const std::string& what) {
  const size_t at = text.find(what);
  if (at == std::string::npos) return 0;
  const size_t start = text.rfind('\n', at);
  return static_cast<int>(at - (start == std::string::npos ? 0 : start + 1)) + 1;
}

}  // namespace scenario::authoring::testing
