#include "authoring/check/builders_record.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "authoring/check/compile_run.h"
#include "model/error_code.h"

namespace scenario::authoring {
namespace {

using File = SourceOrigin::File;

Diagnostic error(int32_t code, std::string rule, File file, int line,
                 std::optional<int32_t> position_m) {
  Diagnostic d;
  d.code = code;
  d.rule = std::move(rule);
  d.at.file = file;
  d.at.line = line;
  d.at.column = 1;
  d.position_m = position_m;
  return d;
}

// Which of check's diagnostics tell what the builder records: the one
// predicate check, the fuzzer and the corpus test share.
TEST(BuildersRecord, ToldOnlyAtItsPlaceAndPosition) {
  // Code 16 recorded at row 14 of the train text, at 2850 m.
  CompileReport at_row;
  at_row.error_code = kSignalCellTaken;
  at_row.error_position_m = 2850;
  at_row.origin = SourceOrigin{File::kTrainDescription, 14, 5, "segnale"};
  // Code 25 without a row in the line text: its route length is missing.
  CompileReport no_length;
  no_length.error_code = kReadFailure;
  no_length.origin.file = File::kLineDescription;
  // Fatal 1250 beside code 16: the fatal code has neither row nor position.
  CompileReport sealed = at_row;
  sealed.fatal = kMarkerSlotTaken;

  struct Case {
    const char* what;
    const CompileReport* report;
    int32_t code;
    Diagnostic d;
    bool told;
  };
  const std::vector<Case> cases = {
      {"the row but no position", &at_row, kSignalCellTaken,
       error(16, "cell-taken", File::kTrainDescription, 14, std::nullopt), false},
      {"the row, another position", &at_row, kSignalCellTaken,
       error(16, "cell-taken", File::kTrainDescription, 14, 2800), false},
      {"the row and the position", &at_row, kSignalCellTaken,
       error(16, "cell-taken", File::kTrainDescription, 14, 2850), true},
      {"the next row", &at_row, kSignalCellTaken,
       error(16, "cell-taken", File::kTrainDescription, 15, 2850), false},
      {"the same line of the other text", &at_row, kSignalCellTaken,
       error(16, "cell-taken", File::kLineDescription, 14, 2850), false},
      {"another code at the row", &at_row, kSignalCellTaken,
       error(17, "cell-taken", File::kTrainDescription, 14, 2850), false},
      {"a warning at the row", &at_row, kSignalCellTaken,
       [] {
         Diagnostic d = error(16, "cell-taken", File::kTrainDescription, 14, 2850);
         d.severity = Severity::kWarning;
         return d;
       }(),
       false},
      {"no row: another rule of code 25", &no_length, kReadFailure,
       error(25, "read-failure", File::kLineDescription, 3, std::nullopt), false},
      {"no row: its rule, at the row check blames", &no_length, kReadFailure,
       error(25, "no-route-length", File::kLineDescription, 1, std::nullopt), true},
      {"no row: its rule in the other text", &no_length, kReadFailure,
       error(25, "no-route-length", File::kTrainDescription, 1, std::nullopt), false},
      {"fatal: the row of cell 1's object", &sealed, kMarkerSlotTaken,
       error(1250, "reserved-slot", File::kTrainDescription, 7, std::nullopt), true},
      {"fatal: the other slot's code", &sealed, kMarkerSlotTaken,
       error(1251, "reserved-slot", File::kTrainDescription, 7, std::nullopt), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(tells(c.d, record_of(*c.report, c.code)), c.told);
  }
}

// The builder's own state gives the same records as a compile's report: the
// fuzzer, which holds only that state, judges check as check judges itself.
TEST(BuildersRecord, TheBuildersStateGivesTheReportsRecord) {
  BuildState st;
  st.error_code = kSignalCellTaken;
  st.error_position_m = 2850;
  st.error_origin = SourceOrigin{File::kTrainDescription, 14, 5, "segnale"};
  BuildersRecord r = record_of(st, kSignalCellTaken);
  EXPECT_EQ(r.at.line, 14);
  EXPECT_EQ(r.position_m, std::optional<int32_t>(2850));
  EXPECT_EQ(r.rule, "cell-taken");

  // A fatal code beside it names no row and carries no position.
  r = record_of(st, kMarkerSlotTaken);
  EXPECT_EQ(r.at.file, File::kNone);
  EXPECT_EQ(r.at.line, 0);
  EXPECT_EQ(r.position_m, std::nullopt);
  EXPECT_EQ(r.rule, "reserved-slot");

  // The finishing pass names no row, though an earlier reader left its own.
  // Its position, a cell's, is the builder's all the same.
  st.error_code = kNoRoomBesideSignal;
  st.error_position_m = 3100;
  r = record_of(st, kNoRoomBesideSignal);
  EXPECT_EQ(r.at.file, File::kNone);
  EXPECT_EQ(r.at.line, 0);
  EXPECT_EQ(r.position_m, std::optional<int32_t>(3100));
  EXPECT_EQ(r.rule, "no-room-for-point");
}

}  // namespace
}  // namespace scenario::authoring
