/*
 * Runs a real shell as the child to check what run_child hands back: the outcome, the exit code,
 * and standard output and error kept apart and byte for byte. It also checks that the working
 * folder, the size limits and the timeout are honoured, that arguments pass through unparsed, and
 * that a missing program or folder is reported as not started with a reason naming it. Tests that
 * need a shell skip where none runs.
 */
#include "platform/child_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/scoped_temp_dir.h"

namespace scenario {
namespace {

using Outcome = ChildResult::Outcome;
using test_support::ScopedTempDir;

// The host's shell stands for any program: what matters is how its end,
// its output and its folder come back. Hosts without one (Wine) skip.
bool have_shell() { return run_child("sh", {"-c", "exit 0"}, "").outcome == Outcome::kExited; }

TEST(ChildProcess, OutputStatusFolderAndLimitsComeBackAsTheyAre) {
  if (!have_shell()) GTEST_SKIP() << "no sh on this host";
  ScopedTempDir dir;
  // Output past max_output ends the run as kTooLarge, while error past max_error is only cut,
  // which is why the error limit is set far lower.
  ChildLimits small;
  small.max_output = 1000;
  small.max_error = 10;
  small.timeout = std::chrono::milliseconds{300};
  struct Case {
    const char* name;
    std::string script;
    std::string folder;
    Outcome outcome;
    int exit_code;
    std::string output;
    std::string error;
  } cases[] = {
      {"output and error apart, and the status", "printf 'a\\r\\nb'; echo oops >&2; exit 3", "",
       Outcome::kExited, 3, "a\r\nb", "oops\n"},
      {"run in the folder given", "pwd -P", dir.path(), Outcome::kExited, 0,
       std::filesystem::canonical(dir.path()).string() + "\n", ""},
      {"standard input is empty, never the caller's", "cat; echo end", "", Outcome::kExited, 0,
       "end\n", ""},
      // Exactly at the limit is still whole; one byte over stops it.
      {"output at the limit", "head -c 1000 /dev/zero", "", Outcome::kExited, 0,
       std::string(1000, '\0'), ""},
      {"output past the limit", "head -c 1001 /dev/zero; sleep 5", "", Outcome::kTooLarge, -1,
       std::string(1000, '\0'), ""},
      {"error past its limit is cut, not fatal", "echo 0123456789abcdef >&2", "", Outcome::kExited,
       0, "", "0123456789"},
      {"still running at the timeout", "sleep 5", "", Outcome::kTimedOut, -1, "", ""},
      {"output closed, still running", "exec >&- 2>&-; sleep 5", "", Outcome::kTimedOut, -1, "",
       ""},
  };
  // Scripts that would sleep 5 seconds must return well within the 3-second bound below, which
  // shows the child is stopped at a limit rather than waited for.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto start = std::chrono::steady_clock::now();
    const ChildResult r = run_child("sh", {"-c", c.script}, c.folder, small);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds{3});
    EXPECT_EQ(r.outcome, c.outcome);
    // After kTooLarge or kTimedOut the table's exit code of -1 is not compared; only a normal exit
    // carries a status.
    if (c.outcome == Outcome::kExited) {
      EXPECT_EQ(r.exit_code, c.exit_code);
    }
    EXPECT_EQ(r.output, c.output);
    EXPECT_EQ(r.error, c.error);
  }
}

// Arguments reach the program as they are: no shell reads them.
TEST(ChildProcess, ArgumentsAreNeverReadAsCommands) {
  if (!have_shell()) GTEST_SKIP() << "no sh on this host";
  // The "sh" after the script becomes $0, so "$@" holds the four arguments after it, and the empty
  // last one still prints its own trailing bar.
  const ChildResult r =
      run_child("sh", {"-c", "printf '%s|' \"$@\"", "sh", "a b", "$(echo x)", "'q\"", ""}, "");
  ASSERT_EQ(r.outcome, Outcome::kExited);
  EXPECT_EQ(r.output, "a b|$(echo x)|'q\"||");
}

TEST(ChildProcess, AProgramOrFolderThatIsNotThereIsNotStarted) {
  ScopedTempDir dir;
  const ChildResult missing = run_child("no-such-program-anywhere", {}, "");
  EXPECT_EQ(missing.outcome, Outcome::kNotStarted);
  EXPECT_NE(missing.why.find("no-such-program-anywhere"), std::string::npos) << missing.why;
  // The folder check needs a program that runs, so it is skipped without sh, while the
  // missing-program check above needs none.
  if (!have_shell()) return;
  const ChildResult no_folder = run_child("sh", {"-c", "exit 0"}, dir / "gone");
  EXPECT_EQ(no_folder.outcome, Outcome::kNotStarted);
  EXPECT_NE(no_folder.why.find("gone"), std::string::npos) << no_folder.why;
}

}  // namespace
}  // namespace scenario
