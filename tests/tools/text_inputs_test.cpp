#include "tools/text_inputs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "platform/host_path.h"
#include "tools/tool_test_support.h"

namespace scenario::tools {
namespace {

namespace fs = std::filesystem;

using testing::read_file;
using testing::run;
using testing::TempDir;
using testing::ToolRun;
using testing::with;
using testing::write_file;

const fs::path kColleverde = fs::path(SCENARIO_SOURCE_DIR) / "tests/data/pack/colleverde";

/// `name` in `dir` as the tool names a text of a scenario folder: with the
/// host's separator, so that the two forms agree on Windows too.
std::string in_folder(const std::string& dir, const char* name) {
  return dir + host_path_separator() + name;
}

/// Every file in `dir` by name, with its bytes.
std::map<std::string, std::string> files_in(const fs::path& dir) {
  std::map<std::string, std::string> files;
  if (!fs::is_directory(dir)) return files;
  for (const auto& e : fs::directory_iterator(dir)) {
    files[e.path().filename().string()] = read_file(e.path().string());
  }
  return files;
}

std::vector<std::string> joined_args(std::vector<std::string> head,
                                     const std::vector<std::string>& texts,
                                     const std::vector<std::string>& tail) {
  head.insert(head.end(), texts.begin(), texts.end());
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// `CMD DIR` is `CMD DIR/line.txt DIR/train.txt`: the same output, messages,
// status and files, for a clean scenario and for one with an error and a
// warning, whose messages name the texts' paths.
TEST(TextInputs, AFolderReadsAsItsTwoTexts) {
  TempDir dir;
  const std::string clean = dir / "mine";
  ASSERT_EQ(run({"example", clean}).status, 0);
  const std::string faulty = dir / "faulty";
  fs::copy(kColleverde, faulty);
  write_file(faulty + "/train.txt",
             with(with(read_file(kColleverde / "train.txt"), "7,58", "7,50"), "[segnali]\n",
                  "[segnali]\nsegnale, 5050, 1, 4, 1, 0, 0, 0, 0,0,0, 0\n"));
  const std::string out = dir / "out";
  struct Row {
    const char* what;
    std::vector<std::string> head, tail;
  };
  const Row rows[] = {
      {"check", {"check"}, {}},
      {"check as JSON, with names", {"check"}, {"--format", "json", "--scenario", "A"}},
      {"check as SARIF", {"check"}, {"--format", "sarif"}},
      {"times", {"times"}, {"--accel", "0.5"}},
      // The names the folder implies, and the files they name.
      {"compile", {"compile"}, {"--out", out}},
      {"compile as JSON", {"compile"}, {"--out", out, "--json", "--train", "K9"}},
      {"preview", {"preview"}, {"-o", "-"}},
      {"draw", {"draw"}, {"-o", "-"}},
  };
  for (const std::string& folder : {clean, faulty}) {
    const std::vector<std::string> two = {in_folder(folder, "line.txt"),
                                          in_folder(folder, "train.txt")};
    for (const Row& r : rows) {
      for (const std::string& given : {folder, folder + "/"}) {
        SCOPED_TRACE(std::string(r.what) + " " + given);
        fs::remove_all(out);
        const ToolRun a = run(joined_args(r.head, {given}, r.tail));
        const auto a_files = files_in(out);
        fs::remove_all(out);
        const ToolRun b = run(joined_args(r.head, two, r.tail));
        EXPECT_EQ(a.status, b.status);
        EXPECT_EQ(a.out, b.out);
        EXPECT_EQ(a.err, b.err);
        EXPECT_EQ(a_files, files_in(out));
        EXPECT_NE(a.status, 64) << a.err;
      }
    }
  }
}

// draw compiles the texts in memory as compile writes them: the picture of
// the texts is the picture of the files compile makes of them. A code
// recorded is told, and the picture still drawn; a reserved slot taken
// leaves the builder, and draw, without files.
TEST(TextInputs, DrawOfTheTextsIsDrawOfTheirCompiledFiles) {
  TempDir dir;
  const std::string mine = dir / "mine";
  ASSERT_EQ(run({"example", mine}).status, 0);
  const std::string out = dir / "out";
  ASSERT_EQ(run({"compile", mine, "--out", out}).status, 0);
  const ToolRun texts = run({"draw", mine, "-o", "-"});
  const ToolRun files = run({"draw", out, "-o", "-"});
  ASSERT_EQ(texts.status, 0) << texts.err;
  EXPECT_EQ(texts.out, files.out);
  EXPECT_EQ(texts.err, "");
  // With the compiled files beside them, the texts are drawn.
  for (const auto& e : fs::directory_iterator(out)) {
    fs::copy_file(e.path(), fs::path(mine) / e.path().filename());
  }
  const ToolRun written = run({"draw", mine, "-o", dir / "x.svg"});
  EXPECT_EQ(written.out, "drew mine / T1 from " + in_folder(mine, "line.txt") + " and " +
                             in_folder(mine, "train.txt") + " into " + (dir / "x.svg") + "\n");

  const std::string faulty = dir / "faulty";
  struct Row {
    const char* what;
    const char* file;
    std::string text;
    int status;
    std::string err;
  };
  const std::string train = read_file(kColleverde / "train.txt");
  const std::string line = read_file(kColleverde / "line.txt");
  const Row rows[] = {
      {"a signal in a taken cell", "train.txt",
       with(train, "[segnali]\n", "[segnali]\nsegnale, 5050, 1, 4, 1, 0, 0, 0, 0,0,0, 0\n"), 0,
       "scenario_tool: the compile records code 16 at " + in_folder(faulty, "train.txt") +
           ":19:13; scenario_tool check " + in_folder(faulty, "line.txt") + " " +
           in_folder(faulty, "train.txt") + " tells more\n"},
      {"a speed board at 0 m", "line.txt",
       with(line, "[cartelli]\n", "[cartelli]\nindicatori_vmax, 0, 70, 75, 75, 0, , , , 0\n"), 2,
       "scenario_tool: the compile records code 1250; scenario_tool check " +
           in_folder(faulty, "line.txt") + " " + in_folder(faulty, "train.txt") +
           " tells more\nscenario_tool: no picture: the builder stops at a reserved slot "
           "and "
           "writes no file\n"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    fs::remove_all(faulty);
    fs::copy(kColleverde, faulty);
    write_file(faulty + "/" + r.file, r.text);
    const ToolRun d = run({"draw", faulty, "-o", "-"});
    EXPECT_EQ(d.status, r.status) << d.err;
    EXPECT_EQ(d.err, r.err);
    EXPECT_EQ(d.out.empty(), r.status != 0);
  }
}

// compile takes --scenario and --train, else what the texts' names imply:
// pack's layout the folder's name and T1, the builder's file names their
// own; a name the builder would refuse is named, never compiled.
TEST(TextInputs, CompileTakesTheOptionsElseTheNamesTheTextsImply) {
  TempDir dir;
  const std::string mine = dir / "mine";
  ASSERT_EQ(run({"example", mine}).status, 0);
  const std::string spaced = dir / "my scenario";
  fs::copy(mine, spaced);
  const std::string src = dir / "src";
  ASSERT_EQ(run({"export-carried", src}).status, 0);
  fs::copy_file(mine + "/line.txt", dir / "a.txt");
  fs::copy_file(mine + "/train.txt", dir / "b.txt");
  fs::create_directory(dir / "empty");
  const std::string out = dir / "out";
  struct Row {
    const char* what;
    std::vector<std::string> texts, options = {};
    std::string made = {};  // the train file compile writes, or
    int status = 0;         // the status and
    std::string err = {};   // the whole message
  };
  const std::string needs =
      "scenario_tool: compile needs --scenario and --train (a scenario folder or the builder's "
      "file names give them)\n";
  const Row rows[] = {
      {"a folder", {mine}, {}, "mine_T1.sim"},
      {"pack's names", {mine + "/line.txt", mine + "/train.txt"}, {}, "mine_T1.sim"},
      {"the options win", {mine}, {"--scenario", "A", "--train", "B"}, "A_B.sim"},
      {"one option", {mine}, {"--train", "K9"}, "mine_K9.sim"},
      {"the builder's names",
       {src + "/LORVENA_linea.txt", src + "/LORVENA_KQ3390-.txt"},
       {},
       "LORVENA_KQ3390.sim"},
      {"other names", {dir / "a.txt", dir / "b.txt"}, {}, {}, 64, needs},
      {"other names, the scenario given",
       {dir / "a.txt", dir / "b.txt"},
       {"--scenario", "A"},
       {},
       64,
       needs},
      {"other names, both given",
       {dir / "a.txt", dir / "b.txt"},
       {"--scenario", "A", "--train", "B"},
       "A_B.sim"},
      {"pack's names in two folders",
       {mine + "/line.txt", spaced + "/train.txt"},
       {},
       {},
       64,
       needs},
      {"a folder's name the builder refuses",
       {spaced},
       {},
       {},
       64,
       "scenario_tool: the folder's name \"my scenario\" is no scenario name: character 3 (0x20) "
       "is not one of A-Z a-z 0-9 _ -; give --scenario NAME\n"},
      {"... given a name", {spaced}, {"--scenario", "S"}, "S_T1.sim"},
      {"a folder spelt \".\"",
       {mine + "/."},
       {},
       {},
       64,
       "scenario_tool: the folder \".\" gives no scenario name; give --scenario NAME\n"},
      {"one text",
       {mine + "/line.txt"},
       {},
       {},
       64,
       "scenario_tool: '" + mine +
           "/line.txt' is no folder; give a scenario folder (line.txt, train.txt) or the line "
           "and the train description\n"},
      {"a folder without the texts",
       {dir / "empty"},
       {"--scenario", "A", "--train", "B"},
       {},
       66,
       {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    fs::remove_all(out);
    const ToolRun c =
        run(joined_args({"compile"}, r.texts, joined_args({"--out", out}, {}, r.options)));
    if (!r.made.empty()) {
      EXPECT_EQ(c.status, 0) << c.err;
      EXPECT_TRUE(fs::exists(out + "/" + r.made)) << c.out;
      continue;
    }
    EXPECT_EQ(c.status, r.status);
    if (!r.err.empty()) {
      EXPECT_EQ(c.err, r.err);
    }
    EXPECT_FALSE(fs::exists(out));
  }
}

// The page of a scenario folder is titled with the folder's name, not
// "line / train".
TEST(TextInputs, PreviewTitlesAFolderWithItsName) {
  TempDir dir;
  const std::string mine = dir / "mine";
  ASSERT_EQ(run({"example", mine}).status, 0);
  const std::pair<std::vector<std::string>, std::string> rows[] = {
      {{"preview", mine, "-o", "-"}, "mine / T1"},
      {{"preview", mine, "-o", "-", "--train", "KQ3390"}, "mine / KQ3390"},
      {{"preview", mine, "-o", "-", "--scenario", "LORVENA"}, "LORVENA / T1"},
  };
  for (const auto& [args, title] : rows) {
    SCOPED_TRACE(title);
    const ToolRun p = run(args);
    ASSERT_EQ(p.status, 0) << p.err;
    EXPECT_NE(p.out.find("\"title\":\"" + title + "\""), std::string::npos);
  }
}

}  // namespace
}  // namespace scenario::tools
