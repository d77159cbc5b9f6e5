/*
 * Tests the fmt command of scenario_tool end to end through run, and text_kind_of directly. The
 * first test shows that --check exits 1 and prints the path of each text that would change without
 * writing it, while a plain run rewrites just those texts to what authoring::formatted gives. The
 * second shows that a failure on any one argument leaves every text untouched, and that --force
 * then writes them all, the read-only one included. The third pins how a file's name alone decides
 * whether it is read as a line or a train description.
 */
#include "tools/fmt/fmt_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "authoring/text/text_format.h"
#include "tools/tool_test_support.h"

namespace scenario::tools {
namespace {

using testing::read_file;
using testing::run;
using testing::TempDir;
using testing::ToolRun;
using testing::write_file;
namespace fs = std::filesystem;

// Padded and CRLF-ended, so fmt always has something to change here; kTrain below is padded the
// same way.
const std::string kLine =
    "[generale]\r\nlunghezza percorso,    20000\r\n[pendenze]\r\n"
    "pendenza,   0,    0\r\npendenza,   1350,    19\r\n[fine]\r\n";
const std::string kTrain = "[generale]\r\nsabbia,    300\r\n[fine]\r\n";

TEST(Fmt, WritesOnlyWhatChangesAndTellsIt) {
  TempDir dir;
  fs::create_directories(dir / "s");
  // Named as the tool names them, with the host's separator.
  const std::string line = (fs::path(dir / "s") / "line.txt").string();
  const std::string train = (fs::path(dir / "s") / "train.txt").string();
  write_file(line, kLine);
  // Already in formatted form, one blank after each comma, so neither --check nor fmt may report
  // or touch it.
  const std::string formatted_train = "[generale]\r\nsabbia, 300\r\n[fine]\r\n";
  write_file(train, formatted_train);

  // Given the folder, the tool finds both texts by name; exit 1 means some text would change, and
  // the unchanged train is not listed.
  const ToolRun check = run({"fmt", "--check", dir / "s"});
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.out, line + "\n");
  EXPECT_EQ(read_file(line), kLine);

  const ToolRun fmt = run({"fmt", dir / "s"});
  EXPECT_EQ(fmt.status, 0) << fmt.err;
  EXPECT_EQ(fmt.out, line + "\n");
  EXPECT_EQ(read_file(line), authoring::formatted(SourceOrigin::File::kLineDescription, kLine));
  EXPECT_EQ(read_file(train), formatted_train);

  // Files named one by one this time; once both are formatted, nothing is printed and the exit is
  // 0.
  const ToolRun again = run({"fmt", "--check", line, train});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.out, "");
}

TEST(Fmt, RefusesWholeWhatItCannotDo) {
  TempDir dir;
  write_file(dir / "X_linea.txt", kLine);
  write_file(dir / "X_T1-.txt", kTrain);
  write_file(dir / "notes.txt", kTrain);
  write_file(dir / "train.txt", kTrain);
  // Read-only for its owner, so writing it is refused with 73 and a hint at --force, unless that
  // flag is given.
  fs::permissions(dir / "train.txt", fs::perms::owner_read);
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* err;  // what the message holds
  };
  // Each case pairs a good line text with one bad second argument: an unrecognised name (64), a
  // missing file (66), an unwritable file (73), or no path at all (64).
  const Case cases[] = {
      {{"fmt", dir / "X_linea.txt", dir / "notes.txt"}, 64, "is named neither"},
      {{"fmt", dir / "X_linea.txt", dir / "line.txt"}, 66, "line.txt"},
      {{"fmt", dir / "X_linea.txt", dir / "train.txt"}, 73, "--force"},
      {{"fmt"}, 64, "PATHS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const ToolRun r = run(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    // Nothing is written when any text fails.
    EXPECT_EQ(read_file(dir / "X_linea.txt"), kLine);
  }
  // With --force the same read-only train.txt is written, alongside both of the named texts.
  const ToolRun forced =
      run({"fmt", "--force", dir / "X_linea.txt", dir / "X_T1-.txt", dir / "train.txt"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_NE(read_file(dir / "X_linea.txt"), kLine);
  EXPECT_EQ(read_file(dir / "train.txt"), "[generale]\r\nsabbia, 300\r\n[fine]\r\n");
}

TEST(Fmt, TellsATextByItsName) {
  using File = SourceOrigin::File;
  struct Case {
    const char* path;
    std::optional<File> kind;
  };
  // Only the last path component is judged, with line.txt and train.txt matched regardless of
  // case. A *_linea.txt needs a non-empty prefix, and a train text needs a non-empty part before
  // the first underscore and a name ending in "-.txt".
  const Case cases[] = {
      {"a/line.txt", File::kLineDescription},
      {"LINE.TXT", File::kLineDescription},
      {"a/X_linea.txt", File::kLineDescription},
      {"a/train.txt", File::kTrainDescription},
      {"X_T1-.txt", File::kTrainDescription},
      {"a_b_c-.txt", File::kTrainDescription},
      {"_linea.txt", std::nullopt},
      {"X-.txt", std::nullopt},
      {"_T-.txt", std::nullopt},
      {"notes.txt", std::nullopt},
      {"line.txt/x", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(text_kind_of(c.path), c.kind);
  }
}

}  // namespace
}  // namespace scenario::tools
