#include "authoring/scenario/starter_scenario.h"

#include <gtest/gtest.h>

#include <string>

#include "authoring/check/check.h"
#include "sources/scenario_validity.h"
#include "sources/text_writer.h"

namespace scenario::authoring {
namespace {

std::string listed(const std::vector<Diagnostic>& diagnostics) {
  std::string out;
  for (const Diagnostic& d : diagnostics) {
    out += std::to_string(d.at.line) + ": [" + d.rule + "] " + d.message + "\n";
  }
  return out;
}

// The first thing an author sees of the tool must be a scenario without a
// problem: a warning there would teach them to ignore warnings. Its texts
// must be ones pack carries (code page 1252, no control character, CR LF).
TEST(StarterScenario, ChecksWithNoProblemAndPackCarriesItsTexts) {
  const StarterScenario& s = starter_scenario();
  const std::string line = text_file_bytes(s.line_description);
  const std::string train = text_file_bytes(s.train_description);
  const std::vector<Diagnostic> found =
      check_texts(line, train, CheckRequest{"line.txt", "train.txt", "NUOVO", "T1"});
  EXPECT_TRUE(found.empty()) << listed(found);
  for (const std::string& text : {line, train, text_file_bytes(s.notes)}) {
    const std::optional<TextProblem> p = text_problem(text);
    EXPECT_FALSE(p.has_value()) << p->line << ":" << p->column << ": " << p->message;
  }
}

}  // namespace
}  // namespace scenario::authoring
