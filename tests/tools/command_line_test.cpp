/*
 * Holds the command table from tool_commands to the exit statuses the tool defines, to the help it
 * prints, and to what the commands really end with. Each Command row has a name and an ordered
 * list of ExitStatusMeaning pairs. exit_status_footer turns such a list into the "Exit status:"
 * block that ends the command's help. The statuses are checked by running the tool on files in a
 * temporary folder, so the lists answer to real runs as well as to their own text.
 */
#include "tools/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tool_test_support.h"
#include "tools/exit_status.h"

namespace scenario::tools {
namespace {

using testing::run;
using testing::TempDir;
using testing::write_file;

// True when any entry in the command's list carries this status. Order and duplicates are checked
// separately.
bool lists(const Command& c, int status) {
  return std::any_of(c.statuses.begin(), c.statuses.end(),
                     [status](const ExitStatusMeaning& s) { return s.status == status; });
}

// A linear search by exact name. It gives nullptr when no row matches, and the status test then
// fails its assertion rather than dereferencing.
const Command* command_named(std::string_view name) {
  for (const Command& c : tool_commands()) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

// The lists are printed as tables and as help lines: one line per status,
// each status once, in order, and only the statuses the tool defines.
TEST(CommandTable, EveryCommandListsItsStatusesOnceInOrder) {
  const std::set<int> defined{kExitClean,   kExitProblem, kExitFatal,    kExitUsage,
                              kExitBadData, kExitNoInput, kExitSoftware, kExitCannotCreate};
  std::set<std::string_view> names;
  for (const Command& c : tool_commands()) {
    SCOPED_TRACE(std::string(c.name));
    // insert reports false for a name already in the set, which is how a repeated row is caught.
    EXPECT_TRUE(names.insert(c.name).second) << "a second row of the same name";
    // --help ends with 0 and a bad option with 64, whatever the command.
    EXPECT_TRUE(lists(c, kExitClean));
    EXPECT_TRUE(lists(c, kExitUsage));
    for (size_t k = 0; k < c.statuses.size(); ++k) {
      const ExitStatusMeaning& s = c.statuses[k];
      SCOPED_TRACE(s.status);
      EXPECT_EQ(defined.count(s.status), 1u);
      if (k > 0) {
        // A strict rise from each status to the next enforces ascending order and no repeats in
        // one comparison.
        EXPECT_LT(c.statuses[k - 1].status, s.status);
      }
      EXPECT_FALSE(s.meaning.empty());
      // A CR or LF would split a help line, and a '|' would split a table cell.
      EXPECT_EQ(s.meaning.find_first_of("\r\n|"), std::string_view::npos)
          << "a line of help and a cell of a table";
      EXPECT_EQ(s.meaning.find("  "), std::string_view::npos);
    }
  }
}

// After a two-space indent the status is padded to four columns, so every meaning starts after six
// columns. It wraps under that indent once a word would pass column 80. For example, "  64  usage"
// is 2 + 2 + 2 columns before the word.
TEST(ExitStatusFooter, WrapsEachMeaningUnderItsIndent) {
  const struct {
    const char* what;
    std::vector<ExitStatusMeaning> statuses;
    std::string footer;
  } cases[] = {
      {"one line each, the status padded to one column",
       {{0, "written"}, {64, "usage"}},
       "Exit status:\n"
       "  0   written\n"
       "  64  usage"},
      // 6 + 74 = 80 columns: the last word still fits.
      {"a meaning that fills the line exactly",
       {{1, std::string_view(
                "aaaaaaaaa bbbbbbbbb ccccccccc ddddddddd eeeeeeeee fffffffff ggggggggg hhhh")}},
       "Exit status:\n"
       "  1   aaaaaaaaa bbbbbbbbb ccccccccc ddddddddd eeeeeeeee fffffffff ggggggggg hhhh"},
      {"one column more wraps its last word",
       {{1, std::string_view(
                "aaaaaaaaa bbbbbbbbb ccccccccc ddddddddd eeeeeeeee fffffffff ggggggggg hhhhh")}},
       "Exit status:\n"
       "  1   aaaaaaaaa bbbbbbbbb ccccccccc ddddddddd eeeeeeeee fffffffff ggggggggg\n"
       "      hhhhh"},
      // A word wider than the line stands alone rather than leaving an
      // empty line before it.
      {"a word wider than the line",
       {{73, std::string_view(
                 "x "
                 "yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy"
                 " z")}},
       "Exit status:\n"
       "  73  x\n"
       "      yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy\n"
       "      z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The footer ends without a newline, so callers add their own.
    EXPECT_EQ(exit_status_footer(c.statuses), c.footer);
  }
}

// Each command's help ends with its own list, not its neighbour's.
TEST(CommandTable, HelpEndsWithTheCommandsStatuses) {
  for (const Command& c : tool_commands()) {
    SCOPED_TRACE(std::string(c.name));
    const auto r = run({std::string(c.name), "--help"});
    EXPECT_EQ(r.status, 0);
    // The help puts one blank line before the footer, then ends with the footer and a single
    // newline.
    const std::string footer = "\n\n" + exit_status_footer(c.statuses) + "\n";
    // The guard keeps the subtraction below from wrapping around, which would make substr throw
    // instead of failing cleanly.
    ASSERT_GE(r.out.size(), footer.size());
    EXPECT_EQ(r.out.substr(r.out.size() - footer.size()), footer);
  }
}

// What the commands really end with on inputs that go wrong, each status
// found in the command's list: a status the list lacks is one a script
// cannot look up.
TEST(CommandTable, StatusesTheCommandsEndWithAreListed) {
  TempDir dir;
  const std::string line = dir / "line.txt";
  const std::string train = dir / "train.txt";
  write_file(line, testing::kSmallLine);
  write_file(train, testing::kSmallTrain);
  const std::string bad_line = dir / "bad_line.txt";
  // Renaming the general section gives a line that check and compile both reject with status 1.
  write_file(bad_line, testing::with(testing::kSmallLine, "[generale]", "[intro]"));
  const std::string fatal_line = dir / "fatal_line.txt";
  // A speed board at metre 0 lands on the reserved cell, which compile and draw treat as fatal,
  // with status 2.
  write_file(fatal_line, testing::with(testing::kSmallLine, "[fine]",
                                       "indicatori_vmax,  0,  75,  80,  80,  0,  ,  ,  ,  0\r\n"
                                       "[fine]"));
  const std::string missing = dir / "none.txt";
  const std::string taken = dir / "taken";
  // `new` creates the folder, so commands that must create their target find it taken and end with
  // 73.
  ASSERT_EQ(run({"new", taken}).status, 0);
  const std::string other = dir / "notes.md";
  // An existing file that is not a description, for the commands that must recognise their input.
  write_file(other, "not a description\n");

  const struct {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"check", line, train}, 0},
      {{"check", bad_line, train}, 1},
      {{"check", missing}, 64},
      {{"check", line, missing}, 66},
      {{"fmt", other}, 64},
      {{"fmt", missing + ".txt"}, 64},
      {{"times", line, train, "--accel", "0"}, 64},
      {{"times", missing, train}, 66},
      {{"compile", bad_line, train, "--scenario", "X", "--train", "T", "--out", dir / "o1"}, 1},
      {{"compile", fatal_line, train, "--scenario", "X", "--train", "T", "--out", dir / "o2"}, 2},
      {{"compile", bad_line, train, "--out", dir / "o3"}, 64},
      {{"inspect", other}, 64},
      {{"inspect", dir / "X_T.sim"}, 66},
      {{"draw", bad_line, train, "--scenario", "X", "--train", "T", "-o", dir / "a.svg"}, 1},
      {{"draw", fatal_line, train, "--scenario", "X", "--train", "T", "-o", dir / "b.svg"}, 2},
      {{"synthesize", dir / "s", "--length", "-5"}, 64},
      {{"explain", "stazion"}, 64},
      {{"preview", line, train, "--scenario", "../X", "-o", dir / "p.html"}, 64},
      {{"documents", line, train}, 64},
      {{"documents", taken}, 73},
      {{"pack", taken}, 64},
      {{"unpack", missing, dir / "u1"}, 66},
      {{"unpack", other, dir / "u2"}, 65},
      {{"example", taken}, 73},
      {{"new", taken}, 73},
      {{"export-carried", taken, "--bogus"}, 64},
      {{"lsp", "--tcp"}, 64},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    // Each case's first argument must name a row in the table; otherwise the listing check below
    // has nothing to look in.
    const Command* command = command_named(c.args.front());
    ASSERT_NE(command, nullptr);
    const auto r = run(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    // The status the run really returned is the one looked up, so a mismatch with the expected
    // status is reported as a second failure.
    EXPECT_TRUE(lists(*command, r.status));
  }
}

}  // namespace
}  // namespace scenario::tools
