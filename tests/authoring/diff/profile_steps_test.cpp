/*
 * These tests check the profiles built from scenario rows and the stretches found between two
 * versions of them. profile_of lints a side's own description and its line text, takes the
 * profile's end cell from the line rows, and builds the profile of the chosen kind.
 * compare_profiles then reports where two such profiles differ, with the rows in force on each
 * side. The second test compiles whole texts in memory and checks that the profiles read from rows
 * hold the same run of values as the compiled grid, up to the shorter of the two ends.
 */
#include "authoring/diff/profile_steps.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "authoring/check/compile_run.h"
#include "authoring/check/lint.h"
#include "authoring/route/route_model.h"
#include "authoring/scenario/synthetic_route.h"
#include "output/compile_stage.h"
#include "platform/memory_file_system.h"
#include "sources/scenario_data.h"
#include "tools/tool_test_support.h"

namespace scenario::authoring {
namespace {

using File = SourceOrigin::File;
using tools::testing::kSmallLine;
using tools::testing::kSmallTrain;
using tools::testing::with;

// Every line, the last included, ends in CR LF, so the carried texts come out in the same form
// that the `with` edits below search in.
std::string joined(std::span<const std::string_view> lines) {
  std::string out;
  for (const std::string_view l : lines) out += std::string(l) + "\r\n";
  return out;
}
std::string carried_line() { return joined(carried_scenario().line_description); }
std::string carried_train() { return joined(carried_scenario().train_description); }

enum class Kind { kSpeed, kGradient, kAdhesion, kMontagna, kCurve };

/// One side: its text of the kind's own description, and the line text that
/// sizes the route (none: a train text alone, its profiles open).
struct Side {
  std::string text;
  std::string line;
};

// Gradient, montagna and curve rows sit in the line description, and speed and adhesion rows sit
// in the train description. The line text is linted apart from the kind's own text, because it
// alone sizes the route.
Profile profile_of(Kind kind, const Side& side) {
  const bool of_line = kind == Kind::kGradient || kind == Kind::kMontagna || kind == Kind::kCurve;
  const LintResult own =
      lint_text(of_line ? File::kLineDescription : File::kTrainDescription, side.text);
  const LintResult line = lint_text(File::kLineDescription, side.line);
  // With no line text the end stays kOpenEnd, so the last step runs open; the "a train text alone"
  // case expects kOpenEnd as its to_m.
  const int64_t end = side.line.empty() ? kOpenEnd : profile_end_cell(line.rows);
  switch (kind) {
    case Kind::kSpeed:
      return speed_profile(own.rows, end);
    case Kind::kGradient:
      return gradient_profile(own.rows, end);
    case Kind::kAdhesion:
      return adhesion_profile(own.rows, end);
    case Kind::kMontagna:
      return montagna_profile(own.rows, end);
    case Kind::kCurve:
      // Curves are sized by the route's length in metres, not by the end cell, which is why the
      // loop below compares them with a 1 m cell where the other kinds use 50.
      return curve_profile(own.rows, profile_route_m(line.rows));
  }
  // This is reached only by a value outside the enumerators, and it keeps a return on every path.
  return {};
}

// Two versions of a text: the stretches where what the builder stores
// differs, with the rows in force over each on both sides.
TEST(ProfileSteps, StretchesAreWhereTheStoredValuesDiffer) {
  // The extra rows at 1000 and 2000 both carry 90, so a later case sees one changed stretch from
  // 1000 that spans two old rows.
  const std::string small_speed = with(kSmallTrain, "velocita,   0,    80\r\n",
                                       "velocita,   0,    80\r\nvelocita,   1000,    90\r\n"
                                       "velocita,   2000,    90\r\n");
  struct Case {
    const char* name;
    Kind kind;
    Side old_side, new_side;
    std::vector<Stretch> expected;
  };
  // Both texts are read once and shared by the cases, each of which edits a copy through `with`.
  const std::string line = carried_line();
  const std::string train = carried_train();
  const Case cases[] = {
      {"a speed row moved on: the row above's value holds over the gap",
       Kind::kSpeed,
       {train, line},
       {with(train, "velocita,  20750,", "velocita,  21000,"), line},
       {{20750, 21000, 95, 80, 12, 12, 11, 11}}},
      {"a speed stored alike: 91 and 92 both store 90",
       Kind::kSpeed,
       {with(kSmallTrain, "velocita,   0,    80", "velocita,   0,    91"), kSmallLine},
       {with(kSmallTrain, "velocita,   0,    80", "velocita,   0,    92"), kSmallLine},
       {}},
      {"a gradient stored alike: -200 and 56 share a byte",
       Kind::kGradient,
       {with(kSmallLine, "pendenza,   1350,    19", "pendenza,   1350,    -200"), kSmallLine},
       {with(kSmallLine, "pendenza,   1350,    19", "pendenza,   1350,    56"), kSmallLine},
       {}},
      {"a second row in one cell shifts the next value one cell on",
       Kind::kSpeed,
       {with(kSmallTrain, "velocita,   0,    80\r\n",
             "velocita,   0,    80\r\nvelocita,   1000,    90\r\nvelocita,   1000,    100\r\n"),
        kSmallLine},
       {with(kSmallTrain, "velocita,   0,    80\r\n",
             "velocita,   0,    80\r\nvelocita,   1000,    100\r\n"),
        kSmallLine},
       {{1000, 1050, 90, 100, 10, 10, 10, 10}}},
      {"one stretch over two rows of one value names both",
       Kind::kSpeed,
       {small_speed, kSmallLine},
       {with(kSmallTrain, "velocita,   0,    80\r\n",
             "velocita,   0,    80\r\nvelocita,   1000,    95\r\n"),
        kSmallLine},
       // The last value holds up to two cells short of the grid's last
       // index: 20000 m of route and 7000 m of margin.
       {{1000, 26900, 90, 95, 10, 11, 10, 10}}},
      {"a gradient changed over a stretch",
       Kind::kGradient,
       {line, line},
       {with(line, "pendenza,  29300,   24", "pendenza,  29300,   18"), line},
       {{29300, 31250, 24, 18, 71, 71, 71, 71}}},
      {"a curve class changed",
       Kind::kCurve,
       {line, line},
       {with(line, "curvad3,  7000,  900", "curvad4,  7000,  900"), line},
       {{7000, 7900, 3, 4, 18, 18, 18, 18}}},
      {"a curve's side changed",
       Kind::kCurve,
       {line, line},
       {with(line, "curvad3,  7000,  900", "curvas3,  7000,  900"), line},
       {{7000, 7900, 3, -3, 18, 18, 18, 18}}},
      {"a curve starting behind its predecessor's end: the dropped part is no stretch",
       Kind::kCurve,
       {with(kSmallLine, "curvas4,  950,  550\r\n",
             "curvas4,  950,  550\r\ncurvad2,  1400,  300\r\n"),
        kSmallLine},
       {with(kSmallLine, "curvas4,  950,  550\r\n",
             "curvas4,  950,  550\r\ncurvad2,  1450,  250\r\n"),
        kSmallLine},
       {}},
      {"montagna markers dropped: the type stays, the markers go",
       Kind::kMontagna,
       {line, line},
       {with(line, "montagna,   2250,  2800,  11", "montagna,   2250,  2800,  1"), line},
       {{2250, 2800, 1 + kMontagnaMarkers, 1, 84, 84, 84, 84}}},
      {"adhesion changed from a row to the end",
       Kind::kAdhesion,
       {train, line},
       {with(train, "aderenza,   10650,    80", "aderenza,   10650,    70"), line},
       {{10650, 158900, 80, 70, 8, 8, 8, 8}}},
      {"a train text alone: the last stretch is open",
       Kind::kSpeed,
       {train, ""},
       {with(train, "velocita,  146050,    90", "velocita,  146050,   100"), ""},
       {{146050, kOpenEnd, 90, 100, 26, 26, 26, 26}}},
      {"routes of different length: nothing past the shorter end",
       Kind::kGradient,
       {line, line},
       {with(line, "pendenza,  118000,   0", "pendenza,  118000,   5"),
        with(line, "lunghezza percorso,    152000", "lunghezza percorso,    150000")},
       {{118000, 156900, 0, 5, 82, 82, 82, 82}}},
  };
  // Each case compares one old profile with one new profile of the same kind. Only the stored
  // values decide, so two inputs that store alike, such as 91 and 92, give no stretch.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int64_t cell_m = c.kind == Kind::kCurve ? 1 : 50;
    const std::vector<Stretch> got =
        compare_profiles(profile_of(c.kind, c.old_side), profile_of(c.kind, c.new_side), cell_m);
    EXPECT_EQ(got.size(), c.expected.size());
    // On a count mismatch the EXPECT above has already failed; skipping on keeps got[i] and
    // c.expected[i] inside both vectors.
    if (got.size() != c.expected.size()) continue;
    for (size_t i = 0; i < got.size(); ++i) {
      const Stretch& g = got[i];
      const Stretch& e = c.expected[i];
      // Fields are compared in pairs so that a failure shows both ends or both values together.
      EXPECT_EQ(std::pair(g.from_m, g.to_m), std::pair(e.from_m, e.to_m));
      EXPECT_EQ(std::pair(g.old_value, g.new_value), std::pair(e.old_value, e.new_value));
      EXPECT_EQ(std::pair(g.old_line_first, g.old_line_last),
                std::pair(e.old_line_first, e.old_line_last));
      EXPECT_EQ(std::pair(g.new_line_first, g.new_line_last),
                std::pair(e.new_line_first, e.new_line_last));
    }
  }
}

/// The values of a profile up to `end`, a pair per change of value.
std::vector<std::pair<int64_t, int32_t>> values_up_to(const Profile& p, int64_t end,
                                                      bool type_only) {
  // Steps are collapsed to their changes of value, so two profiles that split a run differently
  // still compare equal. For example, steps (0,80) (10,80) (20,90) give (0,80) (20,90).
  std::vector<std::pair<int64_t, int32_t>> out;
  for (const Step& s : p.steps) {
    // Steps are in cell order, so the first one starting at or past `end` ends the walk.
    if (s.first_cell >= end) break;
    // With type_only, only the decoded montagna type is kept, so that marker bits cannot split or
    // join runs.
    const int32_t v = type_only ? montagna_value(s.value).type : s.value;
    if (out.empty() || out.back().second != v) out.emplace_back(s.first_cell, v);
  }
  return out;
}

// The profiles worked out from the rows are those the compile stores, cell
// for cell, up to where the page's profiles end: the arithmetic is the
// builder's own. Montagna compares types; markers are cells' business.
TEST(ProfileSteps, TextStepsAgreeWithTheCompile) {
  // A synthetic route at the maximum length joins the carried scenario, to test the arithmetic
  // over a long route as well.
  const SyntheticRoute long_route = synthetic_route(kSyntheticMaxLengthM);
  const std::pair<std::string, std::string> scenarios[] = {
      {carried_line(), carried_train()},
      {long_route.line_description, long_route.train_description},
  };
  for (const auto& [line_text, train_text] : scenarios) {
    // The trace is labelled by the start of the line text; substr takes fewer characters when the
    // text is shorter than 60.
    SCOPED_TRACE(line_text.substr(0, 60));
    MemoryFileSystem mem;
    CompileRequest req;
    req.scenario_name = "SCENARIO";
    req.train_code = "T1";
    req.out_dir = "out";
    req.write_plan = false;
    CompileWorkspace ws;
    // No plan is written; ws receives the compiled state, whose grid cells and stations
    // route_model turns into per-kind runs.
    const CompileReport r = compile_in_memory(line_text, train_text, req, mem, nullptr, &ws);
    // On a failed compile the test ends here and shows the report's message, since nothing below
    // can be compared without a compiled result.
    ASSERT_EQ(r.error_code, 0) << report_message(r);
    const RouteProfiles compiled = route_model(ws.state.grid.cells(), ws.state.stations).profiles;

    const LintResult line = lint_text(File::kLineDescription, line_text);
    const LintResult train = lint_text(File::kTrainDescription, train_text);
    const int64_t end = profile_end_cell(line.rows);
    // Compared holds a reference into `compiled`, which lives for the whole scenario iteration and
    // so outlives `kinds`.
    struct Compared {
      const char* name;
      Profile from_text;
      const std::vector<authoring::Run>& compiled;
    } kinds[] = {
        {"speed", speed_profile(train.rows, end), compiled.speed},
        {"gradient", gradient_profile(line.rows, end), compiled.gradient},
        {"adhesion", adhesion_profile(train.rows, end), compiled.adhesion},
        {"montagna", montagna_profile(line.rows, end), compiled.montagna},
    };
    for (const Compared& k : kinds) {
      SCOPED_TRACE(k.name);
      const Profile& from_text = k.from_text;
      const Profile from_cells = cell_profile(k.compiled);
      // Comparison stops at the shorter end, so that a tail held by only one profile cannot count
      // as a difference.
      const int64_t upto = std::min(from_text.end_cell, from_cells.end_cell);
      // The page's profiles reach the route's end, well inside the text's.
      EXPECT_GT(upto, 3000);
      const bool type_only = std::string_view(k.name) == "montagna";
      const auto expected = values_up_to(from_cells, upto, type_only);
      // The compiled profile must hold more than one value, or an equal flat profile would pass
      // without testing any step.
      EXPECT_GT(expected.size(), 1u);
      EXPECT_EQ(values_up_to(from_text, upto, type_only), expected);
    }
  }
}

}  // namespace
}  // namespace scenario::authoring
