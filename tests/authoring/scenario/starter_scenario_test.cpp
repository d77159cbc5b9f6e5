#include "authoring/scenario/starter_scenario.h"

#include <gtest/gtest.h>

#include <string>

#include "authoring/check/check.h"
#include "authoring/check/lint.h"
#include "authoring/documents/documents.h"
#include "authoring/text/text_format.h"
#include "authoring/timetable/schedule.h"
#include "sources/scenario_validity.h"
#include "sources/text_writer.h"

namespace scenario::authoring {
namespace {

std::string listed(const std::vector<Diagnostic>& diagnostics) {
  std::string out;
  for (const Diagnostic& d : diagnostics) {
    out += std::to_string(d.at.line) + ": [" + d.rule + "] " + d.message + "\n";
  }
  return out;
}

// The first thing an author sees of the tool must be a scenario without a
// problem: a warning there would teach them to ignore warnings. Its
// documents, made from its train text with its own values, need no
// placeholder and agree with the train text. Its texts must be ones pack
// carries (code page 1252, no control character, CR LF).
TEST(StarterScenario, ChecksWithNoProblemAndPackCarriesItsTexts) {
  const StarterScenario& s = starter_scenario();
  const std::string line = text_file_bytes(s.line_description);
  const std::string train = text_file_bytes(s.train_description);
  DocumentOptions options;
  options.train_number = std::string(s.train_number);
  options.category = std::string(s.category);
  options.blocked_mass = std::string(s.blocked_mass);
  options.speed_class = std::string(s.speed_class);
  const DocumentSet docs = make_documents(lint_text(SourceOrigin::File::kTrainDescription, train),
                                          options, std::nullopt, std::nullopt);
  ASSERT_EQ(docs.refused, "");
  for (const std::string& note : docs.notes) {
    EXPECT_EQ(note.find("give --"), std::string::npos) << note;  // a placeholder's note
  }
  CheckRequest req;
  req.line_text_path = "line.txt";
  req.train_text_path = "train.txt";
  req.scenario_name = "NUOVO";
  req.train_code = "T1";
  req.timetable_sheet = document_text(docs.timetable_sheet);
  req.slowdown_order = document_text(docs.slowdown_order);
  const std::vector<Diagnostic> found = check_texts(line, train, req);
  EXPECT_TRUE(found.empty()) << listed(found);
  for (const std::string& text :
       {line, train, text_file_bytes(s.notes), *req.timetable_sheet, *req.slowdown_order}) {
    const std::optional<TextProblem> p = text_problem(text);
    EXPECT_FALSE(p.has_value()) << p->line << ":" << p->column << ": " << p->message;
  }
  // Laid out as fmt lays texts out, so that the author's first fmt changes
  // only what the author wrote.
  EXPECT_EQ(formatted(SourceOrigin::File::kLineDescription, line), line);
  EXPECT_EQ(formatted(SourceOrigin::File::kTrainDescription, train), train);
}

// An author learns the timetable from the starter: both legs must keep
// slack for a train that speeds up and brakes as a train does, not only
// for the bound with unbounded rates; the figures are those of an
// independent computation of the same model.
TEST(StarterScenario, EveryLegHasSlackAtTrainLikeRates) {
  const std::string train = text_file_bytes(starter_scenario().train_description);
  const LintResult rows = lint_text(SourceOrigin::File::kTrainDescription, train);
  struct Case {
    const char* what;
    RunningRates rates;
    int64_t fastest[2];
  };
  const Case cases[] = {
      {"unbounded", {}, {246, 320}},
      {"0.5 and 0.6 m/s2", {0.5, 0.6, 0}, {291, 373}},
  };
  const int64_t scheduled[] = {360, 540};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const Schedule s = schedule_of(rows, k.rates, false);
    EXPECT_EQ(s.speeds_unknown_at, 0);
    ASSERT_EQ(s.legs.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
      const Leg& leg = s.legs[i];
      EXPECT_EQ(leg.not_judged, "");
      EXPECT_EQ(leg.scheduled_s, scheduled[i]);
      EXPECT_EQ(leg.fastest_s, k.fastest[i]);
    }
  }
}

}  // namespace
}  // namespace scenario::authoring
