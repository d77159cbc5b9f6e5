#include "tools/tool_output.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <string>
#include <vector>

#include "tools/tool_test_support.h"

namespace scenario::tools {
namespace {

using testing::read_file;
using testing::run;
using testing::TempDir;
using testing::ToolRun;
using testing::write_file;

namespace fs = std::filesystem;

// Every command that writes a file: a pipe in its place is refused with 73
// (writing into it would wait for a reader forever, or feed one), and so is
// a read-only file, which --force replaces. Refused, a command writes and
// removes nothing.
TEST(ToolOutput, EveryCommandRefusesAPipeAndReplacesAReadOnlyFileOnlyWithForce) {
#ifdef _WIN32
  GTEST_SKIP() << "pipes in the file system are POSIX's";
#else
  TempDir dir;
  ASSERT_EQ(run({"example", dir / "src"}).status, 0);
  const std::string line = dir / "src/line.txt";
  const std::string train = dir / "src/train.txt";
  const std::vector<std::string> compile = {"compile", line,      train,    "--scenario",
                                            "LORVENA", "--train", "KQ3390", "--out"};
  std::vector<std::string> to_compiled = compile;
  to_compiled.push_back(dir / "compiled");
  ASSERT_EQ(run(to_compiled).status, 0);
  std::vector<std::string> to_out = compile;
  to_out.push_back(dir / "out");
  ASSERT_EQ(run(to_out).status, 0);
  fs::create_directories(dir / "synth");
  struct Row {
    const char* what;
    std::string target;
    std::vector<std::string> args;
  };
  const Row rows[] = {
      {"compile", dir / "out/LORVENA_KQ3390.sim", to_out},
      {"draw", dir / "route.svg", {"draw", dir / "compiled", "-o", dir / "route.svg"}},
      {"preview", dir / "page.html", {"preview", line, train, "-o", dir / "page.html"}},
      {"synthesize", dir / "synth/train.txt", {"synthesize", dir / "synth", "--length", "100000"}},
      {"example", dir / "ex/notes.txt", {"example", dir / "ex"}},
      {"new", dir / "nw/timetable_sheet.txt", {"new", dir / "nw"}},
      {"export-carried", dir / "exp/LORVENA_KQ3390_note.txt", {"export-carried", dir / "exp"}},
  };
  // The other files compile would replace: a refusal must leave them.
  const std::string grid = dir / "out/LORVENA_KQ3390.dat";
  const std::string plan = dir / "out/LORVENA_linea.dat";
  write_file(grid, "older grid");
  write_file(plan, "older plan");
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    fs::create_directories(fs::path(r.target).parent_path());
    fs::remove(r.target);
    ASSERT_EQ(::mkfifo(r.target.c_str(), 0600), 0);
    const ToolRun piped = run(r.args);
    EXPECT_EQ(piped.status, 73);
    EXPECT_EQ(piped.err, "scenario_tool: cannot write '" + r.target +
                             "': it is a pipe (FIFO), not a regular file\n");
    EXPECT_TRUE(fs::is_fifo(r.target));

    fs::remove(r.target);
    write_file(r.target, "older");
    fs::permissions(r.target,
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const ToolRun read_only = run(r.args);
    EXPECT_EQ(read_only.status, 73);
    EXPECT_EQ(read_only.err, "scenario_tool: cannot replace '" + r.target +
                                 "': it is read-only; --force replaces it\n");
    EXPECT_EQ(read_file(r.target), "older");

    std::vector<std::string> forced = r.args;
    forced.push_back("--force");
    const ToolRun f = run(forced);
    EXPECT_EQ(f.status, 0) << f.err;
    EXPECT_NE(read_file(r.target), "older");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(r.target)));
    for (const auto& e : fs::directory_iterator(fs::path(r.target).parent_path())) {
      EXPECT_FALSE(e.path().string().ends_with(".part")) << e.path();
    }
    if (r.target == dir / "out/LORVENA_KQ3390.sim") {
      // Refused twice before, removed nothing; written the third time.
      EXPECT_NE(read_file(grid), "older grid");
      EXPECT_NE(read_file(plan), "older plan");
    }
  }
#endif
}

// compile refuses all three files before it removes any older one.
TEST(ToolOutput, CompileRefusesBeforeRemovingAnything) {
  TempDir dir;
  ASSERT_EQ(run({"example", dir / "src"}).status, 0);
  // Spelt as the tool joins them, with the host's separator.
  const fs::path out = dir / "out";
  const std::string grid = (out / "LORVENA_KQ3390.dat").string();
  const std::string train_file = (out / "LORVENA_KQ3390.sim").string();
  const std::string plan = (out / "LORVENA_linea.dat").string();
  fs::create_directories(grid);  // a folder where the grid goes
  write_file(train_file, "older train file");
  write_file(plan, "older plan");
  const ToolRun c = run({"compile", dir / "src/line.txt", dir / "src/train.txt", "--scenario",
                         "LORVENA", "--train", "KQ3390", "--out", out.string()});
  EXPECT_EQ(c.status, 73);
  EXPECT_EQ(c.err, "scenario_tool: cannot write '" + grid + "': it is a folder\n");
  EXPECT_EQ(read_file(train_file), "older train file");
  EXPECT_EQ(read_file(plan), "older plan");
}

}  // namespace
}  // namespace scenario::tools
