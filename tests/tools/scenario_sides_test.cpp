/*
 * Tests how the tool turns command-line paths into a scenario side. role_from_name classifies a
 * path by its final name. read_side reads a folder of texts or one text into an
 * authoring::ScenarioSide, taking a single text's role from --as, then name_from, then its own
 * name. read_pair_side reads a line and train description pair. SideTest wraps read_side,
 * capturing its status, error text, side and form in a fresh TempDir per test. Refusals must
 * return a distinct exit status and a one-line message naming the side.
 */
#include "tools/scenario_sides.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "authoring/diff/scenario_diff.h"
#include "platform/host_path.h"
#include "tools/exit_status.h"
#include "tools/text_inputs.h"
#include "tools/tool_files.h"
#include "tools/tool_test_support.h"

namespace scenario::tools {
namespace {

namespace fs = std::filesystem;

using testing::read_file;
using testing::TempDir;
using testing::write_file;

// A pack fixture folder holding every text a folder side can have; tests copy it whole or in part.
const fs::path kColleverde = fs::path(SCENARIO_SOURCE_DIR) / "tests/data/pack/colleverde";

// Joins with the host separator so expected paths match those read_side stores, as compared in the
// half-folder check.
std::string in_folder(const std::string& dir, const char* name) {
  return dir + host_path_separator() + name;
}

// Only the final path component counts, matched case-sensitively, either as an exact name or as a
// scenario prefix plus a tail such as "_linea" or "_note"; a tail with no prefix is unknown.
TEST(ScenarioSides, TheRoleComesFromTheFileNameAlone) {
  const struct {
    const char* path;
    SideRole role;
  } cases[] = {
      {"line.txt", SideRole::kLine},
      {"routes/COLLE_linea.txt", SideRole::kLine},
      {"a/b/train.txt", SideRole::kTrain},
      {"COLLE_R2231-.txt", SideRole::kTrain},
      {"notes.txt", SideRole::kNotes},
      {"COLLE_R2231_note.txt", SideRole::kNotes},
      {"slowdown_order.txt", SideRole::kOrder},
      {"COLLE_R2231_rallentamenti.txt", SideRole::kOrder},
      {"x/timetable_sheet.txt", SideRole::kSheet},
      {"COLLE_R2231_scheda_treno.txt", SideRole::kSheet},
      // A folder named like a text names nothing; a bare tail names no scenario.
      {"line.txt/readme.txt", SideRole::kUnknown},
      {"_note.txt", SideRole::kUnknown},
      {"Line.txt", SideRole::kUnknown},
      {"git-blob-Xa1b2c", SideRole::kUnknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(role_from_name(c.path), c.role);
  }
}

class SideTest : public ::testing::Test {
 protected:
  // form starts as kPair, so a test expecting kFolder or kText only passes if read_side sets it.
  struct Read {
    int status = -1;
    std::string err;
    authoring::ScenarioSide side;
    SideForm form = SideForm::kPair;
  };

  Read read(const std::string& arg, SideRole role = SideRole::kUnknown,
            const std::string& name_from = "") {
    Read r;
    std::ostringstream err;
    // "OLD" is the side label every refusal message must contain.
    r.status = read_side("OLD", arg, role, name_from, &r.side, err, &r.form);
    r.err = err.str();
    return r;
  }

  TempDir dir;
};

TEST_F(SideTest, AFolderGivesWhicheverOfItsFiveTextsAreThere) {
  fs::copy(kColleverde, dir / "full");
  fs::create_directories(dir / "half");
  fs::copy_file(kColleverde / "train.txt", dir / "half/train.txt");
  fs::copy_file(kColleverde / "notes.txt", dir / "half/notes.txt");

  // A trailing separator on the folder path is accepted.
  const Read full = read(dir / "full/");
  ASSERT_EQ(full.status, 0) << full.err;
  EXPECT_EQ(full.form, SideForm::kFolder);
  // Each index k stands for one text, stored at text_path of the folder and read byte for byte.
  for (std::size_t k = 0; k < kTextCount; ++k) {
    SCOPED_TRACE(k);
    ASSERT_TRUE(full.side.texts[k].has_value());
    EXPECT_EQ(full.side.paths[k], text_path(dir / "full", k));
    EXPECT_EQ(*full.side.texts[k], read_file(full.side.paths[k]));
  }
  EXPECT_TRUE(full.side.scenario_name.empty());

  const Read half = read(dir / "half");
  ASSERT_EQ(half.status, 0) << half.err;
  // A text missing from a folder leaves both its content and its path empty; index 0 is line.txt
  // and index 2 is notes.txt.
  EXPECT_FALSE(half.side.texts[0].has_value());
  EXPECT_EQ(half.side.paths[0], "");
  EXPECT_EQ(half.side.paths[1], in_folder(dir / "half", "train.txt"));
  EXPECT_TRUE(half.side.texts[2].has_value());
  EXPECT_FALSE(half.side.texts[3].has_value());
  // With two texts present, no single role describes the side.
  EXPECT_EQ(single_role(half.side), SideRole::kUnknown);
}

TEST_F(SideTest, OneTextTakesItsRoleFromAsThenNameFromThenItsOwnName) {
  write_file(dir / "train.txt", "[generale]\r\n");
  write_file(dir / "blob", "[generale]\r\n");
  const struct {
    const char* name;
    std::string arg;
    SideRole as;
    std::string name_from;
    SideRole expected;
  } cases[] = {
      {"own name", dir / "train.txt", SideRole::kUnknown, "", SideRole::kTrain},
      {"--name-from", dir / "blob", SideRole::kUnknown, "s/COLLE_linea.txt", SideRole::kLine},
      {"--as beats the names", dir / "train.txt", SideRole::kNotes, "line.txt", SideRole::kNotes},
      {"--name-from beats the own name", dir / "train.txt", SideRole::kUnknown, "x/line.txt",
       SideRole::kLine},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Read r = read(c.arg, c.as, c.name_from);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.form, SideForm::kText);
    EXPECT_EQ(single_role(r.side), c.expected);
    // Relies on each known role's value being its text index plus one, e.g. kLine maps to
    // paths[0].
    const std::size_t k = static_cast<std::size_t>(c.expected) - 1;
    EXPECT_EQ(r.side.paths[k], c.arg);
    // The CRLF content comes back unchanged.
    EXPECT_EQ(r.side.texts[k], "[generale]\r\n");
  }
}

TEST_F(SideTest, WhatCannotBeASideIsRefusedWithTheSideNamed) {
  fs::create_directories(dir / "empty");
  fs::create_directories(dir / "long");
  write_file(dir / "blob", "[generale]\r\n");
  // One newline more than kMaxDescriptionLines, placed inside a folder to show the limit also
  // applies to a folder's texts.
  write_file(dir / "long/train.txt", std::string(kMaxDescriptionLines + 1, '\n'));
  write_file(dir / "big.txt", "x");
  // resize_file pads the file to one byte over kMaxBuilderBytes without writing its content.
  fs::resize_file(dir / "big.txt", kMaxBuilderBytes + 1);
  // A program without the builder's mark: told by its first bytes, so it
  // is never read as a text.
  write_file(dir / "prog", std::string("\x7f"
                                       "ELF") +
                               std::string(64, '\0'));
  write_file(dir / "prog.exe", "MZ" + std::string(64, '\0'));
  const struct {
    const char* name;
    std::string arg;
    int status;
    const char* says;
  } cases[] = {
      {"missing", dir / "none", kExitNoInput, "no such file"},
      {"empty folder", dir / "empty", kExitNoInput, "holds none of line.txt"},
      {"role untold", dir / "blob", kExitUsage, "give --as"},
      {"too many lines (a folder's text)", dir / "long", kExitBadData, "more than the 500000"},
      {"too many bytes", dir / "big.txt", kExitBadData, "MiB scenario_tool reads"},
      {"a program", dir / "prog", kExitBadData, "is a program, not a scenario builder"},
      {"a Windows program", dir / "prog.exe", kExitBadData, "not a scenario builder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Read r = read(c.arg);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find("OLD"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    // Exactly one newline: each refusal is a single line.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

TEST_F(SideTest, APairReadsBothDescriptionsAndNamesTheOneMissing) {
  authoring::ScenarioSide side;
  std::ostringstream err;
  const std::string line = (kColleverde / "line.txt").string();
  const std::string train = (kColleverde / "train.txt").string();
  // The pair fills indexes 0 and 1 only; the other texts stay absent.
  ASSERT_EQ(read_pair_side("NEW", line, train, &side, err), 0) << err.str();
  EXPECT_EQ(side.paths[0], line);
  EXPECT_EQ(side.paths[1], train);
  EXPECT_EQ(side.texts[1], read_file(train));
  EXPECT_FALSE(side.texts[2].has_value());

  // err keeps the earlier output, but a successful read wrote nothing, so the message found comes
  // from this call and names which description of the NEW side is missing.
  EXPECT_EQ(read_pair_side("NEW", line, dir / "none.txt", &side, err), kExitNoInput);
  EXPECT_NE(err.str().find("NEW train description"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace scenario::tools
