// What a hostile text may cost the tools: an item, a source line and a
// caret are shown cut to a width; an input above the size the tools read is
// refused unread; and the refusals say what is wrong in plain words.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tools/tool_files.h"
#include "tools/tool_test_support.h"

namespace scenario::tools {
namespace {

using testing::run;
using testing::TempDir;
using testing::with;
using testing::write_file;

// A line description that check accepts as it stands, so each failing case's error comes from the
// train text paired with it.
constexpr const char* kLine =
    "[generale]\r\n"
    "lunghezza percorso,    20000\r\n"
    "progressiva chilometrica uno,    1000,    0,    0\r\n"
    "sfondo uno,    1000\r\n"
    "ripetizione segnali 4 codici,    1000,    15000\r\n"
    "[curve]\r\n"
    "curvas4,  950,  550\r\n"
    "[fine]\r\n";

// Three bytes in UTF-8 but one mark on screen; it stands wherever a shown item, line or underline
// is cut.
const std::string kCut = "\xE2\x80\xA6";  // "…"

std::string repeat(char c, size_t n) { return std::string(n, c); }

/// A train row whose key is one item of 30000 letters: one the readers
/// still read, and ignore.
const std::string kLongKeyTrain =
    with(testing::kSmallTrain, "[fine]", repeat('x', 30000) + ",1\r\n[fine]");
// How a message shows the 30000-letter key: 79 letters, the cut mark and 40 more letters, all in
// quotes.
const std::string kLongKeyQuoted = "\"" + repeat('x', 79) + kCut + repeat('x', 40) + "\"";
/// One of 200000 letters, which the readers refuse.
const std::string kHugeKeyTrain =
    with(testing::kSmallTrain, "[fine]", repeat('x', 200000) + ",1\r\n[fine]");

/// A speed of 12.5 far along a row padded with blanks: its column is 516.
const std::string kPaddedRow = "velocita," + repeat(' ', 500) + "0,    12.5" + repeat(' ', 300);

// One command run and what it must and must not print.
struct Case {
  const char* what;
  /// Writes what the command reads into the folder and gives the command.
  std::function<std::vector<std::string>(const TempDir&)> command;
  // Expected exit status: 0 and 1 come from check's verdict, while 64 and above are refusals.
  int status;
  // Substrings that standard output must contain; an empty list checks nothing.
  std::vector<std::string> in_out;
  /// Standard error, whole; nullptr: not looked at.
  std::function<std::string(const TempDir&)> err;
  // Upper bound on standard output in bytes; 0 for refusals, which print only to standard error.
  size_t max_out;
};

/// line.txt and train.txt in `dir`; the command's arguments follow.
std::function<std::vector<std::string>(const TempDir&)> texts(std::string line, std::string train,
                                                              std::vector<std::string> args) {
  // Captures by value, so line, train and args live as long as the returned function.
  return [=](const TempDir& dir) {
    write_file(dir / "line.txt", line);
    write_file(dir / "train.txt", train);
    // The command word comes first, then the two texts; any "{D}" among the later arguments
    // becomes the folder, as for --out.
    std::vector<std::string> a{args.front(), dir / "line.txt", dir / "train.txt"};
    for (size_t i = 1; i < args.size(); ++i) a.push_back(args[i] == "{D}" ? dir.path() : args[i]);
    return a;
  };
}

/// A file of `size` zero bytes, written without its bytes where the host
/// can.
void sized_file(const std::string& path, uint64_t size) {
  // resize_file grows the empty file to size with zero bytes, so a 64 MiB input costs no writing.
  write_file(path, "");
  std::filesystem::resize_file(path, size);
}

// Valid texts, so whether compile succeeds depends only on the scenario and train names given.
std::vector<std::string> compile_args(const TempDir& dir, const std::string& scenario,
                                      const std::string& train) {
  write_file(dir / "line.txt", kLine);
  write_file(dir / "train.txt", testing::kSmallTrain);
  return {"compile", dir / "line.txt", dir / "train.txt", "--scenario", scenario, "--train",
          train,     "--out",          dir / "out"};
}

// Tail shared by every name refusal: each expected message is its own reason followed by this
// rule.
const std::string kNameRule =
    "; a scenario name or train code is 1 to 32 characters from A-Z a-z 0-9 _ -, and not a "
    "device name of Windows (pack and the builder refuse any other)\n";

TEST(InputLimits, WhatIsShownIsCutAndWhatIsTooLargeOrUnclearIsRefusedPlainly) {
  // find gives a 0-based offset and messages count columns from 1: "velocita," is 9 characters,
  // plus 500 blanks and "0,    " makes 515, so "12.5" sits at column 516. The shown window then
  // starts 40 characters before it, behind one cut mark, which puts the caret at column 42.
  const size_t padded_column = kPaddedRow.find("12.5") + 1;
  const Case cases[] = {
      {"an item of 30000 characters is quoted cut, its line and caret too",
       texts(kLine, kLongKeyTrain, {"check"}),
       0,
       {"unknown key word " + kLongKeyQuoted + ": the builder ignores this row",
        "\n" + repeat('x', 160) + kCut + "\n^" + repeat('~', 159) + kCut + "\n"},
       nullptr,
       4000},
      {"the same in JSON",
       texts(kLine, kLongKeyTrain, {"check", "--format", "json"}),
       0,
       {"unknown key word \\" + kLongKeyQuoted.substr(0, kLongKeyQuoted.size() - 1) + "\\\""},
       nullptr,
       4000},
      // The rules' descriptions alone take some 15 KB.
      {"the same in SARIF",
       texts(kLine, kLongKeyTrain, {"check", "--format", "sarif"}),
       0,
       {"unknown key word \\" + kLongKeyQuoted.substr(0, kLongKeyQuoted.size() - 1) + "\\\""},
       nullptr,
       20000},
      {"an item of 200000 characters, which the readers refuse",
       texts(kLine, kHugeKeyTrain, {"check"}),
       1,
       {"a text item longer than 32767 characters",
        "\n" + repeat('x', 160) + kCut + "\n^" + repeat('~', 159) + kCut + "\n"},
       nullptr,
       2000},
      {"compile tells its code in a few lines",
       texts(kLine, kHugeKeyTrain, {"compile", "--scenario", "X", "--train", "T", "--out", "{D}"}),
       1,
       {"a text item longer than 32767 characters"},
       nullptr,
       2000},
      {"an unterminated quote of 200000 characters",
       texts(kLine, with(testing::kSmallTrain, "[fine]", "\"" + repeat('q', 200000) + "\r\n[fine]"),
             {"check"}),
       1,
       {"a quoted item has no closing quote"},
       nullptr,
       4000},
      // 40 columns before the item, 160 in all, cut at both ends.
      {"a wide line is shown around the column",
       texts(kLine, with(testing::kSmallTrain, "velocita,   0,    80", kPaddedRow), {"check"}),
       1,
       {":9:" + std::to_string(padded_column) + ": error: speed_kmh \"12.5\"",
        "\n" + kCut + kPaddedRow.substr(padded_column - 41, 160) + kCut + "\n" + repeat(' ', 41) +
            "^~~~\n"},
       nullptr,
       4000},
      {"check refuses a text above 64 MiB unread",
       [](const TempDir& dir) {
         // One byte over the limit, with a valid train, so only the line's size can trigger the
         // refusal.
         sized_file(dir / "line.txt", kMaxDescriptionBytes + 1);
         write_file(dir / "train.txt", testing::kSmallTrain);
         return std::vector<std::string>{"check", dir / "line.txt", dir / "train.txt"};
       },
       65,
       {},
       [](const TempDir& dir) {
         // 64 MiB is 67108864 bytes, so kMaxDescriptionBytes + 1 is the 67108865 named here.
         return "scenario_tool: the line description '" + (dir / "line.txt") +
                "' holds 67108865 bytes, more than the 64 MiB scenario_tool reads\n";
       },
       0},
      {"compile too",
       [](const TempDir& dir) {
         write_file(dir / "line.txt", kLine);
         // Here the train text is the one too large, so the message names the train description
         // instead.
         sized_file(dir / "train.txt", kMaxDescriptionBytes + 1);
         return std::vector<std::string>{
             "compile", dir / "line.txt", dir / "train.txt", "--scenario", "X", "--train",
             "T",       "--out",          dir / "out"};
       },
       65,
       {},
       [](const TempDir& dir) {
         return "scenario_tool: the train description '" + (dir / "train.txt") +
                "' holds 67108865 bytes, more than the 64 MiB scenario_tool reads\n";
       },
       0},
      {"preview too",
       [](const TempDir& dir) {
         // preview obeys the same limit and exit status; its message is not compared.
         sized_file(dir / "line.txt", kMaxDescriptionBytes + 1);
         write_file(dir / "train.txt", testing::kSmallTrain);
         return std::vector<std::string>{"preview", dir / "line.txt", dir / "train.txt", "-o",
                                         dir / "page.html"};
       },
       65,
       {},
       nullptr,
       0},
      // Blank lines after the text's end: as many as check reads (the
      // builder's own limit is an error of the text), then one more.
      {"check reads 500000 lines",
       texts(kLine, testing::kSmallTrain + repeat('\n', kMaxDescriptionLines - 15), {"check"}),
       1,
       {"train.txt:1001:1: error: more than 1000 lines"},
       nullptr,
       200},
      {"and refuses a text of more",
       texts(kLine, testing::kSmallTrain + repeat('\n', kMaxDescriptionLines - 14), {"check"}),
       65,
       {},
       [](const TempDir& dir) {
         // One newline more than the case before it, whose text check still reads and judges with
         // its own 1000-line error; this is the first count refused unread.
         return "scenario_tool: the train description '" + (dir / "train.txt") +
                "' holds 500001 lines, more than the 500000 scenario_tool reads\n";
       },
       0},
      {"inspect refuses a file larger than any the builder writes",
       [](const TempDir& dir) {
         // One byte over kMaxCompiledBytes; 32 MiB is 33554432, so the message names 33554433.
         sized_file(dir / "X_linea.dat", kMaxCompiledBytes + 1);
         return std::vector<std::string>{"inspect", dir / "X_linea.dat"};
       },
       65,
       {},
       [](const TempDir& dir) {
         return "scenario_tool: the compiled file '" + (dir / "X_linea.dat") +
                "' holds 33554433 bytes, more than the 32 MiB scenario_tool reads\n";
       },
       0},
      {"inspect of a folder says what inspect takes",
       [](const TempDir& dir) {
         // A folder named like a cell grid: refused with 66, and the message lists the three kinds
         // of file inspect takes.
         std::filesystem::create_directory(dir / "out.dat");
         return std::vector<std::string>{"inspect", dir / "out.dat"};
       },
       66,
       {},
       [](const TempDir& dir) {
         return "scenario_tool: '" + (dir / "out.dat") +
                "' is a folder; inspect takes one compiled file: *_linea.dat (line plan), *.sim "
                "(train file) or another *.dat (cell grid)\n";
       },
       0},
#ifndef _WIN32
      {"a loop of links is named as such",
       [](const TempDir& dir) {
         // The link names itself, so following it never ends; the message must say so rather than
         // merely report a failed read.
         std::filesystem::create_symlink(dir / "line.txt", dir / "line.txt");
         write_file(dir / "train.txt", testing::kSmallTrain);
         return std::vector<std::string>{"check", dir / "line.txt", dir / "train.txt"};
       },
       66,
       {},
       [](const TempDir& dir) {
         return "scenario_tool: cannot read the line description '" + (dir / "line.txt") +
                "': a loop of symbolic links (or a chain of them too long to follow)\n";
       },
       0},
#endif
      {"an empty scenario name",
       [](const TempDir& dir) { return compile_args(dir, "", "T"); },
       64,
       {},
       [](const TempDir&) { return "scenario_tool: --scenario is empty" + kNameRule; },
       0},
      {"a name pack would refuse: a dot",
       [](const TempDir& dir) { return compile_args(dir, "..", "T"); },
       64,
       {},
       [](const TempDir&) {
         // The first offending character is reported 1-based with its hex code: the first dot of
         // "..".
         return "scenario_tool: --scenario \"..\": character 1 (0x2E) is not one of A-Z a-z 0-9 _ "
                "-" +
                kNameRule;
       },
       0},
      {"a device name",
       [](const TempDir& dir) { return compile_args(dir, "X", "con"); },
       64,
       {},
       [](const TempDir&) {
         // "con" passes the character rule yet is refused; lower case still counts as a device
         // name.
         return "scenario_tool: --train \"con\": a device name that Windows reserves" + kNameRule;
       },
       0},
      {"a control character, shown escaped",
       [](const TempDir& dir) { return compile_args(dir, "A\x1B", "T"); },
       64,
       {},
       [](const TempDir&) {
         // The escape byte is shown escaped as \x1b inside the quoted name, and as 0x1B for its
         // code; position 2, since "A" is allowed.
         return "scenario_tool: --scenario \"A\\x1b\": character 2 (0x1B) is not one of A-Z a-z "
                "0-9 _ -" +
                kNameRule;
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh folder per case, so no case sees another's files and the "out" check below concerns
    // this case alone.
    TempDir dir;
    const auto r = run(c.command(dir));
    EXPECT_EQ(r.status, c.status) << r.err;
    for (const std::string& part : c.in_out) {
      // Output shown on failure is clipped to 4000 bytes so a runaway output does not flood the
      // log.
      EXPECT_NE(r.out.find(part), std::string::npos) << part << "\nin\n" << r.out.substr(0, 4000);
    }
    // A null err means standard error is not compared; it is a function because the messages hold
    // the temporary paths.
    if (c.err) {
      EXPECT_EQ(r.err, c.err(dir));
    }
    // Bounds what a long or huge input can make the tool print, however far into the text the
    // error lies.
    EXPECT_LE(r.out.size(), c.max_out);
    // A refused name or input leaves no file behind.
    if (c.status >= 64) {
      EXPECT_FALSE(std::filesystem::exists(dir / "out"));
    }
  }
}

}  // namespace
}  // namespace scenario::tools
