#include "authoring/check/check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "authoring/check/builders_record.h"
#include "authoring/check/compile_run.h"
#include "authoring/check/lint.h"
#include "compiler/check_mode.h"
#include "compiler/check_rules.h"
#include "fuzz_input.h"
#include "model/error_code.h"
#include "output/binary_readers.h"
#include "output/compile_stage.h"
#include "output/file_naming.h"
#include "support/files.h"
#include "tools/diagnostic_output.h"
#include "tools/tool_test_support.h"

namespace scenario::authoring {
namespace {

using tools::CheckedTexts;
using tools::print_diagnostic;
using tools::print_json;
using tools::print_text;
using tools::testing::with;
using File = SourceOrigin::File;

// A line and a train that check clean; each case changes one line.
constexpr const char* kLine = tools::testing::kSmallLine;

constexpr const char* kTrain = tools::testing::kSmallTrain;

const std::string kSignal = "segnale,   5050,   1, 4, 1,  0, 0,    1,  3,1,0, 0\r\n";

/// `n` montagna rows of an empty range: each takes a place in the table of
/// ranges and touches no cell.
std::string montagna_rows(int n) {
  std::string rows;
  for (int k = 0; k < n; ++k) rows += "montagna,   0,  0,  1\r\n";
  return rows;
}

CheckRequest request() {
  CheckRequest r;
  r.line_text_path = "line.txt";
  r.train_text_path = "train.txt";
  return r;
}

const Diagnostic* find(const std::vector<Diagnostic>& ds, std::string_view rule, File file,
                       int line) {
  for (const Diagnostic& d : ds) {
    if (d.rule == rule && d.at.file == file && d.at.line == line) return &d;
  }
  return nullptr;
}

std::string listing(const std::vector<Diagnostic>& ds) {
  std::ostringstream s;
  print_text(ds, {"line.txt", "", "train.txt", ""}, s);
  return s.str();
}

TEST(Check, CleanTextsGiveNothing) {
  const auto ds = check_texts(kLine, kTrain, request());
  EXPECT_TRUE(ds.empty()) << listing(ds);
}

// Every warning is for a mistake: the carried scenario, which plays as
// meant, draws none.
TEST(Check, CarriedTextsCheckCleanWithWerror) {
  tools::testing::TempDir dir;
  const std::string ex = dir / "ex";
  ASSERT_EQ(tools::testing::run({"example", ex}).status, 0);
  const auto r = tools::testing::run({"check", ex + "/line.txt", ex + "/train.txt", "--werror"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "no problem found\n");
}

TEST(Check, EachRuleFiresAtItsRow) {
  struct Case {
    const char* rule;
    std::string line, train;
    File file;
    int line_no;
    const char* in_message;
  };
  const std::string L = kLine, T = kTrain;
  const Case cases[] = {
      // Errors: the builder records a code.
      {"outside-grid", L, with(T, "segnale,   5050", "segnale,   30000"), File::kTrainDescription,
       14, "code 15"},
      // A signal's approach cells reach 400 m back.
      {"before-route-start", L, with(T, "segnale,   5050", "segnale,   200"),
       File::kTrainDescription, 14, "needs at least 325 m before it"},
      {"before-route-start", with(L, "[fine]", "cartello_indicatore,  -100,  ALTINO\r\n[fine]"), T,
       File::kLineDescription, 11, "lies before the route's start"},
      {"cell-taken", L, with(T, kSignal, kSignal + kSignal), File::kTrainDescription, 15,
       "code 16"},
      {"off-step", L, with(T, "stazione,   10000", "stazione,   10025"), File::kTrainDescription,
       12, "code 8"},
      {"bad-curve", with(L, "curvas4", "curvasx"), T, File::kLineDescription, 7, "code 103"},
      {"not-whole-number", L, with(T, "velocita,   0,    80", "velocita,   0,    12.5"),
       File::kTrainDescription, 9, "write 10 or 15"},
      {"read-failure", L, with(T, "sabbia,    300", "sabbia,    40000"), File::kTrainDescription, 4,
       "outside -32768 .. 32767"},
      // A speed whose code leaves its byte fails only where it is filled in,
      // at the next speed row or the text's end; the row that gave it is
      // at fault.
      {"read-failure", L, with(T, "[stazioni]", "velocita,   800,  2000\r\n[stazioni]"),
       File::kTrainDescription, 10, "must be at most 1277 km/h; the builder reads the rest"},
      {"read-failure", L,
       with(T, "[stazioni]", "velocita,   800,  2000\r\nvelocita,   5000,  100\r\n[stazioni]"),
       File::kTrainDescription, 10, "stops reading the train description at line 11"},
      {"no-route-length", with(L, "lunghezza percorso,    20000\r\n", ""), T,
       File::kLineDescription, 1, "no route length row"},
      {"no-general-section", with(L, "[generale]", "[generael]"), T, File::kLineDescription, 11,
       "no \"[generale]\" item"},
      {"repetition-codes", with(L, "segnali 4 codici", "segnali codici"), T, File::kLineDescription,
       5, "neither 4 nor 9"},
      {"table-full", with(L, "[fine]", montagna_rows(81) + "[fine]"), T, File::kLineDescription, 91,
       "more than 80 montagna ranges"},
      {"station-gap", L, with(T, "stazione,   10000", "stazione,   600"), File::kTrainDescription,
       12, "less than 350 m after the previous station's area ends (350 m)"},
      {"station-too-near-start", L,
       with(T, "stazione,       0,  2,  700", "stazione,   0,  2,  100"), File::kTrainDescription,
       11, "stop marker would fall into cell 0 or 1"},
      // A speed board at metre 0 takes cell 1, whose values are reserved.
      {"reserved-slot",
       with(L, "[fine]", "indicatori_vmax,  0,  75,  80,  80,  0,  ,  ,  ,  0\r\n[fine]"), T,
       File::kLineDescription, 11, "cell 1 holds the object of this \"indicatori_vmax\" row"},
      // Errors: the builder refuses to carry the text (pack, a packed builder).
      {"not-cp1252", L, with(T, "VALDORNO", "VALD\x81RNO"), File::kTrainDescription, 11, "0x81"},
      {"control-character", L, with(T, "VALDORNO", "VALD\fORNO"), File::kTrainDescription, 11,
       "0x0C"},
      {"control-character", with(L, "[curve]\r\n", "[curve]\r"), T, File::kLineDescription, 6,
       "carriage return not followed by a line feed"},
      {"end-marker-line", L, with(T, "[segnali]", "riferimento fine del file\r\n[segnali]"),
       File::kTrainDescription, 13, "would end the text"},
      {"too-many-lines", with(L, "[fine]", std::string(1000, '\n') + "[fine]"), T,
       File::kLineDescription, 1001, "more than 1000 lines"},
      // Warnings: accepted silently by the builder.
      {"unknown-key", L, with(T, "stazione,   10000", "stazoine,   10000"), File::kTrainDescription,
       12, "did you mean \"stazione\""},
      {"unknown-key", with(L, "pendenza,   1350", "pendnza,   1350"), T, File::kLineDescription, 10,
       "did you mean \"pendenza\""},
      {"value-count", L, with(T, kSignal, "segnale,   5050,   1, 4, 1,  0, 0,    1,  3,1,0\r\n"),
       File::kTrainDescription, 14, "takes 11 values"},
      {"value-count", L, with(T, "sabbia,    300", "sabbia,    300, 5"), File::kTrainDescription, 4,
       "\"sabbia\" takes 1 value (sand); this row has 2: the builder reads the extra item as the "
       "next key"},
      {"value-count", L, with(T, "VALDORNO", "VAL, DORNO"), File::kTrainDescription, 11,
       "a name with a comma in it goes in double quotes"},
      // A station without its name swallows the next row's key silently.
      {"value-count", L, with(T, "18,20, 0, VALDORNO", "18,20, 0,"), File::kTrainDescription, 11,
       "its name becomes \"stazione\" from line 12, and the row there is lost"},
      {"curve-key", with(L, "curvas4", "curvaz4"), T, File::kLineDescription, 7,
       "read as a class 4 right-hand curve"},
      {"curve-key", with(L, "curvas4", "curvad4s"), T, File::kLineDescription, 7,
       "read as a class 4 left-hand curve"},
      {"blank-separated", L, with(T, "velocita,   0,    80", "velocita\t0\t80"),
       File::kTrainDescription, 9, "separated by tabs: the builder reads the whole row as its key"},
      {"blank-separated", L, with(T, "velocita,   0,    80", "velocita; 0; 80"),
       File::kTrainDescription, 9, "separated by semicolons"},
      {"utf-8-text", L, with(T, "VALDORNO", "VALD\xC3\x92RNO"), File::kTrainDescription, 11,
       "\"\xC3\x92\" becomes \"\xC3\x83\xE2\x80\x99\""},
      {"byte-order-mark", "\xEF\xBB\xBF" + L, T, File::kLineDescription, 1, "byte-order mark"},
      {"header-misspelt", L, with(T, "[stazioni]", "[stazoini]"), File::kTrainDescription, 10,
       "\"[stazioni]\""},
      // Two edits from "[fine]" and from "[curve]": the readers' order decides.
      {"header-misspelt", L, with(T, "[stazioni]", "[fure]"), File::kTrainDescription, 10,
       "did you mean \"[curve]\""},
      {"no-general-header", L, with(T, "[generale]", "[generael]"), File::kTrainDescription, 1,
       "reads nothing"},
      // Four edits in fourteen characters: near enough for the hint.
      {"no-general-header", L, with(T, "[generale]", "[generali_sez]"), File::kTrainDescription, 1,
       "did you mean \"[generale]\" for \"[generali_sez]\""},
      {"no-end-header", L, with(T, "[fine]\r\n", ""), File::kTrainDescription, 14, "[fine]"},
      {"beyond-route", L, with(T, "segnale,   5050", "segnale,   22000"), File::kTrainDescription,
       14, "beyond the route length of 20000 m"},
      {"station-order", L,
       with(T, "stazione,   10000",
            "stazione,   15000,  6,  500,  1, 0, 0,  4,1,0,  2,1,1,    0,  18,40, 0, TERZA\r\n"
            "stazione,   10000"),
       File::kTrainDescription, 13, "route order"},
      {"station-time-order", L, with(T, "18,30, 0", "18,10, 0"), File::kTrainDescription, 12,
       "must not go backwards"},
      // 10000 m at 80 km/h take 450 s at least; 300 s are scheduled.
      {"schedule-too-fast", L, with(T, "18,30, 0", "18,25, 0"), File::kTrainDescription, 12,
       "no run faster than 450 s: 150 s short"},
      // Inside its type, outside its range: what the builder stores instead.
      {"value-range", with(L, "pendenza,   1350,    19", "pendenza,   1350,    -200"), T,
       File::kLineDescription, 10,
       "gradient_per_mille -200 is outside its range -100 .. 155 per "
       "mille: the builder accepts it silently, and stores it as 56 per mille"},
      {"value-range", L, with(T, "aderenza,       0,    90", "aderenza,       0,    300"),
       File::kTrainDescription, 7, "stores it as 44"},
      {"value-range", L, with(T, kSignal, "segnale,   5050,   7, 4, 1,  0, 0,    1,  3,1,0, 0\r\n"),
       File::kTrainDescription, 14, "left_type 7 is outside its range 1 .. 2"},
      {"value-range", L, with(T, "18,30, 0", "18,75, 0"), File::kTrainDescription, 12,
       "minutes 75 is outside its range 0 .. 59 min: the builder accepts it silently, and the "
       "time counts as 19:15:00"},
      // Inside its range, but stored otherwise than written.
      {"stored-otherwise", L, with(T, "velocita,   0,    80", "velocita,   0,    92"),
       File::kTrainDescription, 9,
       "speed_kmh 92 is stored as 90 km/h: the builder keeps a line speed as round(speed / 5) in "
       "one byte, so in steps of 5 km/h; write 90 or 95"},
      {"stored-otherwise",
       with(L, "[fine]", "indicatori_vmax,  5000,  75,  80,  80,  0,  72,  ,  ,  0\r\n[fine]"), T,
       File::kLineDescription, 11,
       "right_speed_a_kmh 72 is stored as 70 km/h: the cell keeps round(left speed * 20 + right "
       "speed / 5), so a right-hand speed goes in steps of 5 km/h; write 70 or 75"},
      {"stored-otherwise", L,
       with(T, kSignal, "segnale,   5050,   2, 4, 1,  0, 0,    1,  3,1,0, 50\r\n"),
       File::kTrainDescription, 14,
       "time 50 is stored as 101: for a signal whose left_type is 2 the builder raises a time of 1 "
       "to 100 to 101; write 0 or a time from 101 on"},
      {"stored-otherwise",
       with(L, "[fine]", "montagna,  2000,  3000,  1\r\nmontagna,  3100,  4000,  2\r\n[fine]"), T,
       File::kLineDescription, 12,
       "montagna_type 2 is stored as 3: this range starts 100 m after the range of line 11 ends, "
       "and the builder gives a range that starts 150 m or less after the previous one type 3; "
       "leave more room or write 3"},
      {"stored-otherwise", L,
       with(T, "stazione,   10000,  6,  500,  1, 0, 0", "stazione,   10000,  6,  500,  1, 1, 0"),
       File::kTrainDescription, 12,
       "long_flag 1 is stored as 0: the builder clears it for a station shorter than 600 m (this "
       "one is 500 m)"},
      {"stored-otherwise", L,
       with(T, "stazione,   10000,  6,  500,  1, 0, 0", "stazione,   10000,  6,  500,  1, 0, 1"),
       File::kTrainDescription, 12,
       "end_extension 1 is stored as 0: the builder clears it for station kinds 5 to 8 (this one "
       "is kind 6)"},
      // Profile rows out of order, or two in one cell: the fill never goes back.
      {"profile-order", L,
       with(T, "velocita,   0,    80\r\n",
            "velocita,   0,    80\r\nvelocita,   12000,    90\r\nvelocita,   6000,    60\r\n"),
       File::kTrainDescription, 11,
       "(cell 120) comes after the cells up to 239 are filled: the builder never goes back, so it "
       "writes cell 240 (12000 m) with 90 km/h, the value of the row above, and this row's 60 "
       "km/h holds from cell 241 (12050 m)"},
      {"profile-order", L,
       with(T, "aderenza,       0,    90\r\n",
            "aderenza,       0,    90\r\naderenza,   5000,  80\r\naderenza,   0,  70\r\n"),
       File::kTrainDescription, 9,
       "\"aderenza\" at 0 m writes no cell: its 70 takes over from cell 100 (5000 m), where the 80 "
       "of the row above would have gone"},
      {"profile-order",
       with(L, "pendenza,   1350,    19\r\n",
            "pendenza,   1350,    19\r\npendenza,   1360,    5\r\n"),
       T, File::kLineDescription, 11,
       "writes cell 27 (1350 m) with 19 per mille, the value of the row above, and this row's 5 "
       "per mille holds from cell 28 (1400 m) up to the next \"pendenza\" row; give the"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    SCOPED_TRACE(c.in_message);
    const auto ds = check_texts(c.line, c.train, request());
    const Diagnostic* d = find(ds, c.rule, c.file, c.line_no);
    ASSERT_NE(d, nullptr) << listing(ds);
    EXPECT_NE(d->message.find(c.in_message), std::string::npos) << d->message;
    const CheckRule* rule = find_check_rule(d->rule);
    ASSERT_NE(rule, nullptr) << "rule missing from the table";
    EXPECT_EQ(d->severity, rule->severity);
    EXPECT_GE(d->at.column, 1);
  }
}

// A row short of values takes the next row's key, and the builder loses
// that row with whatever is wrong there; check reads it as written too, so
// that mending the short row brings no new surprise.
TEST(Check, ProblemsOfASwallowedRowAreReported) {
  struct Case {
    const char* what;
    std::string train;
    const char* rule;
    int line_no;  // the swallowed row
    int code;
    const char* note;  // at the short row, the line above
  };
  const std::string T = kTrain;
  const Case cases[] = {
      {"a signal short of its time",
       with(T, kSignal, "segnale,   5050,   1, 4, 1,  0, 0,    1,  3,1,0\r\n" + kSignal),
       "cell-taken", 15, 16,
       "this comes once the row here is mended: it takes \"segnale\" of line 15 as its time, and "
       "the builder loses the row at line 15"},
      {"a station without its name",
       with(with(T, "18,20, 0, VALDORNO", "18,20, 0,"), "stazione,   10000", "stazione,   600"),
       "station-gap", 12, 22,
       "this comes once the row here is mended: it takes \"stazione\" of line 12 as its name, and "
       "the builder loses the row at line 12"},
      {"a signal written without commas",
       with(T, kSignal, "segnale 5050 1 4 1 0 0 1 3 1 0 0\r\n" + kSignal), "cell-taken", 15, 16,
       "it takes \"segnale\" of line 15 as its position_m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto ds = check_texts(kLine, c.train, request());
    const Diagnostic* d = find(ds, c.rule, File::kTrainDescription, c.line_no);
    ASSERT_NE(d, nullptr) << listing(ds);
    EXPECT_EQ(d->severity, Severity::kError);
    EXPECT_TRUE(std::any_of(d->notes.begin(), d->notes.end(), [&](const DiagnosticNote& n) {
      return n.at.line == c.line_no - 1 && n.message.find(c.note) != std::string::npos;
    })) << listing(ds);
    EXPECT_TRUE(std::none_of(d->notes.begin(), d->notes.end(),
                             [](const DiagnosticNote& n) { return n.builder_stop; }));
    // What compile takes from check, the builder's record, knows nothing of
    // the lost row.
    const int32_t codes[] = {c.code};
    for (const Diagnostic& x : check_codes(kLine, c.train, request(), codes)) {
      EXPECT_NE(x.at.line, c.line_no) << x.message;
    }
  }
}

// Where one fault leads to another at a row, the account is one: the
// cause first, and its wording agrees with the error that follows.
TEST(Check, OneAccountPerRow) {
  struct Case {
    const char* what;
    std::string train;
    int line_no;
    std::vector<std::string> rules;  // the row's diagnostics, in order
    const char* first_says;
  };
  const std::string T = kTrain;
  const Case cases[] = {
      {"a station without its seconds",
       with(T, "18,30, 0, FINE", "18,30, FINE"),
       12,
       {"value-count", "read-failure"},
       "this row has 16: the builder takes the values in order, so \"FINE\" is read as the "
       "seconds and the read fails there (code 25); add the missing value where it belongs"},
      {"a signal without its time",
       with(T, kSignal, "segnale,   5050,   1, 4, 1,  0, 0,    1,  3,1,0\r\n"),
       14,
       {"value-count", "read-failure"},
       "the builder takes the missing one from the next row: its time becomes \"[fine]\" from "
       "line 15, which is no number, so the read fails there (code 25) and the row at line 15 is "
       "lost"},
      {"stations out of order",
       with(T, "stazione,   10000",
            "stazione,   15000,  6,  500,  1, 0, 0,  4,1,0,  2,1,1,    0,  18,40, 0, TERZA\r\n"
            "stazione,   10000"),
       13,
       {"station-order", "station-gap"},
       "route order"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto ds = check_texts(kLine, c.train, request());
    std::vector<const Diagnostic*> at_row;
    for (const Diagnostic& d : ds) {
      if (d.at.file == File::kTrainDescription && d.at.line == c.line_no) at_row.push_back(&d);
    }
    ASSERT_EQ(at_row.size(), c.rules.size()) << listing(ds);
    for (size_t k = 0; k < at_row.size(); ++k) EXPECT_EQ(at_row[k]->rule, c.rules[k]);
    EXPECT_NE(at_row[0]->message.find(c.first_says), std::string::npos) << at_row[0]->message;
    if (c.rules[1] == "station-gap") {
      EXPECT_NE(at_row[1]->message.find("; this station lies before the previous one along the "
                                        "route: give the stations in route order"),
                std::string::npos)
          << at_row[1]->message;
    }
  }
}

// The grid is the oracle: each case compiles its text and reads the speed
// codes at the cells the warning names.
TEST(Check, ProfileOrderNamesTheCellsTheBuilderWrites) {
  struct Case {
    const char* rows;
    int line_no;
    const char* message;
    std::vector<std::pair<int32_t, int>> speed_at;  // cell, km/h
  };
  const Case cases[] = {
      {"velocita,   0,    80\r\nvelocita,   8000,    90\r\nvelocita,   4000,    60\r\n"
       "velocita,   12000,  100\r\n",
       11,
       "\"velocita\" at 4000 m (cell 80) comes after the cells up to 159 are filled: the builder "
       "never goes back, so it writes cell 160 (8000 m) with 90 km/h, the value of the row above, "
       "and this row's 60 km/h holds from cell 161 (8050 m) up to the next \"velocita\" row; "
       "cells 80 to 159 keep the values of the rows above; give the \"velocita\" rows in "
       "increasing position",
       {{79, 80}, {80, 80}, {159, 80}, {160, 90}, {161, 60}, {239, 60}, {240, 100}}},
      // Two rows in one cell: the second value starts a cell late.
      {"velocita,   0,    80\r\nvelocita,   8000,    90\r\nvelocita,   8010,    60\r\n",
       11,
       "\"velocita\" at 8010 m (cell 160) comes after the cells up to 159 are filled: the builder "
       "never goes back, so it writes cell 160 (8000 m) with 90 km/h, the value of the row above, "
       "and this row's 60 km/h holds from cell 161 (8050 m) up to the next \"velocita\" row; give "
       "the \"velocita\" rows in increasing position",
       {{159, 80}, {160, 90}, {161, 60}}},
      {"velocita,   0,    80\r\nvelocita,   1000,    90\r\nvelocita,   0,    50\r\n",
       11,
       "\"velocita\" at 0 m writes no cell: its 50 km/h takes over from cell 20 (1000 m), where "
       "the 90 km/h of the row above would have gone; give the \"velocita\" rows in increasing "
       "position, the first at 0",
       {{19, 80}, {20, 50}, {400, 50}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    const std::string train = with(kTrain, "velocita,   0,    80\r\n", c.rows);
    const auto ds = check_texts(kLine, train, request());
    const Diagnostic* d = find(ds, "profile-order", File::kTrainDescription, c.line_no);
    ASSERT_NE(d, nullptr) << listing(ds);
    EXPECT_EQ(d->message, c.message);

    CompileRequest req;
    req.scenario_name = "S";
    req.train_code = "T";
    req.out_dir = "out";
    MemoryFileSystem mem;
    const CompileReport report = compile_in_memory(kLine, train, req, mem);
    ASSERT_EQ(report.error_code, 0);
    std::vector<TrackCell> cells;
    for (const auto& [path, bytes] : mem.files()) {
      if (format_from_name(path) != CompiledFormat::kCellGrid) continue;
      std::string err;
      ASSERT_TRUE(parse_cell_grid(bytes, &cells, &err)) << err;
    }
    for (const auto& [cell, kmh] : c.speed_at) {
      SCOPED_TRACE(cell);
      ASSERT_LT(static_cast<size_t>(cell), cells.size());
      EXPECT_EQ(cells[static_cast<size_t>(cell)].speed_code * 5, kmh);
    }
  }
}

// A real fault that once drew a false one beside it: the first rule fires
// at the row, the second must not.
TEST(Check, NoFalseRuleBesideTheRealFault) {
  struct Case {
    const char* fires;
    const char* absent;
    std::string line, train;
    File file;
    int line_no;
  };
  const std::string L = kLine, T = kTrain;
  const Case cases[] = {
      // A lone CR ends an item for the builder, which reads 30 here.
      {"control-character", "read-failure", L,
       with(T, "velocita,   0,    80", "velocita,   0,\r30"), File::kTrainDescription, 9},
      // The builder refuses "+-10000"; the station's order is not judged by
      // a value it never reads.
      {"read-failure", "station-order", L, with(T, "stazione,   10000", "stazione,   +-10000"),
       File::kTrainDescription, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.absent);
    const auto ds = check_texts(c.line, c.train, request());
    EXPECT_NE(find(ds, c.fires, c.file, c.line_no), nullptr) << listing(ds);
    EXPECT_EQ(find(ds, c.absent, c.file, c.line_no), nullptr) << listing(ds);
  }
}

// The names are checked only when given, by the rule pack and the builder
// apply; a refused name does not stop the texts from being checked.
TEST(Check, GivenNamesFollowTheRuleOfTheBuilder) {
  CheckRequest req = request();
  req.scenario_name = "con";
  req.train_code = "KQ 3390";
  auto ds = check_texts(kLine, kTrain, req);
  ASSERT_EQ(ds.size(), 2u) << listing(ds);
  for (const Diagnostic& d : ds) {
    EXPECT_EQ(d.rule, "invalid-name");
    EXPECT_EQ(d.severity, Severity::kError);
    EXPECT_EQ(d.at.file, File::kNone);
  }
  EXPECT_NE(ds[0].message.find("scenario name \"con\": a device name that Windows reserves"),
            std::string::npos)
      << ds[0].message;
  EXPECT_NE(ds[1].message.find("train code \"KQ 3390\": character 3 (0x20)"), std::string::npos)
      << ds[1].message;

  req.scenario_name = "LORVENA";
  req.train_code = "KQ3390";
  ds = check_texts(kLine, kTrain, req);
  EXPECT_TRUE(ds.empty()) << listing(ds);
  // One diagnostic for a control character, an error, not a warning beside it.
  ds = check_texts(kLine, with(kTrain, "VALDORNO", "VALD\x07ORNO"), req);
  ASSERT_EQ(ds.size(), 1u) << listing(ds);
  EXPECT_EQ(ds[0].rule, "control-character");
  EXPECT_EQ(ds[0].severity, Severity::kError);
  EXPECT_EQ(ds[0].at.line, 11);
  EXPECT_EQ(ds[0].at.column, 77);
}

// A row short of a value: the reader borrows "[fine]" as the last value and
// fails there; in check mode it fails at the short row itself.
TEST(Check, ShortRowFailsAtItsOwnRow) {
  const auto ds = check_texts(
      kLine, with(kTrain, kSignal, "segnale,   5050,   1, 4, 1,  0, 0,    1,  3,1,0\r\n"),
      request());
  EXPECT_NE(find(ds, "read-failure", File::kTrainDescription, 14), nullptr) << listing(ds);
  EXPECT_EQ(find(ds, "read-failure", File::kTrainDescription, 15), nullptr) << listing(ds);
}

TEST(Check, IndependentProblemsAreAllReported) {
  const auto ds = check_texts(with(kLine, "pendenza,   1350", "pendnza,   1350"),
                              with(with(kTrain, "velocita,   0,    80", "velocita,   0,    8.5"),
                                   "sabbia,    300", "sabbia,    300, 1"),
                              request());
  EXPECT_NE(find(ds, "unknown-key", File::kLineDescription, 10), nullptr) << listing(ds);
  EXPECT_NE(find(ds, "not-whole-number", File::kTrainDescription, 9), nullptr) << listing(ds);
  EXPECT_NE(find(ds, "value-count", File::kTrainDescription, 4), nullptr) << listing(ds);
}

TEST(Check, TwoReaderErrorsInOneTextAreBothReported) {
  const std::string train = with(with(kTrain, "stazione,   10000", "stazione,   10025"),
                                 "segnale,   5050", "segnale,   30000");
  const auto ds = check_texts(kLine, train, request());
  EXPECT_NE(find(ds, "off-step", File::kTrainDescription, 12), nullptr) << listing(ds);
  EXPECT_NE(find(ds, "outside-grid", File::kTrainDescription, 14), nullptr) << listing(ds);
}

TEST(Check, NotesPointAtTheOtherRow) {
  struct Case {
    std::string line, train;
    const char* rule;
    File file;
    int line_no;
    /// The note as printed, with its place.
    const char* note;
  };
  const File L = File::kLineDescription, T = File::kTrainDescription;
  const Case cases[] = {
      {kLine, with(kTrain, "18,30, 0", "18,10, 0"), "station-time-order", T, 12,
       "t:11:1: note: the previous station with a time, \"VALDORNO\", is here"},
      {kLine, with(kTrain, "stazione,   10000", "stazione,   600"), "station-gap", T, 12,
       "t:11:1: note: the previous station, \"VALDORNO\", whose area ends at 350 m"},
      // Where the lint tells a failed read, the builder still stops there.
      {kLine, with(kTrain, "velocita,   0,    80", "velocita,   0,    12.5"), "not-whole-number", T,
       9, "t:9:19: note: the builder stops reading the train description at this row"},
      {with(kLine, "pendenza,   1350,    19", "pendenza,   1350,    1.9"), kTrain,
       "not-whole-number", L, 10,
       "l:10:22: note: the builder stops at this row and skips the train description entirely"},
      {kLine,
       with(kTrain, "[stazioni]", "velocita,   800,  2000\r\nvelocita,   5000,  100\r\n[stazioni]"),
       "read-failure", T, 10,
       "t:11:1: note: the builder stops reading the train description at this row, filling the "
       "cells with the speed of line 10"},
      // The speed boards after the line description's stop are check's
      // reading only: the builder places the signal there.
      {with(kLine, "[fine]",
            "pendenza,   99999,    5\r\nindicatori_vmax,  5050,  1,  1,  1,  0,  ,  ,  ,  0\r\n"
            "[fine]"),
       kTrain, "cell-taken", T, 14,
       "l:11:13: note: the builder stops reading at this row and never places that speed "
       "indicator board; it is placed only once this error is mended"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    const auto ds = check_texts(c.line, c.train, request());
    const Diagnostic* d = find(ds, c.rule, c.file, c.line_no);
    ASSERT_NE(d, nullptr) << listing(ds);
    std::ostringstream s;
    print_diagnostic(*d, {"l", c.line, "t", c.train}, s);
    EXPECT_NE(s.str().find(std::string("\n") + c.note + "\n"), std::string::npos) << s.str();
  }
}

// A failed speed row leaves the speeds the builder reads unknown: the
// schedule is not judged on the speeds the lint can still read.
TEST(Check, ScheduleWaitsForFaultlessSpeedRows) {
  // 10000 m in 240 s: too fast at 80 km/h, not at 160 km/h.
  const std::string train = with(with(kTrain, "18,30, 0", "18,24, 0"), "[stazioni]",
                                 "velocita,   0,    160\r\n[stazioni]");
  EXPECT_EQ(
      find(check_texts(kLine, train, request()), "schedule-too-fast", File::kTrainDescription, 13),
      nullptr);
  for (const char* broken :
       {"velocita,   0,    160.5", "velocita\t0\t160", "velocita; 0; 160", "velocita,   0"}) {
    SCOPED_TRACE(broken);
    const auto ds = check_texts(kLine, with(train, "velocita,   0,    160", broken), request());
    EXPECT_EQ(find(ds, "schedule-too-fast", File::kTrainDescription, 13), nullptr) << listing(ds);
    // The first diagnostic at the faulty row says why the schedule is silent.
    const auto first_at_row = std::find_if(ds.begin(), ds.end(), [](const Diagnostic& d) {
      return d.at.file == File::kTrainDescription && d.at.line == 10;
    });
    ASSERT_NE(first_at_row, ds.end()) << listing(ds);
    EXPECT_TRUE(std::any_of(first_at_row->notes.begin(), first_at_row->notes.end(),
                            [](const DiagnosticNote& n) {
                              return n.at.line == 10 &&
                                     n.message.starts_with("the schedule is not judged");
                            }))
        << listing(ds);
    // With one timed station there is nothing to judge, and nothing to say.
    const auto one = check_texts(
        kLine, with(with(train, "velocita,   0,    160", broken), "18,24, 0", "0,0, 0"), request());
    EXPECT_EQ(listing(one).find("the schedule is not judged"), std::string::npos) << listing(one);
  }
}

// The finishing pass meets what check mode places after the builder's stop:
// here a slow-down's end that cuts short the walk through an earlier
// slow-down, which the builder finds without room for its point (code 13).
TEST(Check, TellsTheBuildersRecordWhereItsReadingDiffers) {
  const std::string line = "[generale]\r\nlunghezza percorso, 20000\r\n[curve]\r\n[fine]\r\n";
  const std::string train =
      "[generale]\r\n"
      "rallentamento, 5000, 60, 2000, 0, 0, 0\r\n"
      // The cells 108 to 110, where the walk from cell 101 wants a point.
      "abbattimento, 5400, 0\r\nabbattimento, 5450, 0\r\nabbattimento, 5500, 0\r\n"
      "abbattimento, 5500, 0\r\n"  // code 7: the builder stops here
      "rallentamento, 4900, 60, 250, 0, 0, 0\r\n"
      "[fine]\r\n";
  const auto ds = check_texts(line, train, request());
  const auto is_13 = [](const Diagnostic& d) {
    return d.severity == Severity::kError && d.code == 13 && d.position_m == 5450;
  };
  EXPECT_TRUE(std::any_of(ds.begin(), ds.end(), is_13)) << listing(ds);
  const Diagnostic* stop = find(ds, "cell-taken", File::kTrainDescription, 6);
  ASSERT_NE(stop, nullptr) << listing(ds);
  EXPECT_TRUE(stop->notes.back().builder_stop);
}

// Where check's readers place the builder's stop elsewhere than the builder
// itself, the compile decides: its code is told at its row, with the one
// note of that text.
TEST(Check, BuildersStopNoteSitsOnTheBuildersRecord) {
  const auto at = [](File file, int line) { return SourceOrigin{file, line, 1, "x"}; };
  std::vector<Diagnostic> all(3);
  all[0].code = 15;
  all[0].at = at(File::kLineDescription, 4);
  all[0].notes = {{at(File::kLineDescription, 4), "line stop", true}};
  // Check tells a positional code with its position, as the builder does.
  all[1].code = 16;
  all[1].position_m = 7000;
  all[1].at = at(File::kTrainDescription, 5);
  all[1].notes = {{at(File::kTrainDescription, 2), "holder"},
                  {at(File::kTrainDescription, 5), "train stop", true}};
  all[2].code = 16;
  all[2].position_m = 7000;
  all[2].at = at(File::kTrainDescription, 9);
  CompileReport built;
  built.error_code = 15;
  built.error_position_m = 7000;
  built.origin = at(File::kTrainDescription, 7);

  std::vector<Diagnostic> told = all;
  include_builders_record(told, built, 15);
  ASSERT_EQ(told.size(), 4u);
  EXPECT_EQ(told[0].notes.size(), 1u);  // the line description's stop stays
  ASSERT_EQ(told[1].notes.size(), 1u);
  EXPECT_EQ(told[1].notes[0].message, "holder");
  const Diagnostic& record = told[3];
  EXPECT_EQ(record.at.line, 7);
  EXPECT_EQ(record.position_m, 7000);
  ASSERT_EQ(record.notes.size(), 1u);
  EXPECT_TRUE(record.notes[0].builder_stop);
  EXPECT_EQ(record.notes[0].message, "the builder stops reading the train description at this row");

  // A record check tells already, at its row but without the note.
  built.error_code = 16;
  built.origin = at(File::kTrainDescription, 9);
  told = all;
  include_builders_record(told, built, 16);
  ASSERT_EQ(told.size(), 3u);
  EXPECT_EQ(told[1].notes.size(), 1u);
  ASSERT_EQ(told[2].notes.size(), 1u);
  EXPECT_TRUE(told[2].notes[0].builder_stop);

  // One told with its note is left as it is.
  built.origin = at(File::kTrainDescription, 5);
  told = all;
  include_builders_record(told, built, 16);
  ASSERT_EQ(told.size(), 3u);
  EXPECT_EQ(told[1].notes.size(), 2u);
}

// A position off the cell step gets the two nearest steps as advice, also
// next to the 32-bit limits, where the step beyond lies outside them.
TEST(Check, OffStepAdviceAtTheThirtyTwoBitLimits) {
  struct Case {
    std::string line, train;
    int32_t code;
    std::string advice;
  };
  const std::string repetition = "ripetizione segnali 4 codici,    1000,    15000";
  const std::string station = "stazione,   10000,";
  const Case cases[] = {
      {with(kLine, repetition, "ripetizione segnali 4 codici,    2147483647,    15000"), kTrain, 3,
       "use 2147483600 or 2147483650"},
      {with(kLine, repetition, "ripetizione segnali 4 codici,    1000,    -2147483648"), kTrain, 4,
       "use -2147483600 or -2147483650"},
      {kLine, with(kTrain, station, "stazione,   -2147483647,"), 8,
       "use -2147483600 or -2147483650"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.advice);
    const auto ds = check_texts(c.line, c.train, request());
    const auto it =
        std::find_if(ds.begin(), ds.end(), [&](const Diagnostic& d) { return d.code == c.code; });
    ASSERT_NE(it, ds.end()) << listing(ds);
    EXPECT_NE(it->message.find(c.advice), std::string::npos) << it->message;
  }
}

// The seeds of the fuzz corpus as texts, in the order of their names, taken
// apart as the fuzzers take them. A text the seed leaves out (no line
// description file, or no train description file) is an empty one here:
// check and compile of texts know no missing file, which the front ends
// refuse before either runs.
struct Seed {
  std::string name;
  std::string line_text, train_text;
  bool write_plan = true;
};

std::vector<Seed> fuzz_seeds() {
  const std::filesystem::path corpus = std::filesystem::path(SCENARIO_SOURCE_DIR) / "fuzz/corpus";
  std::vector<Seed> seeds;
  if (!std::filesystem::is_directory(corpus)) return seeds;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    const std::string bytes = test_support::read_file(entry.path());
    const std::optional<fuzz::Input> in = fuzz::split_input(bytes);
    if (!in) continue;
    Seed s;
    s.name = entry.path().filename().string();
    s.write_plan = in->write_plan != 0;
    if (in->line_given) s.line_text = in->line_text;
    if (in->train_given) s.train_text = in->train_text;
    seeds.push_back(std::move(s));
  }
  std::sort(seeds.begin(), seeds.end(),
            [](const Seed& a, const Seed& b) { return a.name < b.name; });
  return seeds;
}

CompileRequest seed_request(const Seed& seed) {
  CompileRequest req;
  req.line_text_path = "line.txt";
  req.train_text_path = "train.txt";
  req.scenario_name = "check";
  req.train_code = "check";
  req.out_dir = "check";
  req.write_plan = seed.write_plan;
  return req;
}

// Every seed of the fuzz corpus: what compile records is among check's
// errors, at the line compile names and with its position; and the readers'
// check mode tells it by itself, without the compile's help.
TEST(Check, AgreesWithCompileOnTheFuzzCorpus) {
  int seeds = 0;
  for (const Seed& seed : fuzz_seeds()) {
    SCOPED_TRACE(seed.name);
    const std::string& line_text = seed.line_text;
    const std::string& train_text = seed.train_text;
    const CompileRequest req = seed_request(seed);
    MemoryFileSystem mem;
    const CompileReport compiled = compile_in_memory(line_text, train_text, req, mem);
    const auto ds = check_texts(line_text, train_text, request());
    DiagnosticList from_readers;
    CheckContext context{&from_readers, nullptr};
    MemoryFileSystem checked_mem;
    compile_in_memory(line_text, train_text, req, checked_mem, &context);
    ++seeds;
    for (const int32_t code : {compiled.error_code, compiled.fatal}) {
      if (code == 0) continue;
      const bool fatal = code == compiled.fatal;
      const BuildersRecord record = record_of(compiled, code);
      const auto tells_it = [&](const Diagnostic& d) { return tells(d, record); };
      EXPECT_TRUE(std::any_of(ds.begin(), ds.end(), tells_it))
          << "code " << code << " at line " << record.at.line << "\n"
          << listing(ds);
      // The seal's fatal code is the compile's to tell; so are the finishing
      // pass's, where that pass meets objects check mode placed after a stop.
      const ErrorCodeInfo* info = find_error_code(code);
      if (!fatal && info->position != PositionRule::kCell) {
        EXPECT_TRUE(std::any_of(from_readers.items.begin(), from_readers.items.end(), tells_it))
            << "the readers' check mode does not tell code " << code << " at line "
            << record.at.line;
      }
    }
    for (const Diagnostic& d : ds) {
      const std::string& text = d.at.file == File::kLineDescription ? line_text : train_text;
      const auto lines = std::count(text.begin(), text.end(), '\n') + 1;
      EXPECT_LE(d.at.line, lines) << d.message;
    }
  }
  EXPECT_GT(seeds, 20);
}

// One workspace kept through every seed of the fuzz corpus, twice round, so
// that each follows another (a million-metre route among them): compile and
// check in it write and tell exactly what they do afresh.
TEST(Check, AWorkspaceKeptFromSeedToSeedChangesNothing) {
  const std::vector<Seed> seeds = fuzz_seeds();
  ASSERT_GT(seeds.size(), 20u);
  CompileWorkspace ws;
  for (int round = 0; round < 2; ++round) {
    for (const Seed& seed : seeds) {
      SCOPED_TRACE(seed.name);
      const CompileRequest req = seed_request(seed);
      MemoryFileSystem kept_mem, fresh_mem;
      const CompileReport kept =
          compile_in_memory(seed.line_text, seed.train_text, req, kept_mem, nullptr, &ws);
      const CompileReport fresh =
          compile_in_memory(seed.line_text, seed.train_text, req, fresh_mem);
      EXPECT_EQ(report_message(kept), report_message(fresh));
      EXPECT_EQ(kept.error_position_m, fresh.error_position_m);
      EXPECT_EQ(kept.files, fresh.files);
      EXPECT_TRUE(kept_mem.files() == fresh_mem.files());

      const CheckedTexts texts{"line.txt", seed.line_text, "train.txt", seed.train_text};
      std::ostringstream kept_check, fresh_check;
      print_json(check_texts(seed.line_text, seed.train_text, request(), &ws), texts, kept_check);
      print_json(check_texts(seed.line_text, seed.train_text, request()), texts, fresh_check);
      EXPECT_EQ(kept_check.str(), fresh_check.str());
    }
  }
}

}  // namespace
}  // namespace scenario::authoring
