/*
 * Tests the document-drift rule, which compares a scenario's timetable sheet and slow-down order
 * form with its train text and warns where they disagree. Each case starts from the carried
 * scenario's four texts held in Carried, changes one of them, runs the check through drift, and
 * then checks the single warning's file, position, message and optional note in the train text.
 * The last test runs the command-line tool on a generated example folder. It shows the same kind
 * of warning printed with the document's own line, listed in the preview page, and absent when
 * only two texts are named.
 */
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "authoring/check/check.h"
#include "compiler/check_rules.h"
#include "sources/scenario_data.h"
#include "sources/text_writer.h"
#include "tools/tool_test_support.h"

namespace scenario::authoring {
namespace {

using tools::testing::with;
using File = SourceOrigin::File;

// Holds the carried scenario's four texts as bytes. The designated initializers in the cases below
// override one member and leave the rest at these defaults, so each case differs from the carried
// scenario in one document only.
struct Carried {
  std::string line = text_file_bytes(carried_scenario().line_description);
  std::string train = text_file_bytes(carried_scenario().train_description);
  std::string sheet = text_file_bytes(carried_scenario().timetable_sheet);
  std::string order = text_file_bytes(carried_scenario().slowdown_order);
};

// Runs the whole check, then drops every diagnostic of another rule. An edit that also trips some
// other rule therefore still yields exactly one diagnostic here.
std::vector<Diagnostic> drift(const Carried& t) {
  CheckRequest req;
  req.line_text_path = "line.txt";
  req.train_text_path = "train.txt";
  req.timetable_sheet = t.sheet;
  req.slowdown_order = t.order;
  std::vector<Diagnostic> ds = check_texts(t.line, t.train, req);
  std::erase_if(ds, [](const Diagnostic& d) { return d.rule != "document-drift"; });
  return ds;
}

// Joins the messages one per line so that a failed expectation prints every diagnostic that was
// produced.
std::string messages(const std::vector<Diagnostic>& ds) {
  std::string out;
  for (const Diagnostic& d : ds) out += d.message + "\n";
  return out;
}

// The carried documents agree with the carried train text, though the sheet
// abbreviates three names, shows times at the stations passed and has rows
// of its own (posts, a junction, boards away from the speed rows).
TEST(DocumentDrift, CarriedDocumentsAgreeWithTheTrainText) {
  const Carried t;
  CheckRequest req;
  req.timetable_sheet = t.sheet;
  req.slowdown_order = t.order;
  // No rule filter here: the carried texts must raise no diagnostic of any rule, not only no
  // drift.
  const std::vector<Diagnostic> ds = check_texts(t.line, t.train, req);
  EXPECT_TRUE(ds.empty()) << messages(ds);
}

TEST(DocumentDrift, OneWarningAtTheRowThatDisagrees) {
  // The sheet's row for BORGO ALTINO. The first three cases each alter one field of this row and
  // put it in place of the original.
  const std::string borgo =
      " |     |     |19+500    |     | BORGO ALTINO               | 18,43   18,44  |  1  |";
  // Each case names the document and position the one warning must point at, its exact message,
  // and the train-text line its note must point at.
  const struct {
    const char* what;
    Carried texts;
    File file;
    int line, column;
    std::string message;
    int note_line;  // in the train text; 0: no note
  } cases[] = {
      {"another departure",
       {.sheet = with(Carried().sheet, borgo, with(borgo, "18,44", "18,46"))},
       File::kTimetableSheet,
       21,
       70,
       "\"BORGO ALTINO\" departs at 18,46 on the timetable sheet, but at 18:44 in the train text",
       31},
      {"the station at another kilometre",
       {.sheet = with(Carried().sheet, borgo, with(borgo, "19+500", "19+600"))},
       File::kTimetableSheet,
       21,
       15,
       "the timetable sheet has no row at 19+500 for \"BORGO ALTINO\" of the train text: the sheet "
       "gives it at 19+600",
       31},
      {"a stop shown as a station passed",
       {.sheet = with(Carried().sheet, borgo, with(borgo, " 18,43   18,44  ", "     18,44      "))},
       File::kTimetableSheet,
       21,
       61,
       "the train text stops at \"BORGO ALTINO\" (departs 18:44); the timetable sheet shows one "
       "time, as for a station passed",
       31},
      {"a station passed shown as a stop",
       {.sheet = with(Carried().sheet, "| S. GREVIO                  |     18,25      |",
                      "| S. GREVIO                  | 18,24   18,25  |")},
       File::kTimetableSheet,
       19,
       61,
       "the train text passes \"SAN GREVIO\" without stopping; the timetable sheet shows an "
       "arrival "
       "and a departure, as for a stop",
       29},
      {"another arrival at the end",
       {.sheet = with(Carried().sheet, "|     20,35      |  3  |", "|     20,36      |  3  |")},
       File::kTimetableSheet,
       56,
       66,
       "\"CASTELMIRA\" is reached at 20,36 on the timetable sheet, but at 20:35 in the train text",
       53},
      {"a bar moved",
       {.sheet =
            with(Carried().sheet, "|     |     |16+400    |     | PORTELLA                   |",
                 "|     |     |16+400   |     | PORTELLA                    |")},
       File::kTimetableSheet,
       20,
       1,
       "line 20 is not a row of the timetable sheet's table: its bars stand off the table's "
       "columns",
       0},
      {"a row not read, its station's missing row not told again",
       {.sheet = with(Carried().sheet, "|     18,51      |", "|     |          |")},
       File::kTimetableSheet,
       25,
       1,
       "line 25 of the timetable sheet's table is not read as a row: 8 cells where the table "
       "has 7",
       0},
      {"another speed on the order form",
       {.order = with(Carried().order, "|    60    |", "|    50    |")},
       File::kSlowdownOrder,
       13,
       49,
       "slow-down 1 at km 67 runs at 50 km/h on the order form, at 60 km/h in the train text",
       55},
      {"another length on the order form",
       {.order = with(Carried().order, "|  200    |", "|  250    |")},
       File::kSlowdownOrder,
       15,
       60,
       "slow-down 2 at km 132 is 250 m long on the order form, 200 m in the train text",
       56},
      {"a slow-down the order form lacks",
       {.train = with(Carried().train, "[segnali]",
                      "rallentamento,  140300,    40,  300, 0,  1,  0\r\n[segnali]")},
       File::kSlowdownOrder,
       14,
       1,
       "the slow-down order form has no row for the slow-down at 140+300 of the train text (40 "
       "km/h over 300 m)",
       57},
      {"a row of the order form without a slow-down",
       {.order =
            with(Carried().order,
                 " |   |                            |            |          |         |       "
                 "     |\r\n |   |",
                 " |   |                            |            |          |         |       "
                 "     |\r\n | 3 |  BORGORENO-CASTELMIRA      |    145+500 |    30    |  50     "
                 "|            |\r\n |   |")},
       File::kSlowdownOrder,
       17,
       36,
       "slow-down 3 at km 145+500 of the order form (30 km/h over 50 m) is not in the train text",
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Diagnostic> ds = drift(c.texts);
    // A failed ASSERT returns from the whole test, so the cases after a miscount are not checked.
    ASSERT_EQ(ds.size(), 1u) << messages(ds);
    const Diagnostic& d = ds[0];
    EXPECT_EQ(d.at.file, c.file);
    EXPECT_EQ(d.at.line, c.line);
    EXPECT_EQ(d.at.column, c.column);
    EXPECT_EQ(d.message, c.message);
    // The severity is looked up in the rule table rather than fixed, so the test follows whatever
    // severity document-drift is registered with.
    EXPECT_EQ(d.severity, find_check_rule("document-drift")->severity);
    // The three cases with no train-text row behind the warning expect no note: two unreadable
    // sheet rows and an order-form row with no slow-down. Every other case must note exactly one
    // row of the train text.
    if (c.note_line == 0) {
      EXPECT_TRUE(d.notes.empty());
    } else {
      ASSERT_EQ(d.notes.size(), 1u);
      EXPECT_EQ(d.notes[0].at.file, File::kTrainDescription);
      EXPECT_EQ(d.notes[0].at.line, c.note_line);
    }
  }
}

// check reads the documents of a scenario folder, where they are, and
// shows a drift with the document's own line under it.
TEST(DocumentDrift, CheckReadsTheFoldersDocuments) {
  tools::testing::TempDir dir;
  // Writes the example scenario into the empty folder. With --werror, check must exit 0, so the
  // unedited folder raises not even a warning.
  ASSERT_EQ(tools::testing::run({"example", dir.path()}).status, 0);
  const auto clean = tools::testing::run({"check", dir.path(), "--werror"});
  EXPECT_EQ(clean.status, 0);
  EXPECT_EQ(clean.out, "no problem found\n");

  const std::string sheet = dir / "timetable_sheet.txt";
  // The folder's sheet becomes the carried sheet with SERRAVENTA departing at 19,45 instead of
  // 19,43.
  tools::testing::write_file(sheet,
                             with(Carried().sheet, "| 19,42   19,43  |", "| 19,42   19,45  |"));
  const auto drifted = tools::testing::run({"check", dir.path()});
  // Without --werror a warning alone leaves the exit status at 0.
  EXPECT_EQ(drifted.status, 0);
  EXPECT_EQ(drifted.out,
            sheet +
                ":45:70: warning: \"SERRAVENTA\" departs at 19,45 on the timetable sheet, but at "
                "19:43 in the train text [document-drift]\n"
                " | 150 |140  |95+350    |     | SERRAVENTA                 | 19,42   19,45  |  1 "
                " |\n"
                "                                                                     ^~~~~\n" +
                (dir / "train.txt") +
                ":44:1: note: the train text's row of \"SERRAVENTA\" is here\n"
                "0 errors and 1 warning\n");

  // The page of the folder lists what check lists, the sheet named.
  const std::string page = dir / "page.html";
  ASSERT_EQ(tools::testing::run({"preview", dir.path(), "-o", page}).status, 0);
  const std::string html = tools::testing::read_file(page);
  EXPECT_NE(html.find("\"rule\":\"document-drift\""), std::string::npos);
  std::string sheet_in_json;  // a Windows path's separators escaped
  // Doubles each backslash so the path matches its form inside the page's JSON string. A path with
  // forward slashes passes through unchanged.
  for (const char c : sheet) sheet_in_json += c == '\\' ? std::string("\\\\") : std::string(1, c);
  EXPECT_NE(html.find("\"S\":\"" + sheet_in_json + "\""), std::string::npos);

  // Two texts name no folder: no document is compared.
  const auto two = tools::testing::run({"check", dir / "line.txt", dir / "train.txt"});
  // With no folder there is no sheet or order form to compare, so the texts alone check clean.
  EXPECT_EQ(two.out, "no problem found\n");
}

}  // namespace
}  // namespace scenario::authoring
