/*
 * Tests how the objects command decides what to read: a file counts as a line or train description
 * by its name or by --as. It is refused, with a given exit status and message, when neither tells,
 * when it is missing, or when it is over kMaxDescriptionBytes. Accepted output must be non-empty,
 * LF-only and end in a newline.
 */
#include "tools/objects/objects_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tools/exit_status.h"
#include "tools/tool_files.h"
#include "tools/tool_test_support.h"

namespace scenario::tools {
namespace {

namespace fs = std::filesystem;

using testing::run;
using testing::TempDir;
using testing::ToolRun;
using testing::write_file;

TEST(Objects, RefusesWhatIsNoDescriptionAndReadsAnythingThatIs) {
  TempDir dir;
  ASSERT_EQ(run({"example", dir / "ex"}).status, 0);
  // The length is given because the bytes hold a NUL, which would end a C string.
  write_file(dir / "junk.bin", std::string("\x00\xff\r\r\n,,,\"", 9));
  fs::create_directories(dir / "big");
  write_file(dir / "big/train.txt", "x");
  // One byte over the limit; resize_file pads the file with zero bytes.
  fs::resize_file(dir / "big/train.txt", kMaxDescriptionBytes + 1);
  const struct {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* says;
  } cases[] = {
      {"a name that tells nothing", {dir / "junk.bin"}, kExitUsage, "give --as line"},
      {"a document", {dir / "ex/notes.txt"}, kExitUsage, "named as neither"},
      {"junk told as a line text", {dir / "junk.bin", "--as", "line"}, kExitClean, ""},
      {"--as beats the name", {dir / "ex/train.txt", "--as", "line"}, kExitClean, ""},
      {"missing", {dir / "none/train.txt"}, kExitNoInput, "no such file"},
      {"above the limit", {dir / "big/train.txt"}, kExitBadData, "MiB scenario_tool reads"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"objects"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ToolRun r = run(args);
    EXPECT_EQ(r.status, c.status) << r.err;
    // An empty expected message matches any standard error, so accepted runs check for an empty
    // one just below.
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    if (c.status == kExitClean) {
      EXPECT_EQ(r.err, "");
      EXPECT_FALSE(r.out.empty());
      // git compares bytes: one LF per line, never a CR.
      EXPECT_EQ(r.out.find('\r'), std::string::npos);
      EXPECT_TRUE(r.out.ends_with("\n"));
    }
  }
}

}  // namespace
}  // namespace scenario::tools
