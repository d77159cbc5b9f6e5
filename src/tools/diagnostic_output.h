#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "compiler/diagnostic.h"

namespace scenario::tools {

// check's diagnostics as the command line shows them: compile, check and
// pack print them alike.

/// The texts a diagnostic can point into, for the source lines under a
/// message.
struct CheckedTexts {
  std::string line_path, line_text;
  std::string train_path, train_text;
  /// The player's documents, where check compared them.
  std::string sheet_path = {}, sheet_text = {};
  std::string order_path = {}, order_text = {};
};

/// One diagnostic in the text form, with its source line and notes. For a
/// few diagnostics: it reads the text up to the line each time.
void print_diagnostic(const Diagnostic& d, const CheckedTexts& texts, std::ostream& out);

/// "file:line:col: error: message [rule]", the source line with a caret
/// under the item, then the notes; the way compilers print. Each text's
/// lines are indexed once for the whole listing.
void print_text(const std::vector<Diagnostic>& ds, const CheckedTexts& texts, std::ostream& out);
void print_json(const std::vector<Diagnostic>& ds, const CheckedTexts& texts, std::ostream& out);
/// SARIF 2.1.0, one run, the rules of check_rules() that the results use.
void print_sarif(const std::vector<Diagnostic>& ds, const CheckedTexts& texts, std::ostream& out);

}  // namespace scenario::tools
