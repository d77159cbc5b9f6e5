/*
 * Tests how objects_of turns a train or line description into scene objects, and how
 * canonical_lines renders those objects as one sorted line each for comparing two texts. Each
 * fixture starts from the carried scenario's description bytes and splices rows in or out with
 * `with`. `shown` flattens one object into a string that a case can state whole. `lines_differing`
 * pairs two canonical listings index by index, so a test can say exactly which lines a change of
 * text produces.
 */
#include "authoring/diff/scenario_objects.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "authoring/diff/canonical_objects.h"
#include "sources/scenario_data.h"
#include "sources/text_writer.h"

namespace scenario::authoring {
namespace {

using File = SourceOrigin::File;

// Fixtures start from the carried descriptions as written to file, so the fixed line numbers
// asserted below (57, 31, 11) are positions in these texts.
std::string carried_line() { return text_file_bytes(carried_scenario().line_description); }
std::string carried_train() { return text_file_bytes(carried_scenario().train_description); }

// Replaces only the first occurrence of `from`. A missing anchor records a non-fatal failure and
// returns the text unchanged, so a drifted fixture is reported instead of silently testing the
// untouched text.
std::string with(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at == std::string::npos) {
    ADD_FAILURE() << "fixture has no '" << from << "'";
    return text;
  }
  return text.replace(at, from.size(), to);
}

// Integers print bare and anything else is taken as a string and quoted, so a text "120" cannot
// match the integer 120 in an expected string.
std::string value_text(const Value& v) {
  if (const int64_t* n = std::get_if<int64_t>(&v)) return std::to_string(*n);
  return "'" + std::get<std::string>(v) + "'";
}

/// "at: name value, ..." with the unreadable names after a "|".
std::string shown(const SceneObject& o) {
  // A position that did not read shows as "-", e.g. "-: position_m '4.5e4' ...", and the raw text
  // then appears among the values.
  std::string s = o.at_m ? std::to_string(*o.at_m) : "-";
  s += ":";
  for (const NamedValue& v : o.values) s += " " + std::string(v.name) + " " + value_text(v.value);
  if (!o.unreadable.empty()) {
    s += " |";
    for (std::string_view n : o.unreadable) s += " " + std::string(n);
  }
  return s;
}

// Values as the readers read them, under their names; what does not read is
// kept as written and named.
TEST(ObjectsOf, ValuesAsTheReadersReadThem) {
  // Each row is spliced in just before the "[segnali]" header, so it ends the preceding section
  // and always lands on the same line.
  struct Case {
    const char* name;
    const char* row;
    const char* expected;
  } cases[] = {
      {"sign, zeros and an empty item", "abbattimento,  +45000,  0120\r\n", "45000: speed_kmh 120"},
      {"empty is 0", "abbattimento,   45000,  ,\r\n", "45000: speed_kmh 0"},
      {"unreadable position", "abbattimento,   4.5e4,  120\r\n",
       "-: position_m '4.5e4' speed_kmh 120 | position_m"},
      {"unreadable value", "abbattimento,   45000,  12O\r\n", "45000: speed_kmh '12O' | speed_kmh"},
      {"a short row keeps what it has", "abbattimento,   45000\r\n", "45000:"},
  };
  const std::string train = carried_train();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = with(train, "[segnali]\r\n", std::string(c.row) + "[segnali]\r\n");
    const TextObjects t = objects_of(File::kTrainDescription, text);
    const auto it = std::find_if(t.objects.begin(), t.objects.end(), [](const SceneObject& o) {
      return o.kind == RowId::kAbbattimento;
    });
    ASSERT_NE(it, t.objects.end());
    // The spliced row takes the place of the "[segnali]" line, so its line number is 57 whatever
    // the row holds, even for the short row.
    EXPECT_EQ(it->line, 57);
    EXPECT_EQ(shown(*it), c.expected);
  }
}

// A station's name, a curve's side and class and a board's text: what
// identifies them, without quotes.
TEST(ObjectsOf, NamesKeysAndTexts) {
  // The objects point into their text, which must outlive them.
  const std::string train_text = carried_train();
  const TextObjects train = objects_of(File::kTrainDescription, train_text);
  const auto station = std::find_if(train.objects.begin(), train.objects.end(),
                                    [](const SceneObject& o) { return o.line == 31; });
  ASSERT_NE(station, train.objects.end());
  EXPECT_EQ(station->kind, RowId::kStation);
  EXPECT_EQ(station->name, "BORGO ALTINO");
  EXPECT_EQ(station->at_m, 19500);

  // Quoting the board text with a comma inside checks that the reader keeps the quoted comma
  // within one item and drops the quotes.
  const std::string line = with(carried_line(), "(BIVIO GRESSA)", "\"(BIVIO, GRESSA)\"");
  const TextObjects l = objects_of(File::kLineDescription, line);
  // The text board is taken as the last object that the line description gives.
  const SceneObject& board = l.objects.back();
  ASSERT_EQ(board.kind, RowId::kTextBoard);
  EXPECT_EQ(shown(board), "144000: text '(BIVIO, GRESSA)'");
  const auto curve = std::find_if(l.objects.begin(), l.objects.end(),
                                  [](const SceneObject& o) { return o.line == 11; });
  ASSERT_NE(curve, l.objects.end());
  ASSERT_TRUE(curve->curve.has_value());
  EXPECT_EQ(curve->curve->curve_class, 4);
  EXPECT_TRUE(curve->curve->left_hand);
  // No errors and no unrecognised rows show that the quoted comma read cleanly rather than
  // splitting the row.
  EXPECT_EQ(l.errors, 0);
  EXPECT_TRUE(l.unrecognised.empty());
}

// A text that is no description gives what it can: rows no reader takes,
// no object, and no failure.
TEST(ObjectsOf, AnyBytesGiveAResult) {
  // The explicit length of 36 covers the whole literal, including its non-text bytes.
  const std::string junk = std::string("[generale]\r\nciao, mondo\r\n\x01\xff, 3,, \"x\r\n", 36);
  const TextObjects t = objects_of(File::kTrainDescription, junk);
  EXPECT_TRUE(t.objects.empty());
  ASSERT_EQ(t.unrecognised.size(), 2u);
  EXPECT_EQ(t.unrecognised[0].line, 2);
  EXPECT_EQ(t.unrecognised[0].items, (std::vector<std::string_view>{"ciao", "mondo"}));
  // The control character and the byte no code page 1252 character holds
  // make line 3 read otherwise than written, so the side is told.
  EXPECT_EQ(t.errors, 1);
  EXPECT_EQ(t.first_error_line, 3);
}

// Index-wise comparison: a shorter listing is padded with empty strings, so a line added at the
// end shows as "x | ", while an insertion in the middle shifts every later pair and shows as many
// differences.
std::vector<std::string> lines_differing(const std::vector<std::string>& a,
                                         const std::vector<std::string>& b) {
  std::vector<std::string> out;
  for (size_t k = 0; k < std::max(a.size(), b.size()); ++k) {
    const std::string x = k < a.size() ? a[k] : "";
    const std::string y = k < b.size() ? b[k] : "";
    if (x != y) out.push_back(x + " | " + y);
  }
  return out;
}

TEST(CanonicalLines, OneLinePerObjectGeneralRowsFirst) {
  const std::vector<std::string> lines = canonical_lines(File::kTrainDescription, carried_train());
  ASSERT_GE(lines.size(), 7u);
  // After the one header comment come the general rows in text order, then the speed rows by
  // kilometre, with 0 m shown as "km 0.000".
  const std::vector<std::string> head(lines.begin(), lines.begin() + 7);
  EXPECT_EQ(head, (std::vector<std::string>{
                      "# train description: one line per object, by kind in route order "
                      "(scenario_tool objects)",
                      "numero vetture: coaches 6",
                      "percentuale massa frenata: braked_weight_percent 110",
                      "sabbia: sand 300",
                      "orologio: clock_hours 18, clock_minutes 19, clock_seconds 0",
                      "velocita km 0.000: speed_kmh 30",
                      "velocita km 1.000: speed_kmh 80",
                  }));
  const std::vector<std::string> line = canonical_lines(File::kLineDescription, carried_line());
  // Positions print in kilometres with three decimals, so 7000 m reads "km 7.000".
  EXPECT_NE(std::find(line.begin(), line.end(), "curva km 7.000: right, class 3, length_m 900"),
            line.end());
  EXPECT_NE(std::find(line.begin(), line.end(),
                      "cartello_indicatore km 144.000: text \"(BIVIO GRESSA)\""),
            line.end());
  EXPECT_NE(
      std::find(lines.begin(), lines.end(),
                "stazione km 19.500 \"BORGO ALTINO\": station_kind 4, length_m 600, flag_a 0, "
                "long_flag 1, end_extension 0, group_a1 1, group_a2 1, group_a3 0, group_b1 4, "
                "group_b2 1, group_b3 1, stop_value 30, hours 18, minutes 44, seconds 0"),
      lines.end());
}

// Layout gives the same lines; a moved signal is one line, even when its
// row moves in the text; a reordering of stations shows.
TEST(CanonicalLines, ChangesAsLines) {
  const std::string train = carried_train();
  const std::vector<std::string> base = canonical_lines(File::kTrainDescription, train);
  const std::string signal_68 = "segnale,   30300,   2, 4, 1,  0, 0,    0,  0,0,0, 230\r\n";
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> differing;
  } cases[] = {
      {"realigned",
       with(with(train, "segnale,   30300,   2, 4, 1,  0, 0,    0,  0,0,0, 230\r\n",
                 "segnale,30300,2,4,1,0,0,0,0,0,0,230\n"),
            "orologio,    18              19            0 ", "OROLOGIO, 18 19 0"),
       {}},
      {"a signal moved",
       with(train, "segnale,   30300,", "segnale,   30500,"),
       {"segnale km 30.300: left_type 2, left_aspect_1 4, left_aspect_2 1, left_aspect_3 0, "
        "repeater 0, right_type 0, right_aspect_1 0, right_aspect_2 0, right_aspect_3 0, time 230 "
        "| "
        "segnale km 30.500: left_type 2, left_aspect_1 4, left_aspect_2 1, left_aspect_3 0, "
        "repeater 0, right_type 0, right_aspect_1 0, right_aspect_2 0, right_aspect_3 0, time "
        "230"}},
      {"a signal's row moved in the text",
       with(with(train, signal_68, ""), "[segnali]\r\n", "[segnali]\r\n" + signal_68),
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lines_differing(base, canonical_lines(File::kTrainDescription, c.text)), c.differing);
  }
  // Stations keep text order, which the builder keeps in their slots.
  const std::string grevio =
      "stazione,    5300, 12,  500,  0, 0, 0,  1,1,0,  4,1,1,    0,   0, 0, 0, SAN GREVIO\r\n";
  const std::string swapped =
      with(with(train, grevio, ""), "stazione,   19500,", grevio + "stazione,   19500,");
  // The two stations trade places in the listing, giving exactly two differing index pairs.
  EXPECT_EQ(lines_differing(base, canonical_lines(File::kTrainDescription, swapped)).size(), 2u);
}

// Texts are quoted so that no value can pass for another, and never cut.
TEST(CanonicalLines, TextsQuotedEscapedAndWhole) {
  const std::string long_text(10000, 'A');
  // The escaped form expected below turns the quote into \", the ESC byte into \x1b and the
  // backslash into \\, so no text can end its quotes early.
  const std::string line = with(carried_line(), "(BIVIO GRESSA)", "a\"b\x1b\\c");
  const std::vector<std::string> lines = canonical_lines(File::kLineDescription, line);
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "cartello_indicatore km 144.000: text \"a\\\"b\\x1b\\\\c\""),
            lines.end());
  // A 10000-character text must come back whole inside its quotes.
  const std::string wide = with(carried_line(), "(BIVIO GRESSA)", long_text);
  const std::vector<std::string> wide_lines = canonical_lines(File::kLineDescription, wide);
  EXPECT_NE(std::find(wide_lines.begin(), wide_lines.end(),
                      "cartello_indicatore km 144.000: text \"" + long_text + "\""),
            wide_lines.end());
}

}  // namespace
}  // namespace scenario::authoring
