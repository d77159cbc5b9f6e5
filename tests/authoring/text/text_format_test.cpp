/*
 * Checks that formatting lines up runs of rows of one kind into columns and leaves alone every row
 * it cannot read with certainty. The first test runs a table of texts through formatted, requires
 * a second pass to change nothing, and requires each edit from format_edits to stay on one line
 * and hold exactly one comma. The second test formats the carried scenario, two synthetic routes
 * and every corpus input that splits. It then requires the compiler's report and files to match
 * those of the unformatted texts, and the bytes to differ only by spaces and tabs.
 */
#include "authoring/text/text_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "authoring/check/compile_run.h"
#include "authoring/scenario/synthetic_route.h"
#include "fuzz_input.h"
#include "platform/memory_file_system.h"
#include "sources/scenario_data.h"
#include "sources/text_writer.h"
#include "support/files.h"

namespace scenario::authoring {
namespace {

using File = SourceOrigin::File;

TEST(TextFormat, LaysOutBlocksAndLeavesTheRestAlone) {
  struct Case {
    const char* what;
    File file;
    std::string text;
    std::string expected;  // "=" for unchanged
  };
  // Rows sit after a section start, so each case begins with one; the preamble case shows that
  // rows placed before it stay as they are.
  const std::string head = "[generale]\n";
  // Worked on the first case: the widest item of the second column is 1000, so 0 is padded to four
  // places on the right. The widest of the third is 80, so 30 needs no padding, and every comma is
  // followed by one blank.
  const Case cases[] = {
      {"a block in columns, numbers right", File::kTrainDescription,
       head + "velocita,0,30\nvelocita,   1000,\t80\n",
       head + "velocita,    0, 30\nvelocita, 1000, 80\n"},
      {"the key padded, texts left", File::kTrainDescription,
       head + "velocita_x, 5, 7\nvelocita,10, 7\n",
       head + "velocita_x,  5, 7\nvelocita  , 10, 7\n"},
      {"a text column, and its last value unpadded", File::kLineDescription,
       head + "[x]\ncartello_indicatore, 5, (A)\ncartello_indicatore,  144000,   (BIVIO)\n",
       head + "[x]\ncartello_indicatore,      5, (A)\ncartello_indicatore, 144000, (BIVIO)\n"},
      {"CR LF, indentation and trailing blanks kept", File::kTrainDescription,
       "[generale]\r\n  velocita,0,30  \r\nvelocita,10,5\r\n",
       "[generale]\r\n  velocita,  0, 30  \r\nvelocita, 10,  5\r\n"},
      {"a blank line or another kind ends a block", File::kTrainDescription,
       head + "velocita,0,30\n\nvelocita,1000,80\nsabbia,1\nvelocita,1,1\n",
       head + "velocita, 0, 30\n\nvelocita, 1000, 80\nsabbia, 1\nvelocita, 1, 1\n"},
      {"empty items right-aligned", File::kTrainDescription,
       head + "velocita,,30\nvelocita,100,8\n", head + "velocita,    , 30\nvelocita, 100,  8\n"},
      {"a wide item does not widen its column", File::kTrainDescription,
       head + "velocita,1,1\nvelocita,1234567890123456789012345,1\n",
       head + "velocita, 1, 1\nvelocita, 1234567890123456789012345, 1\n"},
      {"rows read without certainty stay", File::kTrainDescription,
       head + "velocita,  0\nvelocita, 0, 1, 2\norologio,  18   19  0\nvelocita  0  30\n"
              "velocita,, ,30\nsabbai,  3\nvelocita, 0, 1,\n",
       "="},
      {"nothing from a double quote on", File::kTrainDescription,
       head + "velocita,0,30\nsabbia, \"3\nvelocita,1,1\n\"\nvelocita,1,1\n",
       head + "velocita, 0, 30\nsabbia, \"3\nvelocita,1,1\n\"\nvelocita,1,1\n"},
      {"nothing from a lone CR on", File::kTrainDescription,
       head + "velocita,0,30\nvelocita,1\r,1\nvelocita,1,1\n",
       head + "velocita, 0, 30\nvelocita,1\r,1\nvelocita,1,1\n"},
      {"a control character keeps its row", File::kTrainDescription,
       head + "velocita,0,\x01"
              "30\n",
       "="},
      {"the preamble stays", File::kTrainDescription, "velocita,0,30\n" + head, "="},
      {"no final line end", File::kTrainDescription, head + "velocita,0,30",
       head + "velocita, 0, 30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The "=" marker expands to the input itself, for cases the formatter must not touch.
    const std::string want = c.expected == "=" ? c.text : c.expected;
    const std::string got = formatted(c.file, c.text);
    EXPECT_EQ(got, want);
    // A second pass over formatted text must be a no-op, so the layout is a fixed point.
    EXPECT_EQ(formatted(c.file, got), got);
    // Edits are computed from the original text, not the formatted one; each one must stay on a
    // single line and contain exactly one comma.
    for (const TextEdit& e : format_edits(c.file, c.text)) {
      EXPECT_EQ(e.range.start.line, e.range.end.line);
      EXPECT_EQ(std::count(e.new_text.begin(), e.new_text.end(), ','), 1) << e.new_text;
    }
  }
}

/// What the builder makes of two texts: its codes and the files' bytes.
std::string compiled(const std::string& line, const std::string& train, bool write_plan) {
  // Fixed paths and names make both runs of a comparison differ only in the two texts given.
  CompileRequest req;
  req.line_text_path = "line.txt";
  req.train_text_path = "train.txt";
  req.scenario_name = "check";
  req.train_code = "check";
  req.out_dir = "check";
  req.write_plan = write_plan;
  MemoryFileSystem mem;
  const CompileReport r = compile_in_memory(line, train, req, mem);
  // The error code, its position in metres and the fatal flag head the string, followed by each
  // written file's name and bytes, so one string comparison covers the whole report.
  std::string out = std::to_string(r.error_code) + "@" + std::to_string(r.error_position_m) + "/" +
                    std::to_string(r.fatal) + "\n";
  for (const std::string& f : r.files) out += f + "\n" + mem.read_file(f) + "\n";
  return out;
}

/// Only the blanks between items change: the same bytes without them.
std::string without_blanks(std::string s) {
  // Every space and tab goes, inside text items too, so equality shows that no other byte was
  // added, dropped or moved.
  s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t'; }),
          s.end());
  return s;
}

TEST(TextFormat, KeepsWhatTheBuilderReads) {
  struct Pair {
    std::string name;
    std::string line, train;
    bool write_plan = true;
  };
  std::vector<Pair> pairs;
  pairs.push_back({"carried", text_file_bytes(carried_scenario().line_description),
                   text_file_bytes(carried_scenario().train_description)});
  for (const int32_t km : {100, 1000}) {
    SyntheticRoute route = synthetic_route(km * 1000);
    pairs.push_back({std::to_string(km) + " km", std::move(route.line_description),
                     std::move(route.train_description)});
  }
  // The corpus is found under the source tree the build names in SCENARIO_SOURCE_DIR.
  const std::filesystem::path corpus = std::filesystem::path(SCENARIO_SOURCE_DIR) / "fuzz/corpus";
  ASSERT_TRUE(std::filesystem::is_directory(corpus));
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    // The input's texts are views into its bytes.
    const std::string bytes = test_support::read_file(entry.path());
    const std::optional<fuzz::Input> in = fuzz::split_input(bytes);
    // Inputs that do not split into texts are skipped, not failed.
    if (!in) continue;
    // A text the input does not give is taken as empty, and a nonzero plan byte asks for the plan
    // to be written.
    pairs.push_back({entry.path().filename().string(),
                     in->line_given ? std::string(in->line_text) : std::string(),
                     in->train_given ? std::string(in->train_text) : std::string(),
                     in->write_plan != 0});
  }
  size_t changed = 0;
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.name);
    const std::string line = formatted(File::kLineDescription, p.line);
    const std::string train = formatted(File::kTrainDescription, p.train);
    // Counts the pairs where either text changed, for the check that ends the test.
    changed += line != p.line || train != p.train;
    EXPECT_EQ(compiled(line, train, p.write_plan), compiled(p.line, p.train, p.write_plan));
    EXPECT_EQ(formatted(File::kLineDescription, line), line);
    EXPECT_EQ(formatted(File::kTrainDescription, train), train);
    EXPECT_EQ(without_blanks(line), without_blanks(p.line));
    EXPECT_EQ(without_blanks(train), without_blanks(p.train));
  }
  // The proof means something only where the layout moves blanks.
  EXPECT_GT(changed, pairs.size() / 2);
}

}  // namespace
}  // namespace scenario::authoring
