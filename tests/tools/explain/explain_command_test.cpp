#include <gtest/gtest.h>

#include <string>

#include "compiler/row_kinds.h"
#include "tools/tool_test_support.h"

namespace scenario::tools {
namespace {

using testing::run;

TEST(Explain, OneKindPrintsItsValuesAndExample) {
  const auto r = run({"explain", "segnale"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("segnale: signal", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("   1  position_m      long     m          325 .. 1006900\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("  11  time            long     -          0 .. 255\n"), std::string::npos);
  EXPECT_NE(r.out.find("example:\n  segnale,   30300,   2, 4, 1,  0, 0,    0,  0,0,0, 230\n"),
            std::string::npos);
}

TEST(Explain, WordsFindTheirKindOrTheClosestKeys) {
  struct Case {
    const char* word;
    int status;
    const char* out_starts;  // on success
    const char* err;         // on failure
  };
  const Case cases[] = {
      // Case ignored, as the train reader ignores it.
      {"Stazione", 0, "stazione: station with its timetable\n", ""},
      // A key item as the texts write it finds its kind through the key test.
      {"curvad2", 0, "curvas4: curve of the line plan\n", ""},
      {"lunghezza percorso", 0, "lunghezza percorso: route length", ""},
      // A header line is named as one.
      {"[stazioni]", 0, "[stazioni]: a header line of the carried texts (train description)", ""},
      // Slips get the closest key words.
      {"segnali", 64, "",
       "scenario_tool: no row kind has the key 'segnali'; did you mean \"ripetizione segnali 4 "
       "codici\" or \"segnale\"?\n"
       "scenario_tool explain lists every key word.\n"},
      {"lunghezza", 64, "",
       "scenario_tool: no row kind has the key 'lunghezza'; did you mean \"lunghezza "
       "percorso\"?\nscenario_tool explain lists every key word.\n"},
      {"sfondo", 64, "",
       "scenario_tool: no row kind has the key 'sfondo'; did you mean \"sfondo uno\", \"sfondo "
       "due\" or \"sfondo tre\"?\nscenario_tool explain lists every key word.\n"},
      // Three edits: within a third of the key's length, though not of the
      // typed word's.
      {"rallentamx", 64, "",
       "scenario_tool: no row kind has the key 'rallentamx'; did you mean \"rallentamento\"?\n"
       "scenario_tool explain lists every key word.\n"},
      // Nothing close: no guess.
      {"treno", 64, "",
       "scenario_tool: no row kind has the key 'treno'\n"
       "scenario_tool explain lists every key word.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    const auto r = run({"explain", c.word});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out.rfind(c.out_starts, 0), 0u) << r.out;
    EXPECT_EQ(r.err, c.err);
  }
}

TEST(Explain, AloneListsEveryKeyWordOnALineOfItsOwn) {
  const auto r = run({"explain"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const RowKind& kind : row_kinds()) {
    SCOPED_TRACE(kind.key);
    EXPECT_NE(r.out.find("\n  " + std::string(kind.key) + " "), std::string::npos);
  }
  EXPECT_EQ(run({"explain", "segnale", "--markdown"}).status, 64);
}

}  // namespace
}  // namespace scenario::tools
