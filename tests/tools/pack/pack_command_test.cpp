#include "tools/pack/pack_command.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "authoring/scenario/scenario_folder.h"
#include "sources/builder_mark.h"
#include "sources/scenario_data.h"
#include "sources/scenario_payload.h"
#include "sources/scenario_validity.h"
#include "sources/text_writer.h"
#include "tools/exit_status.h"
#include "tools/tool_test_support.h"

namespace scenario::tools {
namespace {

using authoring::kPackTextNames;

using testing::read_file;
using testing::run;
using testing::TempDir;
using testing::ToolRun;
using testing::write_file;

namespace fs = std::filesystem;

// A short scenario written by hand for these tests: 12 km, two stations,
// notes with an accented letter, a timetable with tabs. LF line ends.
const fs::path kColleverde = fs::path(SCENARIO_SOURCE_DIR) / "tests/data/pack/colleverde";

const char* builder_or_null() {
  const char* b = std::getenv("SCENARIO_BUILDER");
  return b != nullptr && *b != '\0' ? b : nullptr;
}

// Why these tests cannot run here, or nothing.
std::optional<std::string> skip_reason() {
#ifdef _WIN32
  return "the pack tests start builders through a POSIX shell command line; under Wine the "
         "Windows step packs the .exe and runs it itself";
#else
  if (builder_or_null() == nullptr) return "SCENARIO_BUILDER is not set (ctest sets it)";
  return std::nullopt;
#endif
}

std::set<std::string> names_in(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// Runs `program` with `cwd` as working directory; the exit status, and
// standard error in `err`.
int run_program(const std::string& program, const std::string& cwd, std::string* err) {
  const std::string err_file = cwd + "/stderr.txt";
  const std::string command =
      "cd '" + cwd + "' && '" + program + "' 2>'" + err_file + "' >/dev/null";
  const int raw = std::system(command.c_str());
  *err = read_file(err_file);
  fs::remove(err_file);
#ifdef _WIN32
  // Never reached: the tests skip on Windows (see skip_reason).
  return raw;
#else
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#endif
}

// A pipe in the file system; never reached on Windows (the tests skip).
bool make_fifo(const std::string& path) {
#ifdef _WIN32
  return path.empty();
#else
  return ::mkfifo(path.c_str(), 0600) == 0;
#endif
}

class PackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const auto why = skip_reason()) GTEST_SKIP() << *why;
    builder_ = builder_or_null();
    self_ = fs::read_symlink("/proc/self/exe").string();
    fs::copy(kColleverde, dir / "texts");
  }

  ToolRun pack(const std::string& out, const std::string& from = "",
               std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {
        "pack",  dir / "texts", "--scenario", "COLLEVERDE", "--train",
        "R2231", "-o",          out,          "--template", from.empty() ? builder_ : from};
    args.insert(args.end(), extra.begin(), extra.end());
    return run(args);
  }

  TempDir dir;
  std::string builder_;
  std::string self_;
};

TEST_F(PackTest, PackedBuilderWritesWhatCompileWritesWhereverItIsStarted) {
  fs::create_directories(dir / "player");
  const ToolRun p = pack(dir / "player/colleverde");
  ASSERT_EQ(p.status, 0) << p.err;
  EXPECT_EQ(p.out, "packed COLLEVERDE (train R2231) into " + (dir / "player/colleverde") +
                       " from " + builder_ + "\n");
  EXPECT_TRUE((fs::status(dir / "player/colleverde").permissions() & fs::perms::owner_exec) !=
              fs::perms::none);

  const ToolRun c = run({"compile", dir / "texts/line.txt", dir / "texts/train.txt", "--scenario",
                         "COLLEVERDE", "--train", "R2231", "--out", dir / "compiled"});
  ASSERT_EQ(c.status, 0) << c.out << c.err;

  // Started from another directory, it still writes beside itself.
  fs::create_directories(dir / "elsewhere");
  std::string err;
  ASSERT_EQ(run_program(dir / "player/colleverde", dir / "elsewhere", &err), 0) << err;
  EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
  const std::set<std::string> expected = {
      "colleverde",
      "COLLEVERDE_R2231_note.txt",
      "COLLEVERDE_R2231_rallentamenti.txt",
      "COLLEVERDE_R2231_scheda_treno.txt",
      "COLLEVERDE_linea.dat",
      "COLLEVERDE_R2231.sim",
      "COLLEVERDE_R2231.dat",
  };
  EXPECT_EQ(names_in(dir / "player"), expected);
  for (const char* name :
       {"COLLEVERDE_linea.dat", "COLLEVERDE_R2231.sim", "COLLEVERDE_R2231.dat"}) {
    SCOPED_TRACE(name);
    const std::string compiled = read_file(dir / ("compiled/" + std::string(name)));
    EXPECT_FALSE(compiled.empty());
    EXPECT_TRUE(read_file(dir / ("player/" + std::string(name))) == compiled);
  }
  const std::pair<const char*, const char*> documents[] = {
      {"COLLEVERDE_R2231_note.txt", "notes.txt"},
      {"COLLEVERDE_R2231_rallentamenti.txt", "slowdown_order.txt"},
      {"COLLEVERDE_R2231_scheda_treno.txt", "timetable_sheet.txt"},
  };
  for (const auto& [written, source] : documents) {
    SCOPED_TRACE(written);
    EXPECT_EQ(read_file(dir / ("player/" + std::string(written))),
              crlf_text(read_file(dir / ("texts/" + std::string(source)))));
  }
}

TEST_F(PackTest, UnpackGivesTheTextsBackAndRepackingReplacesThePayload) {
  ASSERT_EQ(pack(dir / "first").status, 0);
  const ToolRun u = run({"unpack", dir / "first", dir / "back"});
  ASSERT_EQ(u.status, 0) << u.err;
  for (const std::string_view name : kPackTextNames) {
    SCOPED_TRACE(name);
    EXPECT_EQ(read_file(dir / ("back/" + std::string(name))),
              crlf_text(read_file(dir / ("texts/" + std::string(name)))));
  }
  EXPECT_NE(u.out.find("pack again with: scenario_tool pack " + (dir / "back") +
                       " --scenario COLLEVERDE --train R2231 -o BUILDER"),
            std::string::npos)
      << u.out;
  // Unpack never overwrites an author's texts unasked.
  EXPECT_EQ(run({"unpack", dir / "first", dir / "back"}).status, 73);
  EXPECT_EQ(run({"unpack", dir / "first", dir / "back", "--force"}).status, 0);

  // The packed builder as template, under another name: one payload, the
  // new one, so the file is as long as a first packing.
  const ToolRun again = run({"pack", dir / "back", "--scenario", "ALTRO", "--train", "R2231", "-o",
                             dir / "second", "--template", dir / "first"});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.out.find("(its earlier scenario replaced)"), std::string::npos);
  const std::string first = read_file(dir / "first");
  const std::string second = read_file(dir / "second");
  EXPECT_EQ(second.size(), first.size() + 5 - 10);  // "ALTRO" for "COLLEVERDE"
  const PayloadRead r = read_payload(second);
  ASSERT_EQ(r.status, PayloadStatus::kValid);
  EXPECT_EQ(r.texts.scenario_name, "ALTRO");
  EXPECT_EQ(r.payload_offset, read_file(builder_).size());

  // Packing in place works too: the template is read whole first.
  ASSERT_EQ(pack(dir / "second", dir / "second").status, 0);
  EXPECT_EQ(read_file(dir / "second"), first);
}

// A download cut short or a flipped byte: the packed builder must never fall
// back to the scenario compiled into it. It ends with exit 3 and its reason,
// and every file already in its folder stays as it was, the files of the
// compiled-in scenario and an author's edited notes alike.
TEST_F(PackTest, ACutOrDamagedPackedBuilderEndsWithExitThreeAndTouchesNothing) {
  ASSERT_EQ(pack(dir / "good").status, 0);
  const std::string good = read_file(dir / "good");
  const std::size_t footer = good.size() - kFooterSize;
  const std::size_t magic = good.size() - kPayloadMagic.size();
  const std::string cut =
      " before the end of its scenario data (cut short, e.g. by an interrupted download)";
  auto cut_by = [&](std::size_t n) { return good.substr(0, good.size() - n); };
  auto changed = [&](std::size_t at, char value) {
    std::string s = good;
    s[at] = value;
    return s;
  };
  struct Row {
    const char* what;
    std::string file;
    std::string reason;
  };
  const Row rows[] = {
      {"cut by 1, inside the magic", cut_by(1), "the file ends 1 byte" + cut},
      {"cut by 8, the whole magic", cut_by(8), "the file ends 8 bytes" + cut},
      {"cut by 40, inside the sizes", cut_by(40), "the file ends 40 bytes" + cut},
      {"cut by 100, inside the texts", cut_by(100), "the file ends 100 bytes" + cut},
      {"a flipped magic byte", changed(magic + 3, static_cast<char>(good[magic + 3] ^ 0x01)),
       "checksum mismatch"},
      {"a flipped checksum byte", changed(magic - 2, static_cast<char>(good[magic - 2] ^ 0x80)),
       "checksum mismatch"},
      {"a text byte", changed(footer - 3, 'Z'), "checksum mismatch"},
      {"the notes' size", changed(footer + 4 + 4 * 4 + 3, '\x7f'), "checksum mismatch"},
  };
  // What stood in the player's folder before: an earlier build of this
  // scenario with the author's own notes, and the compiled-in scenario's files.
  const std::pair<const char*, std::string> before[] = {
      {"COLLEVERDE_R2231_note.txt", "my own notes\r\n"},
      {"COLLEVERDE_R2231.dat", std::string(45, '\x01')},
      {"LORVENA_KQ3390_note.txt", "edited LORVENA notes\r\n"},
      {"LORVENA_linea.dat", "older plan"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    fs::remove_all(dir / "player");
    fs::create_directories(dir / "player");
    std::set<std::string> names = {"damaged"};
    for (const auto& [name, bytes] : before) {
      write_file(dir / ("player/" + std::string(name)), bytes);
      names.insert(name);
    }
    write_file(dir / "player/damaged", r.file);
    fs::permissions(dir / "player/damaged", fs::perms::owner_all);
    std::string err;
    EXPECT_EQ(run_program(dir / "player/damaged", dir / "player", &err), 3);
    EXPECT_EQ(err, "Scenario data damaged: " + r.reason + "\n");
    EXPECT_EQ(names_in(dir / "player"), names);
    for (const auto& [name, bytes] : before) {
      EXPECT_EQ(read_file(dir / ("player/" + std::string(name))), bytes) << name;
    }
    // unpack names the damage, never "no packed scenario".
    const ToolRun u = run({"unpack", dir / "player/damaged", dir / "back"});
    EXPECT_EQ(u.status, 65);
    EXPECT_EQ(u.err, "scenario_tool: '" + (dir / "player/damaged") +
                         "': Scenario data damaged: " + r.reason + "\n");
    EXPECT_FALSE(fs::exists(dir / "back"));
    // pack takes it as template all the same: its record tells where the
    // program ends, and the result is what the bare builder gives.
    const ToolRun p = pack(dir / "repacked", dir / "player/damaged");
    EXPECT_EQ(p.status, 0) << p.err;
    EXPECT_NE(p.out.find("(its damaged scenario data dropped)"), std::string::npos) << p.out;
    EXPECT_TRUE(read_file(dir / "repacked") == good);
    fs::remove(dir / "repacked");
  }
  // Cut inside the program itself, its end cannot be told: no template.
  const std::size_t record_at = find_builder_record(good);
  ASSERT_NE(record_at, std::string::npos);
  write_file(dir / "stub", good.substr(0, record_at + kBuilderRecordSize + 100));
  const ToolRun p = pack(dir / "out", dir / "stub");
  EXPECT_EQ(p.status, 65);
  EXPECT_NE(p.err.find("' carries damaged scenario data (the file ends inside the program, "),
            std::string::npos)
      << p.err;
  EXPECT_FALSE(fs::exists(dir / "out"));
}

// The output is written beside itself and renamed over: a link planted at
// OUTPUT.part or at OUTPUT is never written through (its target keeps its
// bytes and its mode), and what is no regular file is refused with 73.
TEST_F(PackTest, TheOutputIsNeverWrittenThroughALinkNorOverAPipe) {
  const std::string victim = dir / "victim";
  write_file(victim, "someone's file");
  fs::permissions(victim, fs::perms::owner_read | fs::perms::owner_write);
  const std::string out = dir / "out";
  for (const std::string& link : {out + ".part", out}) {
    SCOPED_TRACE(link);
    fs::remove(out);
    fs::remove(out + ".part");
    fs::create_symlink(victim, link);
    const ToolRun p = pack(out);
    ASSERT_EQ(p.status, 0) << p.err;
    EXPECT_EQ(read_file(victim), "someone's file");
    EXPECT_EQ(fs::status(victim).permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(out)));
    EXPECT_EQ(read_payload(read_file(out)).status, PayloadStatus::kValid);
  }

  fs::remove(out);
  ASSERT_TRUE(make_fifo(out));
  const ToolRun fifo = pack(out);
  EXPECT_EQ(fifo.status, 73);
  EXPECT_EQ(fifo.err,
            "scenario_tool: cannot write '" + out + "': it is a pipe (FIFO), not a regular file\n");
  EXPECT_TRUE(fs::is_fifo(out));
  // unpack likewise, with --force too: a pipe is no text to replace.
  fs::create_directories(dir / "back");
  ASSERT_TRUE(make_fifo(dir / "back/train.txt"));
  ASSERT_EQ(pack(dir / "packed").status, 0);
  const ToolRun u = run({"unpack", dir / "packed", dir / "back", "--force"});
  EXPECT_EQ(u.status, 73);
  EXPECT_EQ(u.err, "scenario_tool: cannot write '" + (dir / "back/train.txt") +
                       "': it is a pipe (FIFO), not a regular file\n");
  EXPECT_EQ(names_in(dir / "back"), std::set<std::string>{"train.txt"});

  // A read-only output needs --force, which then also replaces it.
  fs::remove(out);
  write_file(out, "older builder");
  fs::permissions(out, fs::perms::owner_read);
  const ToolRun read_only = pack(out);
  EXPECT_EQ(read_only.status, 73);
  EXPECT_EQ(read_only.err,
            "scenario_tool: cannot replace '" + out + "': it is read-only; --force replaces it\n");
  EXPECT_EQ(read_file(out), "older builder");
  EXPECT_EQ(pack(out, "", {"--force"}).status, 0);
  EXPECT_EQ(read_payload(read_file(out)).status, PayloadStatus::kValid);
  // A folder is refused whatever is asked.
  fs::create_directories(dir / "folder");
  const ToolRun folder = pack(dir / "folder", "", {"--force"});
  EXPECT_EQ(folder.status, 73);
  EXPECT_EQ(folder.err, "scenario_tool: cannot write '" + (dir / "folder") + "': it is a folder\n");
}

// What pack refuses, and what it only tells: each row replaces texts of
// COLLEVERDE (or runs its own command line) and packs into OUT, which exists
// exactly when pack ends with status 0.
TEST_F(PackTest, RefusesWhatTheBuilderWouldRefuseOrRecord) {
  struct Row {
    const char* what;
    std::vector<std::pair<std::string, std::string>> texts = {};  // name, new bytes
    std::vector<std::string> args = {};     // the whole command line; empty: pack into OUT
    std::vector<std::string> options = {};  // after the usual ones
    int status;
    std::string err_start = {};             // standard error begins so
    std::vector<std::string> err_has = {};  // and holds each of these
    bool err_whole = false;                 // err_start is all of it
    std::string err_end = {};               // standard error ends so
  };
  const std::string texts = dir / "texts";
  const std::string out = dir / "out";
  const std::string no_route = "[generale]\n[fine]\n";
  const Row rows[] = {
      {.what = "a control character",
       .texts = {{"notes.txt", "ok\nab\x07\n"}},
       .status = 65,
       .err_start = texts + "/notes.txt:2:3: error: control character 0x07\n"},
      // An error blocks, shown as check shows it.
      {.what = "a line description without a route length",
       .texts = {{"line.txt", no_route}},
       .status = 1,
       .err_start = texts + "/line.txt",
       .err_has = {"error: code 25:", "[no-route-length]\n",
                   "scenario_tool: not packed: check finds 1 error (--force packs anyway)"}},
      // --force packs anyway ...
      {.what = "no route length, with --force",
       .texts = {{"line.txt", no_route}},
       .options = {"--force"},
       .status = 0},
      // ... but the validity rule still blocks.
      {.what = "no route length and a control character, with --force",
       .texts = {{"line.txt", no_route}, {"notes.txt", "\x01"}},
       .options = {"--force"},
       .status = 65},
      // A warning never blocks: a schedule faster than the speed limits
      // allow is check's warning only. It is shown as check shows it, and
      // counted in the last line of check's part.
      {.what = "a schedule too fast",
       .texts = {{"train.txt",
                  testing::with(read_file(kColleverde / "train.txt"), "7,58", "7,50")}},
       .status = 0,
       .err_start = texts + "/train.txt:14:",
       .err_has = {": warning: ", "[schedule-too-fast]\n"},
       .err_end = "\"COLLEVERDE\", is here\n"
                  "scenario_tool: check finds 1 warning, which does not block packing\n"},
      // Both an error and a warning: each shown, both counted.
      {.what = "a signal in a taken cell and a schedule too fast",
       .texts = {{"train.txt",
                  testing::with(testing::with(read_file(kColleverde / "train.txt"), "7,58", "7,50"),
                                "[segnali]\n",
                                "[segnali]\nsegnale, 5050, 1, 4, 1, 0, 0, 0, 0,0,0, 0\n")}},
       .status = 1,
       .err_has = {": error: ", ": warning: ", "[schedule-too-fast]\n"},
       .err_end = "scenario_tool: not packed: check finds 1 error and 1 warning (--force packs "
                  "anyway)\n"},
      // Nor does a document saved as UTF-8, which check never reads: it is
      // told with its file, line and column.
      {.what = "a document in UTF-8",
       .texts = {{"timetable_sheet.txt", "Orario\nCitt\xC3\xA0 10:00\n"}},
       .status = 0,
       .err_start = texts + "/timetable_sheet.txt:2:5: warning: the text is UTF-8, but the builder "
                            "reads code page 1252: \"\xC3\xA0\" becomes \"\xC3\x83\xC2\xA0\"; save "
                            "the text as Windows-1252 (code page 1252) [utf-8-text]\n"
                            "Citt\xC3\x83\xC2\xA0 10:00\n"
                            "    ^~\n",
       .err_whole = true},
      {.what = "a reserved device name",
       .args = {"pack", texts, "--scenario", "AUX", "--train", "R2231", "-o", out, "--template",
                builder_},
       .status = 64,
       .err_start = "scenario_tool: --scenario \"AUX\": a device name that Windows reserves\n"},
      {.what = "a missing text",
       .args = {"pack", dir.path(), "--scenario", "A", "--train", "B", "-o", out, "--template",
                builder_},
       .status = 66,
       .err_start = "scenario_tool: cannot read '" + (dir / "line.txt") +
                    "' (a scenario folder holds line.txt, train.txt, notes.txt, "
                    "slowdown_order.txt, timetable_sheet.txt)\n"},
      {.what = "an output in a folder that does not exist",
       .args = {"pack", texts, "--scenario", "A", "--train", "B", "-o", dir / "out/nested/out.exe",
                "--template", builder_},
       .status = 73,
       .err_start = "scenario_tool: cannot create '" + (dir / "out/nested/out.exe") +
                    "': its folder does not exist\n"},
      {.what = "a template that is no program",
       .args = {"pack", texts, "--scenario", "A", "--train", "B", "-o", out, "--template",
                texts + "/notes.txt"},
       .status = 65,
       .err_start = "scenario_tool: '" + texts + "/notes.txt' is not a scenario builder; "},
      // This program holds pack's own code, the halves of the builder's
      // mark included, but not the mark.
      {.what = "a program that is no builder",
       .args = {"pack", texts, "--scenario", "A", "--train", "B", "-o", out, "--template", self_},
       .status = 65,
       .err_start = "scenario_tool: '" + self_ +
                    "' is not a scenario builder; give --template scenario_builder or "
                    "scenario_builder.exe of this release, or a builder packed from one\n"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    fs::remove_all(texts);
    fs::copy(kColleverde, texts);
    for (const auto& [name, bytes] : r.texts) write_file(texts + "/" + name, bytes);
    const ToolRun p = r.args.empty() ? pack(out, "", r.options) : run(r.args);
    EXPECT_EQ(p.status, r.status) << p.err;
    if (r.err_whole) {
      EXPECT_EQ(p.err, r.err_start);
    } else {
      EXPECT_EQ(p.err.substr(0, r.err_start.size()), r.err_start);
    }
    for (const std::string& part : r.err_has) {
      EXPECT_NE(p.err.find(part), std::string::npos) << part << "\nnot in\n" << p.err;
    }
    EXPECT_TRUE(p.err.ends_with(r.err_end)) << r.err_end << "\nnot at the end of\n" << p.err;
    EXPECT_EQ(fs::exists(out), r.status == 0);
    fs::remove(out);
  }
}

// Without --template the builder beside the tool is taken; the tests run
// from the build tree, where the builder sits beside them.
TEST_F(PackTest, DiffReadsAPackedBuilderAsTheFolderItWasPackedFrom) {
  ASSERT_EQ(pack(dir / "good").status, 0);
  fs::copy(dir / "texts", dir / "moved");
  write_file(dir / "moved/train.txt", testing::with(read_file(dir / "moved/train.txt"),
                                                    "segnale,    5050,", "segnale,    5250,"));

  const ToolRun same = run({"diff", dir / "good", dir / "texts"});
  EXPECT_EQ(same.status, 0) << same.err;
  EXPECT_TRUE(same.out.ends_with("\nno change\n")) << same.out;

  // The builder and the folder it came from give the same changes, each
  // naming its texts its own way.
  const auto changes = [](const ToolRun& r, const std::string& prefix) {
    std::string out = r.out.substr(r.out.find('\n') + 1);
    for (std::size_t at = out.find(prefix); at != std::string::npos; at = out.find(prefix))
      out.replace(at, prefix.size(), "OLD/");
    return out;
  };
  const ToolRun packed = run({"diff", dir / "good", dir / "moved"});
  const ToolRun folder = run({"diff", dir / "texts", dir / "moved"});
  EXPECT_EQ(packed.status, 1) << packed.err;
  EXPECT_EQ(folder.status, 1) << folder.err;
  EXPECT_EQ(changes(packed, dir / "good:"),
            changes(folder, (fs::path(dir / "texts") / "").string()))
      << packed.out << folder.out;
  EXPECT_NE(packed.out.find("km 5.050 \xE2\x86\x92 5.250"), std::string::npos) << packed.out;

  const std::string good = read_file(dir / "good");
  const std::size_t magic = good.size() - kPayloadMagic.size();
  std::string flipped = good;
  flipped[magic - 2] = static_cast<char>(flipped[magic - 2] ^ 0x80);
  write_file(dir / "cut", good.substr(0, good.size() - 100));
  write_file(dir / "flipped", flipped);
  const struct {
    const char* name;
    std::string builder;
    const char* says;
  } refused[] = {
      {"cut by 100", dir / "cut", "Scenario data damaged: the file ends 100 bytes before"},
      {"a flipped checksum byte", dir / "flipped", "Scenario data damaged: checksum mismatch"},
      {"a bare builder", builder_, "carries no packed scenario"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.name);
    const ToolRun d = run({"diff", r.builder, dir / "texts"});
    EXPECT_EQ(d.status, kExitBadData);
    EXPECT_EQ(d.out, "");
    EXPECT_TRUE(d.err.starts_with("scenario_tool: OLD: '" + r.builder + "'")) << d.err;
    EXPECT_NE(d.err.find(r.says), std::string::npos) << d.err;
  }
}

TEST_F(PackTest, TheDefaultTemplateIsTheBuilderBesideTheTool) {
  if (fs::path(builder_).parent_path() != fs::read_symlink("/proc/self/exe").parent_path()) {
    GTEST_SKIP() << "the builder is not beside the tests";
  }
  const ToolRun p = run(
      {"pack", dir / "texts", "--scenario", "COLLEVERDE", "--train", "R2231", "-o", dir / "out"});
  ASSERT_EQ(p.status, 0) << p.err;
  EXPECT_EQ(read_payload(read_file(dir / "out")).payload_offset, read_file(builder_).size());
}

TEST(Unpack, ABuilderWithoutPayloadPointsToTheCarriedTextsAndOtherFilesAreNoBuilders) {
  if (const auto why = skip_reason()) GTEST_SKIP() << *why;
  const std::string builder = builder_or_null();
  TempDir dir;
  write_file(dir / "notes.txt", "Note\r\n");
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::pair<std::string, std::string> rows[] = {
      {builder, "scenario_tool: '" + builder +
                    "' carries no packed scenario: it builds the scenario compiled into it. "
                    "`scenario_tool example DIR` writes the carried LORVENA texts.\n"},
      {dir / "notes.txt",
       "scenario_tool: '" + (dir / "notes.txt") + "' is not a scenario builder\n"},
      {self, "scenario_tool: '" + self + "' is not a scenario builder\n"},
  };
  for (const auto& [file, message] : rows) {
    SCOPED_TRACE(file);
    const ToolRun u = run({"unpack", file, dir / "back"});
    EXPECT_EQ(u.status, 65);
    EXPECT_EQ(u.err, message);
    EXPECT_FALSE(fs::exists(dir / "back"));
  }
}

// An author starts from the carried texts: what example writes checks and
// packs as it is, and the packed builder carries those very texts.
TEST_F(PackTest, ExampleWritesAFolderThatChecksAndPacks) {
  const std::string ex = dir / "ex";
  const ToolRun e = run({"example", ex});
  ASSERT_EQ(e.status, 0) << e.err;
  std::string wrote;
  for (const std::string_view name : kPackTextNames) {
    wrote += "wrote " + ex + "/" + std::string(name) + "\n";
  }
  EXPECT_EQ(e.out, wrote + "scenario LORVENA, train KQ3390; check with: scenario_tool check " + ex +
                       " --scenario LORVENA --train KQ3390" + "; pack with: scenario_tool pack " +
                       ex + " --scenario LORVENA --train KQ3390 -o BUILDER\n");
  const ToolRun c = run({"check", ex, "--scenario", "LORVENA", "--train", "KQ3390"});
  EXPECT_EQ(c.status, 0) << c.out;
  const ToolRun p = run({"pack", ex, "--scenario", "LORVENA", "--train", "KQ3390", "-o",
                         dir / "lorvena", "--template", builder_});
  ASSERT_EQ(p.status, 0) << p.err;
  const PayloadRead r = read_payload(read_file(dir / "lorvena"));
  ASSERT_EQ(r.status, PayloadStatus::kValid);
  const ScenarioData& carried = carried_scenario();
  const std::span<const std::string_view> tables[] = {
      carried.line_description, carried.train_description, carried.notes, carried.slowdown_order,
      carried.timetable_sheet};
  for (std::size_t k = 0; k < kTextCount; ++k) {
    SCOPED_TRACE(kPackTextNames[k]);
    EXPECT_TRUE(crlf_text(r.texts.texts[k]) == text_file_bytes(tables[k]));
  }
  // A second example never overwrites what the author has edited unasked.
  const ToolRun again = run({"example", ex});
  EXPECT_EQ(again.status, 73);
  EXPECT_EQ(again.err, "scenario_tool: '" + ex +
                           "/line.txt' exists; choose another folder or add --force to replace "
                           "it\n");
  EXPECT_EQ(run({"example", ex, "--force"}).status, 0);
}

// An author starts a scenario of their own: what new writes checks with no
// problem, and the builder packed from it writes the six files a player
// gets, the three binary ones whole, the documents as new wrote them.
TEST_F(PackTest, NewWritesAScenarioThatChecksPacksAndRuns) {
  const std::string mine = dir / "mine";
  const ToolRun n = run({"new", mine});
  ASSERT_EQ(n.status, 0) << n.err;
  EXPECT_EQ(n.err, "");
  EXPECT_NE(n.out.find("pack with: scenario_tool pack " + mine +
                       " --scenario mine --train T1 -o BUILDER\n"),
            std::string::npos)
      << n.out;
  const ToolRun c = run({"check", mine, "--werror"});
  EXPECT_EQ(c.status, 0);
  EXPECT_EQ(c.out, "no problem found\n");
  const ToolRun t = run({"times", mine, "--accel", "0.5", "--brake", "0.6"});
  EXPECT_EQ(t.status, 0) << t.out;
  EXPECT_NE(t.out.find("2 legs, each with slack"), std::string::npos) << t.out;

  fs::create_directories(dir / "player");
  const ToolRun p = run({"pack", mine, "--scenario", "NUOVO", "--train", "T1", "-o",
                         dir / "player/nuovo", "--template", builder_});
  ASSERT_EQ(p.status, 0) << p.err;
  EXPECT_EQ(p.err, "");  // not even a warning
  std::string err;
  ASSERT_EQ(run_program(dir / "player/nuovo", dir / "player", &err), 0) << err;
  const std::set<std::string> expected = {
      "nuovo",
      "NUOVO_T1_note.txt",
      "NUOVO_T1_rallentamenti.txt",
      "NUOVO_T1_scheda_treno.txt",
      "NUOVO_linea.dat",
      "NUOVO_T1.sim",
      "NUOVO_T1.dat",
  };
  EXPECT_EQ(names_in(dir / "player"), expected);
  for (const char* name : {"NUOVO_linea.dat", "NUOVO_T1.sim", "NUOVO_T1.dat"}) {
    SCOPED_TRACE(name);
    const ToolRun i = run({"inspect", dir / ("player/" + std::string(name))});
    EXPECT_EQ(i.status, 0) << i.err;
  }
  const std::pair<const char*, const char*> documents[] = {
      {"NUOVO_T1_note.txt", "notes.txt"},
      {"NUOVO_T1_rallentamenti.txt", "slowdown_order.txt"},
      {"NUOVO_T1_scheda_treno.txt", "timetable_sheet.txt"},
  };
  for (const auto& [written, source] : documents) {
    SCOPED_TRACE(written);
    const std::string text = read_file(mine + "/" + source);
    EXPECT_GT(text.size(), 100u);
    EXPECT_EQ(read_file(dir / ("player/" + std::string(written))), text);
  }
  // A second new never overwrites what the author has edited unasked.
  write_file(mine + "/train.txt", "edited");
  EXPECT_EQ(run({"new", mine}).status, 73);
  EXPECT_EQ(read_file(mine + "/train.txt"), "edited");
}

}  // namespace
}  // namespace scenario::tools
