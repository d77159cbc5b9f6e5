/*
 * Tests the diff command end to end through run(): SetUp writes the carried example scenario
 * twice, and each case compares the copies as given or after editing one of them, then checks exit
 * status, stdout and JSON. Status 0 means no change and status 1 means changes were listed.
 * Refusals must leave stdout empty and carry a usage or no-input status. The DiffOutput tests skip
 * the comparison: they build a ScenarioDiff by hand (made_diff) and pass it straight to
 * write_diff_text, write_diff_json and write_side_notes, so the layout of each kind of change is
 * checked apart from how changes are found.
 */
#include "tools/diff/diff_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>

#include "tools/diff/diff_output.h"
#include "tools/exit_status.h"
#include "tools/tool_test_support.h"

namespace scenario::tools {
namespace {

namespace fs = std::filesystem;

using authoring::Change;
using authoring::change_bit;
using authoring::ChangeKind;
using authoring::Section;
using Json = nlohmann::json;
using testing::run;
using testing::TempDir;
using testing::ToolRun;
using testing::write_file;

/// The carried scenario written twice, as `example` writes it: the sides
/// that cases edit.
class DiffTest : public ::testing::Test {
 protected:
  // Both copies come from the same `example` run, so until a case edits one they are identical; an
  // ASSERT here aborts the case if either write fails.
  void SetUp() override {
    ASSERT_EQ(run({"example", dir / "ex"}).status, 0);
    ASSERT_EQ(run({"example", dir / "ex2"}).status, 0);
  }

  // make_preferred turns the slashes in `name` into native separators, so expected output built
  // with this matches the paths the tool prints on any platform.
  std::string path(const char* name) const {
    return (fs::path(dir.path()) / fs::path(name).make_preferred()).string();
  }

  TempDir dir;
};

// Every case must give status 0, empty stderr, text ending in "no change", and JSON with changed
// false, no changes and the default within_m of 1000.
TEST_F(DiffTest, AScenarioAgainstItselfIsNoChangeInEveryForm) {
  const struct {
    const char* name;
    std::vector<std::string> args;
  } cases[] = {
      {"folders", {path("ex"), path("ex2")}},
      {"pairs",
       {path("ex/line.txt"), path("ex/train.txt"), path("ex2/line.txt"), path("ex2/train.txt")}},
      {"single texts", {path("ex/train.txt"), path("ex2/train.txt")}},
      {"a text against a folder", {path("ex/notes.txt"), path("ex2")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"diff"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ToolRun text = run(args);
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.err, "");
    EXPECT_TRUE(text.out.ends_with("\nno change\n")) << text.out;

    // The JSON run reuses the same args with the format option appended; args is rebuilt for each
    // case, so nothing carries over.
    args.insert(args.end(), {"--format", "json"});
    const ToolRun json = run(args);
    EXPECT_EQ(json.status, 0) << json.err;
    const Json j = Json::parse(json.out);
    EXPECT_EQ(j["changed"], false);
    EXPECT_TRUE(j["changes"].empty());
    EXPECT_EQ(j["within_m"], 1000);
  }
}

// A single text against a folder: each side reports its form and only the texts it takes part
// with, keyed by their role.
TEST_F(DiffTest, TheSidesOfJsonTellTheirFormAndEveryTextTheyHold) {
  const ToolRun r = run({"diff", path("ex/train.txt"), path("ex2"), "--format", "json"});
  ASSERT_EQ(r.status, 0) << r.err;
  const Json j = Json::parse(r.out);
  EXPECT_EQ(j["old"]["form"], "text");
  EXPECT_EQ(j["new"]["form"], "folder");
  // The folder is compared by its train text alone, as the single side
  // holds nothing else.
  EXPECT_EQ(j["new"]["texts"], Json({{"train", path("ex2/train.txt")}}));
  EXPECT_EQ(j["old"]["texts"], Json({{"train", path("ex/train.txt")}}));
  // With no unreadable rows on either side, both note lists are present and empty.
  EXPECT_EQ(j["notes"], Json({{"old", Json::array()}, {"new", Json::array()}}));
}

// Each refusal must print nothing on stdout and return its own status; only a part of the stderr
// message is matched, so its wording may change around that part.
TEST_F(DiffTest, WhatCannotBeComparedIsRefusedWithItsStatus) {
  fs::create_directories(dir / "empty");
  // The blob holds a header row, but its name gives no role, so the tool asks for --as instead of
  // guessing.
  write_file(dir / "blob", "[generale]\r\n");
  const struct {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* says;
  } cases[] = {
      {"three paths", {path("ex"), path("ex2"), path("ex")}, kExitUsage, "3 paths given"},
      {"five paths",
       {path("ex"), path("ex2"), path("ex"), path("ex2"), path("ex")},
       kExitUsage,
       "5 paths given"},
      {"one path", {path("ex")}, kExitUsage, "1 paths given"},
      {"--within below 0",
       {path("ex"), path("ex2"), "--within", "-1"},
       kExitUsage,
       "from 0 to 1006900"},
      {"--within past the longest route",
       {path("ex"), path("ex2"), "--within", "1006901"},
       kExitUsage,
       "from 0 to 1006900"},
      {"roles disagree",
       {path("ex/train.txt"), path("ex2/line.txt")},
       kExitUsage,
       "OLD is a train description, NEW a line description"},
      {"a name that tells nothing", {path("blob"), path("ex2/line.txt")}, kExitUsage, "give --as"},
      {"NEW missing", {path("ex"), path("none")}, kExitNoInput, "NEW side"},
      {"an empty folder", {path("empty"), path("ex")}, kExitNoInput, "OLD: the folder"},
      {"a pair's text missing",
       {path("ex/line.txt"), path("ex/train.txt"), path("ex2/line.txt"), path("none.txt")},
       kExitNoInput,
       "NEW train description"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"diff"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ToolRun r = run(args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

// --name-from supplies the name the role is read from while the JSON still reports the real path;
// --as names the role outright.
TEST_F(DiffTest, AsAndNameFromTellWhatTemporaryCopiesAre) {
  // git hands a difftool its copies under names of its own.
  fs::copy_file(path("ex/train.txt"), path("old-blob"));
  const ToolRun named = run({"diff", "--name-from", "s/train.txt", path("old-blob"),
                             path("ex2/train.txt"), "--format", "json"});
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(Json::parse(named.out)["old"]["texts"], Json({{"train", path("old-blob")}}));
  const ToolRun as = run({"diff", "--as", "train", path("old-blob"), path("ex2/train.txt")});
  EXPECT_EQ(as.status, 0) << as.err;
}

/// ex2 with a signal moved, the clock later and a line of the notes
/// changed: the three are in the train text and the notes.
void edit_ex2(const std::string& train, const std::string& notes) {
  // The patterns must match the carried train text exactly, column spacing included, for with() to
  // make the edit.
  std::string t = testing::read_file(train);
  t = testing::with(t, "segnale,   30300,", "segnale,   30500,");
  t = testing::with(t, "orologio,    18              19 ", "orologio,    18              29 ");
  write_file(train, t);
  const std::string n = testing::read_file(notes);
  // third is the index of the second newline, so the substring taken after it is the first 10
  // characters of the notes' third line; prefixing them edits exactly one line.
  const std::size_t third = n.find('\n', n.find('\n') + 1);
  write_file(notes,
             testing::with(n, n.substr(third + 1, 10), "RIVISTO, " + n.substr(third + 1, 10)));
}

// A signal 30300 → 30500 lies within the default 1000 m, so it is a move of +200 m rather than a
// removal and an addition; the clock 19 → 29 is also shown as times of day.
TEST_F(DiffTest, EditsAreListedAtTheirPlacesInEveryFormOfTheSides) {
  edit_ex2(path("ex2/train.txt"), path("ex2/notes.txt"));
  const ToolRun folders = run({"diff", path("ex"), path("ex2")});
  EXPECT_EQ(folders.status, 1) << folders.err;
  const std::string old_train = path("ex/train.txt"), new_train = path("ex2/train.txt");
  // Expected layout: a header naming both sides, a section title before its changes, each change
  // at its new file:line with its old place in brackets, and a count line by section.
  EXPECT_EQ(folders.out,
            path("ex") + " \xE2\x86\x92 " + path("ex2") +
                " (objects of a kind within 1000 m of their old place count as moved)\n"
                "signals\n"
                "  " +
                new_train + ":68: km 30.300 \xE2\x86\x92 30.500 moved +200 m (old: " + old_train +
                ":68)\n"
                "general\n"
                "  " +
                new_train +
                ":5: orologio changed: clock_minutes 19 \xE2\x86\x92 29, "
                "18:19:00 \xE2\x86\x92 18:29:00 (old: " +
                old_train +
                ":5)\n"
                "documents\n"
                "  " +
                path("ex2/notes.txt") +
                ": notes changed, 1 of 12 lines (--document-lines shows them)\n"
                "3 changes: 1 signal, 1 general row, 1 document\n");

  // The same changes whichever way the sides are given, each form holding
  // the texts it names.
  const auto words = [](const ToolRun& r) {
    std::vector<std::string> texts;
    const Json j = Json::parse(r.out);
    for (const Json& c : j["changes"]) texts.push_back(c["text"]);
    return texts;
  };
  // With folders all three changes come back in section order: signal, general row, document.
  const std::vector<std::string> all =
      words(run({"diff", "--format", "json", path("ex"), path("ex2")}));
  ASSERT_EQ(all.size(), 3u);
  // Each form compares only the texts it names: train texts see the first two changes, notes the
  // third, and the unedited line texts none.
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> expected;
  } cases[] = {
      {"pairs",
       {path("ex/line.txt"), path("ex/train.txt"), path("ex2/line.txt"), path("ex2/train.txt")},
       {all[0], all[1]}},
      {"train texts", {path("ex/train.txt"), path("ex2/train.txt")}, {all[0], all[1]}},
      {"a train text against a folder", {path("ex/train.txt"), path("ex2")}, {all[0], all[1]}},
      {"notes", {path("ex/notes.txt"), path("ex2/notes.txt")}, {all[2]}},
      {"line texts", {path("ex/line.txt"), path("ex2/line.txt")}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"diff", "--format", "json"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ToolRun r = run(args);
    // Status 0 exactly when no change is expected, 1 otherwise.
    EXPECT_EQ(r.status, c.expected.empty() ? 0 : 1) << r.err;
    EXPECT_EQ(words(r), c.expected);
  }
}

// --document-lines adds unified-diff hunks, indented four spaces, and removes the hint that points
// to the option.
TEST_F(DiffTest, ADocumentShowsItsChangedLinesOnRequest) {
  edit_ex2(path("ex2/train.txt"), path("ex2/notes.txt"));
  const ToolRun text =
      run({"diff", "--document-lines", path("ex/notes.txt"), path("ex2/notes.txt")});
  EXPECT_EQ(text.status, 1) << text.err;
  EXPECT_NE(text.out.find("\n    @@ -1,6 +1,6 @@\n     Il percorso"), std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("\n    -la precedenza"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("\n    +RIVISTO, la precedenza"), std::string::npos) << text.out;
  EXPECT_EQ(text.out.find("--document-lines shows them"), std::string::npos) << text.out;

  const ToolRun json =
      run({"diff", "--document-lines", "--format", "json", path("ex"), path("ex2")});
  // The notes change is last, since documents come after the other sections.
  const Json notes = Json::parse(json.out)["changes"].back();
  ASSERT_EQ(notes["hunks"].size(), 1u) << notes.dump();
  EXPECT_EQ(notes["hunks"][0]["old_start"], 1);
  // The hunk spans six lines around the edited one; entries 2 and 3 are the old third line removed
  // and the new one added.
  EXPECT_EQ(notes["hunks"][0]["new_count"], 6);
  EXPECT_EQ(notes["hunks"][0]["lines"][2][0], "-");
  EXPECT_EQ(notes["hunks"][0]["lines"][3][0], "+");
  // Without the option the lines are not kept at all.
  const ToolRun plain = run({"diff", "--format", "json", path("ex"), path("ex2")});
  // Without the option, hunks is null rather than an empty list.
  EXPECT_TRUE(Json::parse(plain.out)["changes"].back()["hunks"].is_null());
}

// Each ex2 description is rewritten as another editor might save it: CRs dropped and the blanks
// after every comma collapsed to one; the comparison must still find no change.
TEST_F(DiffTest, RealignedColumnsAndLineEndsAreNoChange) {
  for (const char* name : {"ex2/line.txt", "ex2/train.txt"}) {
    std::string text = testing::read_file(path(name)), laid;
    // One blank after each comma, LF ends: what a different editor makes of it.
    for (std::size_t i = 0; i < text.size(); ++i) {
      // Dropping '\r' turns CRLF line ends into LF.
      if (text[i] == '\r') continue;
      laid += text[i];
      if (text[i] != ',') continue;
      while (i + 1 < text.size() && (text[i + 1] == ' ' || text[i + 1] == '\t')) ++i;
      // Exactly one blank after each comma, whatever was there before.
      laid += ' ';
    }
    // The rewrite must differ from the original, or the case would prove nothing.
    ASSERT_NE(laid, text);
    write_file(path(name), laid);
  }
  const ToolRun r = run({"diff", path("ex"), path("ex2")});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
}

// A fixed seed gives the same 64 KiB of junk on every run, so any failure repeats.
TEST_F(DiffTest, JunkAndCrowdsCompareWithoutFailing) {
  // Random bytes, bare or behind the header the readers start at: every
  // object is gone, and what follows the header is listed as rows no
  // reader takes.
  std::mt19937 random(27);
  std::string junk(64 << 10, '\0');
  for (char& c : junk) c = static_cast<char>(random());
  const struct {
    const char* name;
    std::string text;
    bool unread;
  } cases[] = {
      {"bare", junk, false},
      {"behind [generale]", "[generale]\r\n" + junk, true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    write_file(path("ex2/train.txt"), k.text);
    const ToolRun r = run({"diff", path("ex"), path("ex2")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("\nsignals\n"), std::string::npos);
    // Only with the header in front are rows listed that no reader takes; bare junk yields nothing
    // readable at all.
    EXPECT_EQ(r.out.find("\nrows no reader takes\n") != std::string::npos, k.unread);
  }

  // Thousands of objects at one place, every one changed: each is paired
  // with its own, in text order, however many stand there.
  std::string crowd = "[generale]\r\n[segnali]\r\n", changed = crowd;
  for (int i = 0; i < 20000; ++i) {
    crowd += "segnale,   1000,   1, 4, 1,  0, 0,    0,  0,0,0, 0\r\n";
    changed += "segnale,   1000,   1, 3, 1,  0, 0,    0,  0,0,0, 0\r\n";
  }
  write_file(path("crowd-train.txt"), crowd);
  write_file(path("changed-train.txt"), changed);
  const ToolRun c = run({"diff", "--as", "train", "--format", "json", path("crowd-train.txt"),
                         path("changed-train.txt")});
  EXPECT_EQ(c.status, 1) << c.err;
  const Json j = Json::parse(c.out);
  ASSERT_EQ(j["changes"].size(), 20000u);
  // Pairing in text order means the last old row meets the last new row, and its only kind is
  // "changed".
  EXPECT_EQ(j["changes"][19999]["kinds"], Json({"changed"}));
  EXPECT_EQ(j["changes"][19999]["old"]["line"], 20002);
  EXPECT_EQ(j["changes"][19999]["new"]["line"], 20002);
}

/// Sides with made-up paths and a diff of hand-made changes: what the
/// output makes of each kind of change, apart from the comparison.
struct Made {
  // Sides labelled a and b with paths that exist nowhere; texts are left empty, since only the
  // output is under test.
  DiffSides sides;
  authoring::ScenarioDiff diff;
};

Made made_diff() {
  Made m;
  m.sides.old_label = "a";
  m.sides.new_label = "b";
  m.sides.old_form = m.sides.new_form = SideForm::kFolder;
  // Each text kind k gets the path a/tk.txt or b/tk.txt, so the expected output shows which kind a
  // change points at: t0 the line description, t1 the train description, t2 the notes.
  for (std::size_t k = 0; k < kTextCount; ++k) {
    const std::string name = "t" + std::to_string(k) + ".txt";
    m.sides.old_side.texts[k] = "";
    m.sides.old_side.paths[k] = "a/" + name;
    m.sides.new_side.texts[k] = "";
    m.sides.new_side.paths[k] = "b/" + name;
  }
  const auto at = [](SourceOrigin::File f, int line) {
    SourceOrigin o;
    o.file = f;
    o.line = line;
    return o;
  };
  using F = SourceOrigin::File;

  Change moved;
  moved.section = Section::kStations;
  moved.kinds = change_bit(ChangeKind::kMoved);
  moved.text = TextKind::kTrainDescription;
  moved.row_kind = RowId::kStation;
  moved.old_at = at(F::kTrainDescription, 31);
  moved.new_at = at(F::kTrainDescription, 32);
  moved.old_m = 19500;
  moved.new_m = 19700;
  // The byte 0xC8 is code page 1252; the JSON test expects it as UTF-8.
  moved.old_name = moved.new_name = "S\xC8";  // code page 1252
  m.diff.changes.push_back(moved);

  Change removed;
  removed.section = Section::kSignals;
  removed.kinds = change_bit(ChangeKind::kRemoved);
  removed.text = TextKind::kTrainDescription;
  removed.row_kind = RowId::kSignal;
  removed.old_at = at(F::kTrainDescription, 69);
  removed.old_m = 36800;
  // A removed row keeps its old value and has no new one, which the JSON shows as null.
  removed.values.push_back({"left_type", "", authoring::Value{int64_t{1}}, std::nullopt});
  m.diff.changes.push_back(removed);

  Change stretch;
  stretch.section = Section::kGradient;
  stretch.kinds = change_bit(ChangeKind::kStretch);
  stretch.text = TextKind::kLineDescription;
  stretch.row_kind = RowId::kGradient;
  stretch.old_at = at(F::kLineDescription, 71);
  stretch.new_at = at(F::kLineDescription, 71);
  stretch.new_last_line = 73;
  stretch.new_m = stretch.old_m = 29300;
  stretch.to_m = 31250;
  stretch.values.push_back({"gradient_per_mille", "per mille", authoring::Value{int64_t{24}},
                            authoring::Value{int64_t{18}}});
  m.diff.changes.push_back(stretch);

  Change document;
  document.section = Section::kDocuments;
  document.kinds = change_bit(ChangeKind::kDocumentChanged);
  document.text = TextKind::kNotes;
  document.old_lines = document.new_lines = 12;
  document.lines_changed = 1;
  m.diff.changes.push_back(document);
  return m;
}

// getline drops the final newline, so text ending in '\n' gives no empty last element.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Ten lines: the header, four section titles, four changes and the count line.
TEST(DiffOutput, EachChangeStandsAtItsPlaceWithItsOldOneAndTheCountNamesTheSections) {
  const Made m = made_diff();
  std::ostringstream out;
  write_diff_text(m.diff, m.sides, authoring::DiffOptions{}, out);
  const std::vector<std::string> lines = lines_of(out.str());
  ASSERT_EQ(lines.size(), 10u) << out.str();
  EXPECT_EQ(lines[0],
            "a \xE2\x86\x92 b (objects of a kind within 1000 m of their old place count as moved)");
  // Section titles between the changes; each change's place first.
  const struct {
    std::size_t line;
    const char* starts;
    const char* ends;
  } cases[] = {
      {1, "stations", "stations"},
      {2, "  b/t1.txt:32: ", " (old: a/t1.txt:31)"},
      {3, "signals", "signals"},
      // Removed: found where it was, with no old place after it.
      {4, "  a/t1.txt:69: ", ""},
      {5, "gradient", "gradient"},
      // A stretch under several rows names them all.
      {6, "  b/t0.txt:71-73: ", " (old: a/t0.txt:71)"},
      {7, "documents", "documents"},
      {8, "  b/t2.txt: ", " (--document-lines shows them)"},
      {9, "4 changes: 1 station, 1 signal, 1 profile stretch, 1 document",
       "4 changes: 1 station, 1 signal, 1 profile stretch, 1 document"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_TRUE(lines[c.line].starts_with(c.starts)) << lines[c.line];
    EXPECT_TRUE(lines[c.line].ends_with(c.ends)) << lines[c.line];
  }
  // A removed change is placed at its old file and line, with no "(old:" after it.
  EXPECT_EQ(lines[4].find("(old:"), std::string::npos) << lines[4];
}

TEST(DiffOutput, JsonGivesEachChangeItsPlacesValuesAndWords) {
  const Made m = made_diff();
  std::ostringstream out;
  write_diff_json(m.diff, m.sides, authoring::DiffOptions{}, out);
  const Json j = Json::parse(out.str());
  EXPECT_EQ(j["changed"], true);
  const Json& changes = j["changes"];
  ASSERT_EQ(changes.size(), 4u);

  EXPECT_EQ(changes[0]["section"], "stations");
  EXPECT_EQ(changes[0]["kinds"], Json({"moved"}));
  EXPECT_EQ(changes[0]["row"], "stazione");
  EXPECT_EQ(changes[0]["old"],
            Json({{"file", "a/t1.txt"}, {"line", 31}, {"m", 19500}, {"name", "S\xC3\x88"}}));
  EXPECT_EQ(changes[0]["new"]["line"], 32);

  // The removed signal has no new side at all.
  EXPECT_TRUE(changes[1]["new"].is_null());
  EXPECT_EQ(changes[1]["values"],
            Json::parse(R"([{"name":"left_type","unit":"","old":1,"new":null}])"));

  EXPECT_EQ(changes[2]["from_m"], 29300);
  EXPECT_EQ(changes[2]["to_m"], 31250);
  EXPECT_EQ(changes[2]["unit"], "per mille");
  EXPECT_EQ(changes[2]["old"], Json({{"file", "a/t0.txt"}, {"lines", {71, 71}}, {"value", 24}}));
  EXPECT_EQ(changes[2]["new"], Json({{"file", "b/t0.txt"}, {"lines", {71, 73}}, {"value", 18}}));

  EXPECT_EQ(changes[3]["document"], "notes");
  EXPECT_EQ(changes[3]["lines_changed"], 1);
  EXPECT_EQ(changes[3]["new"], Json({{"file", "b/t2.txt"}, {"lines", 12}}));
  // Every change carries a text, whatever its kind.
  for (const Json& c : changes) {
    SCOPED_TRACE(c.dump());
    EXPECT_TRUE(c["text"].is_string());
  }
}

// One note per text, giving the row count and the first line; the wording switches between
// "row"/"rows", "at line"/"the first at line" and "it"/"them" by count.
TEST(DiffOutput, EachTextWithUnreadableRowsGetsOneNoteNamingItsFirst) {
  Made m = made_diff();
  // Fields in order: text kind, number of rows, first line; the line description maps to t0 and
  // the train description to t1.
  m.diff.old_notes.push_back({TextKind::kLineDescription, 1, 7});
  m.diff.new_notes.push_back({TextKind::kTrainDescription, 3, 12});
  std::ostringstream err;
  write_side_notes(m.diff, m.sides, err);
  EXPECT_EQ(err.str(),
            "scenario_tool: note: a/t0.txt: 1 row the readers cannot read as written (at line 7); "
            "compared as written; `scenario_tool check` lists it\n"
            "scenario_tool: note: b/t1.txt: 3 rows the readers cannot read as written (the first "
            "at line 12); compared as written; `scenario_tool check` lists them\n");
  std::ostringstream out;
  write_diff_json(m.diff, m.sides, authoring::DiffOptions{}, out);
  EXPECT_EQ(Json::parse(out.str())["notes"],
            Json::parse(R"({"old":[{"file":"a/t0.txt","rows":1,"first_line":7}],)"
                        R"("new":[{"file":"b/t1.txt","rows":3,"first_line":12}]})"));
}

}  // namespace
}  // namespace scenario::tools
