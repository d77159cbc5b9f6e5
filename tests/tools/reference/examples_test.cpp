/*
 * Checks two parts of the authoring guide: the example blocks that example_block renders for each
 * step, and the rows shown under the guide's "## Patterns to copy" heading. The first test renders
 * each example against carried_scenario() and checks it forms a ```text fence, contains its
 * expected output and leaks no temp path. The pattern_lines helper pulls the rows out of that
 * section's text fences, and starter_lines collects every row of the starter scenario's texts. The
 * last test requires each guide row to be one of those starter rows.
 */
#include "tools/reference/examples.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "authoring/scenario/starter_scenario.h"
#include "tools/tool_test_support.h"

namespace scenario::tools {
namespace {

// Each example runs on new's scenario as changed, and shows what the guide
// says it shows; the scratch folder never appears.
TEST(GuideExamples, EachShowsWhatItsStepIsAbout) {
  // Each case pairs an example id with fragments its block must contain; each fragment is searched
  // on its own, so their order in the block is not checked.
  const struct {
    const char* id;
    std::vector<const char*> shown;
  } cases[] = {
      {"new", {"> scenario_tool new mine\n", "wrote mine/line.txt\n", "next: "}},
      {"check-mistakes",
       {"> scenario_tool check mine\n", "[not-whole-number]\n", "[cell-taken]\n",
        "did you mean \"segnale\"? [unknown-key]\n", "2 errors and 1 warning\n"}},
      {"times-too-fast",
       {"--dwell 30\n", "too fast\n", "1 leg without slack: SERRALTA → VALMORA\n"}},
      {"documents-drift",
       {"[document-drift]\n", "> scenario_tool documents mine --force\n",
        "wrote mine/timetable_sheet.txt ("}},
      {"pack-refused", {"not packed: check finds 1 error"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const std::optional<std::string> block = example_block(c.id, carried_scenario());
    ASSERT_TRUE(block.has_value());
    // rfind with position 0 is a prefix test: the block must open a text fence whose first line is
    // a tool prompt.
    EXPECT_EQ(block->rfind("```text\n> scenario_tool ", 0), 0u) << *block;
    // The size guard keeps substr in range for a block shorter than the closing fence.
    EXPECT_TRUE(block->size() > 4 && block->substr(block->size() - 4) == "```\n") << *block;
    for (const char* s : c.shown)
      EXPECT_NE(block->find(s), std::string::npos) << s << "\n" << *block;
    // Examples run in a scratch folder, so its absolute path showing up would mean output was not
    // made relative.
    EXPECT_EQ(block->find(std::filesystem::temp_directory_path().string()), std::string::npos);
  }
  // An unknown id gives no block rather than an empty one.
  EXPECT_FALSE(example_block("nope", carried_scenario()).has_value());
}

/// The lines of the ```text fences under the heading "## Patterns to copy",
/// up to the next "## " heading.
std::vector<std::string> pattern_lines(const std::string& page) {
  std::vector<std::string> lines;
  std::istringstream in(page);
  bool in_section = false, in_fence = false;
  for (std::string line; std::getline(in, line);) {
    // Strips a trailing CR so pages with CRLF endings match; the synthetic page below has
    // "stazione, 1\r".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Headings are only seen outside a fence; each one resets in_section, so only text between "##
    // Patterns to copy" and the next "## " heading is read.
    if (!in_fence && line.rfind("## ", 0) == 0) {
      in_section = line == "## Patterns to copy";
      continue;
    }
    if (!in_section) continue;
    if (line.rfind("```", 0) == 0) {
      // Every ``` line toggles the fence, but an opening line counts only if it is exactly
      // ```text: a ```sh fence leaves in_fence false for its body and its closing line.
      in_fence = !in_fence && line == "```text";
      continue;
    }
    // Blank lines inside a fence are dropped, so "segnale, 2" followed by an empty line yields one
    // row.
    if (in_fence && !line.empty()) lines.push_back(line);
  }
  return lines;
}

// Every line of the starter's line and train descriptions goes into one set, so a row found in
// either text matches.
std::set<std::string> starter_lines() {
  const authoring::StarterScenario& s = authoring::starter_scenario();
  std::set<std::string> lines;
  for (const auto& text : {s.line_description, s.train_description}) {
    for (const std::string_view l : text) lines.insert(std::string(l));
  }
  return lines;
}

// The guide's patterns are rows an author finds in new's texts, so that a
// change to the starter cannot leave the guide showing rows it lacks.
TEST(GuidePatterns, ReadsTheFencesOfItsSectionOnly) {
  const std::string page =
      "# Guide\n\n```text\nnot a pattern\n```\n\n## Patterns to copy\n\nThe first station:\n\n"
      "```text\nstazione, 1\r\n```\n\n```sh\nscenario_tool check mine\n```\n\n```text\n"
      "segnale, 2\n\n```\n\n## Common mistakes\n\n```text\nlater\n```\n";
  // The fence before the section, the sh fence and the fence under "## Common mistakes" all
  // contribute nothing.
  EXPECT_EQ(pattern_lines(page), (std::vector<std::string>{"stazione, 1", "segnale, 2"}));
}

TEST(GuidePatterns, EveryRowIsARowOfTheStarter) {
  const std::string path = std::string(SCENARIO_SOURCE_DIR) + "/docs/authoring.md";
  // Skipped rather than failed while the guide page is absent from the source tree.
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "docs/authoring.md not written yet";
  const std::set<std::string> starter = starter_lines();
  const std::vector<std::string> lines = pattern_lines(testing::read_file(path));
  // Checked on its own because an empty list would make the loop below pass vacuously.
  EXPECT_FALSE(lines.empty()) << "no ```text pattern under \"## Patterns to copy\"";
  for (const std::string& line : lines) {
    EXPECT_EQ(starter.count(line), 1u) << "not a row of new's texts: " << line;
  }
}

}  // namespace
}  // namespace scenario::tools
