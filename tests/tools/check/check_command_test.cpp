/*
 * Tests the check command end to end, and calls its printers directly. `run` drives the tool on
 * files written into a temporary folder, and the assertions read its exit status, standard output
 * and standard error. Each case takes the small sample line and train and swaps one row with
 * `with`, so that a single diagnostic stands out. The text form is compared byte for byte, while
 * JSON and SARIF are compared through parsed fields. print_text, print_json and print_sarif are
 * also fed diagnostics built in memory, to bound the listing's time and to hold the streamed
 * layout to a whole-document dump.
 */
#include "tools/check/check_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "authoring/check/check.h"
#include "compiler/check_rules.h"
#include "scenario_version.h"
#include "tools/diagnostic_output.h"
#include "tools/source_excerpt.h"
#include "tools/tool_test_support.h"

namespace scenario::tools {
namespace {

using authoring::check_texts;
using authoring::CheckRequest;

using testing::run;
using testing::TempDir;
using testing::with;
using testing::write_file;
using File = SourceOrigin::File;

// A line and a train that check clean; each case changes one line.
constexpr const char* kLine = testing::kSmallLine;

constexpr const char* kTrain = testing::kSmallTrain;

// One signal row of the small train, with its CRLF end. Replacing it with two copies puts two
// signals at 5050 m, the collision that gives the layout test a diagnostic with a note.
const std::string kSignal = "segnale,   5050,   1, 4, 1,  0, 0,    1,  3,1,0, 0\r\n";

// The names given here match the names in the CheckedTexts each layout case builds, so a
// diagnostic and the text it points into agree on which file is which.
CheckRequest request() {
  CheckRequest r;
  r.line_text_path = "line.txt";
  r.train_text_path = "train.txt";
  return r;
}

// The misspelled key word on row 12 is only a warning, so the status stays 0. The listing is the
// location line, the row without its CR, a caret run under the word, and then the count line.
TEST(CheckCommand, TextFormReadsLikeACompiler) {
  TempDir dir;
  const std::string line = dir / "line.txt", train = dir / "train.txt";
  write_file(line, kLine);
  write_file(train, with(kTrain, "stazione,   10000", "stazoine,   10000"));
  const auto r = run({"check", line, train});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            train +
                ":12:1: warning: unknown key word \"stazoine\": the builder ignores this row; "
                "did you mean \"stazione\"? [unknown-key]\n"
                "stazoine,   10000,  6,  500,  1, 0, 0,  4,1,0,  2,1,1,    0,  18,30, 0, FINE\n"
                "^~~~~~~~\n"
                "0 errors and 1 warning\n");
}

// Moving the signal to 30000 m puts it beyond the grid, which is an error, so the status is 1.
// Only the first diagnostic is checked: end_column must lie past column, so the marked range is
// never empty.
TEST(CheckCommand, JsonCarriesEveryField) {
  TempDir dir;
  const std::string line = dir / "line.txt", train = dir / "train.txt";
  write_file(line, kLine);
  write_file(train, with(kTrain, "segnale,   5050", "segnale,   30000"));
  const auto r = run({"check", line, train, "--format", "json"});
  EXPECT_EQ(r.status, 1) << r.err;
  const auto j = nlohmann::json::parse(r.out);
  ASSERT_TRUE(j.is_array());
  ASSERT_FALSE(j.empty());
  const auto& d = j[0];
  EXPECT_EQ(d["file"], train);
  EXPECT_EQ(d["line"], 14);
  EXPECT_GE(d["column"].get<int>(), 1);
  EXPECT_GT(d["end_column"].get<int>(), d["column"].get<int>());
  EXPECT_EQ(d["severity"], "error");
  EXPECT_EQ(d["rule"], "outside-grid");
  EXPECT_EQ(d["code"], 15);
  EXPECT_EQ(d["position_m"], 30000);
  EXPECT_TRUE(d["message"].is_string());
  EXPECT_TRUE(d["notes"].is_array());
}

// The driver lists every rule in check_rules, and result.ruleIndex must index back into that array
// to the same id as ruleId.
TEST(CheckCommand, SarifHasTheFieldsCodeScanningReads) {
  TempDir dir;
  const std::string line = dir / "line.txt", train = dir / "train.txt";
  write_file(line, kLine);
  write_file(train, with(kTrain, "segnale,   5050", "segnale,   30000"));
  const auto r = run({"check", line, train, "--format", "sarif"});
  EXPECT_EQ(r.status, 1) << r.err;
  const auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["version"], "2.1.0");
  const auto& driver = j["runs"][0]["tool"]["driver"];
  EXPECT_EQ(driver["name"], "scenario_tool");
  EXPECT_EQ(driver["version"], SCENARIO_VERSION);
  EXPECT_EQ(driver["rules"].size(), check_rules().size());
  const auto& result = j["runs"][0]["results"][0];
  EXPECT_EQ(result["ruleId"], "outside-grid");
  EXPECT_EQ(driver["rules"][result["ruleIndex"].get<size_t>()]["id"], "outside-grid");
  EXPECT_EQ(result["level"], "error");
  EXPECT_TRUE(result["message"]["text"].is_string());
  const auto& loc = result["locations"][0]["physicalLocation"];
  // A SARIF location is a URI: its separators are '/' on every host.
  std::string uri = train;
  std::replace(uri.begin(), uri.end(), '\\', '/');
  EXPECT_EQ(loc["artifactLocation"]["uri"], uri);
  EXPECT_EQ(loc["region"]["startLine"], 14);
  EXPECT_GE(loc["region"]["startColumn"].get<int>(), 1);
}

// Warnings alone end with 0 unless --werror makes them count. An error ends with 1, an unknown
// format or a missing train argument with 64, and an unreadable train with 66.
TEST(CheckCommand, ExitStatuses) {
  TempDir dir;
  const std::string line = dir / "line.txt", clean = dir / "clean.txt", warned = dir / "w.txt",
                    failed = dir / "e.txt";
  write_file(line, kLine);
  write_file(clean, kTrain);
  write_file(warned, with(kTrain, "stazione,   10000", "stazoine,   10000"));
  write_file(failed, with(kTrain, "segnale,   5050", "segnale,   30000"));
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  const Case cases[] = {
      {{"check", line, clean}, 0},
      {{"check", line, warned}, 0},
      {{"check", line, warned, "--werror"}, 1},
      {{"check", line, failed}, 1},
      {{"check", line, clean, "--format", "yaml"}, 64},
      {{"check", line}, 64},
      {{"check", line, dir / "missing.txt"}, 66},
  };
  for (const Case& c : cases) {
    // The last argument is different in every case, so it is enough to tell the cases apart in a
    // failure message.
    SCOPED_TRACE(c.args.back());
    const auto r = run(c.args);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
  }
}

// Each diagnostic's line is found through one index per text: a listing
// that read the text from its start for every diagnostic grew with the
// square of the lines (100000 rows took half a minute).
TEST(CheckCommand, ListingIndexesEachTextOnce) {
  constexpr int kRows = 100000;
  std::string train;
  std::vector<Diagnostic> ds;
  ds.reserve(kRows);
  for (int n = 1; n <= kRows; ++n) {
    train += "pippo," + std::to_string(n) + "\r\n";
    Diagnostic d;
    d.severity = Severity::kWarning;
    d.rule = "unknown-key";
    // Each diagnostic points at its own row n, column 1, and spans columns 1 to 5, since
    // end_column 6 is exclusive, as the five-character caret run below shows.
    d.at = {File::kTrainDescription, n, 1, {}};
    d.end_column = 6;
    d.message = "m";
    ds.push_back(std::move(d));
  }
  // The build counter is process-wide, so only its growth across this one call is compared. Two
  // builds means one index for each of the two texts.
  const size_t builds = SourceLines::builds();
  std::ostringstream s;
  const auto start = std::chrono::steady_clock::now();
  print_text(ds, {"line.txt", kLine, "train.txt", train}, s);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(SourceLines::builds() - builds, 2u);
  // An index built but not used still reads the text from its start per
  // line: some 40 s here, against well under a second (under the
  // sanitizers too).
  EXPECT_LT(took.count(), 2.0);
  // Finding both the first row and row 100000 shows that the index reaches the end of the text.
  EXPECT_NE(s.str().find("train.txt:1:1: warning: m [unknown-key]\npippo,1\n^~~~~\n"),
            std::string::npos);
  EXPECT_NE(s.str().find("train.txt:100000:1: warning: m [unknown-key]\npippo,100000\n^~~~~\n"),
            std::string::npos);
}

// JSON and SARIF go out one diagnostic at a time; what goes out is laid out
// as the whole document would dump.
TEST(CheckCommand, JsonAndSarifReadAsOneDocumentDumped) {
  using Ordered = nlohmann::ordered_json;
  const std::string clean = kTrain;
  const std::string two = with(kTrain, kSignal, kSignal + kSignal);  // a collision, with its note
  const std::string many = with(with(two, "stazione,   10000", "stazoine,   10000"),
                                "velocita,   0,    80", "velocita,   0,    12.5");
  // The three trains give no diagnostic, one with a note, and several of mixed kinds.
  for (const std::string* train : {&clean, &two, &many}) {
    const auto ds = check_texts(kLine, *train, request());
    const CheckedTexts texts{"line.txt", kLine, "train.txt", *train};
    for (const auto print : {&print_json, &print_sarif}) {
      std::ostringstream s;
      print(ds, texts, s);
      // ordered_json keeps the key order. Parsing the stream and dumping it with indent 2 and no
      // ASCII escaping therefore gives the stream back only if the piecewise writer emits the same
      // keys, spacing and line breaks as a whole dump, plus one final newline.
      EXPECT_EQ(s.str(), Ordered::parse(s.str()).dump(2, ' ', false) + "\n");
    }
  }
}

}  // namespace
}  // namespace scenario::tools
