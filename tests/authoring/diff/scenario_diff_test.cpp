#include "authoring/diff/scenario_diff.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "authoring/diff/change_words.h"
#include "fuzz_input.h"
#include "sources/scenario_data.h"
#include "sources/text_writer.h"
#include "support/files.h"

namespace scenario::authoring {
namespace {

constexpr size_t kLine = static_cast<size_t>(TextKind::kLineDescription);
constexpr size_t kTrain = static_cast<size_t>(TextKind::kTrainDescription);
constexpr size_t kNotes = static_cast<size_t>(TextKind::kNotes);

/// The carried scenario as `example` writes it: five texts, CR LF.
ScenarioSide carried_side() {
  const ScenarioData& d = carried_scenario();
  ScenarioSide side;
  side.texts[kLine] = text_file_bytes(d.line_description);
  side.texts[kTrain] = text_file_bytes(d.train_description);
  side.texts[kNotes] = text_file_bytes(d.notes);
  side.texts[static_cast<size_t>(TextKind::kSlowdownOrder)] = text_file_bytes(d.slowdown_order);
  side.texts[static_cast<size_t>(TextKind::kTimetableSheet)] = text_file_bytes(d.timetable_sheet);
  return side;
}

/// `text` with its first `from` replaced by `to`; a fixture without `from`
/// fails, so that no case passes on an unchanged text.
std::string with(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at == std::string::npos) {
    ADD_FAILURE() << "fixture has no '" << from << "'";
    return text;
  }
  return text.replace(at, from.size(), to);
}

std::string listing(const ScenarioDiff& d) {
  std::ostringstream s;
  for (const Change& c : d.changes) {
    s << section_title(c.section) << " | " << (c.old_at ? c.old_at->line : 0) << " -> "
      << (c.new_at ? c.new_at->line : 0) << " | " << change_words(c) << "\n";
  }
  return s.str();
}

/// Every row blank-trimmed and joined by ", ", LF line ends: what an
/// editor's "align columns" undoes and redoes.
std::string realigned(std::string_view text) {
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string row;
    size_t from = 0;
    while (true) {
      const size_t comma = line.find(',', from);
      std::string_view item =
          line.substr(from, comma == std::string_view::npos ? line.npos : comma - from);
      const size_t b = item.find_first_not_of(" \t");
      item = b == std::string_view::npos ? std::string_view()
                                         : item.substr(b, item.find_last_not_of(" \t") - b + 1);
      if (from > 0) row += ", ";
      row += item;
      if (comma == std::string_view::npos) break;
      from = comma + 1;
    }
    out += row + "\n";
    at = end + 1;
  }
  return out;
}

struct EditCase {
  const char* name;
  size_t text;
  const char* from;
  const char* to;
  Section section;
  ChangeKind kind;
  int old_line;  // 0: none on that side
  int new_line;
  const char* words;
};

// The carried scenario against a copy with one edit: exactly that change,
// with both places and in words.
TEST(CompareScenarios, EachEditListsExactlyThatChange) {
  const EditCase cases[] = {
      {"station moved", kTrain, "stazione,   19500,", "stazione,   19700,", Section::kStations,
       ChangeKind::kMoved, 31, 31, "km 19.500 → 19.700 BORGO ALTINO moved +200 m"},
      {"station renamed", kTrain, "SAN GREVIO", "SAN GREGORIO", Section::kStations,
       ChangeKind::kRenamed, 29, 29, "km 5.300 SAN GREVIO renamed SAN GREGORIO"},
      {"station retimed", kTrain, "19, 7, 0, SANT'ELVIO", "19, 9, 0, SANT'ELVIO",
       Section::kStations, ChangeKind::kRetimed, 36, 36,
       "km 44.850 SANT'ELVIO retimed 19:07:00 → 19:09:00"},
      {"station of another kind", kTrain, "stazione,   16400, 12,", "stazione,   16400,  4,",
       Section::kStations, ChangeKind::kChanged, 30, 30,
       "km 16.400 PORTELLA changed: station_kind 12 → 4"},
      {"signal added", kTrain, "segnale,   36800,",
       "segnale,   33500,   1, 4, 1,  0, 0,    0,  0,0,0, 0\r\nsegnale,   36800,",
       Section::kSignals, ChangeKind::kAdded, 0, 69,
       "km 33.500 added: left_type 1, left_aspect_1 4, left_aspect_2 1, left_aspect_3 0, "
       "repeater 0, right_type 0, right_aspect_1 0, right_aspect_2 0, right_aspect_3 0, time 0"},
      {"signal removed", kTrain, "segnale,   36800,   1, 4, 1,  0, 0,    0,  0,0,0, 0\r\n", "",
       Section::kSignals, ChangeKind::kRemoved, 69, 0,
       "km 36.800 removed: left_type 1, left_aspect_1 4, left_aspect_2 1, left_aspect_3 0, "
       "repeater 0, right_type 0, right_aspect_1 0, right_aspect_2 0, right_aspect_3 0, time 0"},
      {"signal moved", kTrain, "segnale,   30300,", "segnale,   30500,", Section::kSignals,
       ChangeKind::kMoved, 68, 68, "km 30.300 → 30.500 moved +200 m"},
      {"signal with another aspect", kTrain, "segnale,   18400,   2, 3,",
       "segnale,   18400,   2, 4,", Section::kSignals, ChangeKind::kChanged, 63, 63,
       "km 18.400 changed: left_aspect_1 3 → 4"},
      {"slow-down longer", kTrain, "rallentamento,   67000,    60,  100,",
       "rallentamento,   67000,    60,  300,", Section::kSlowDowns, ChangeKind::kChanged, 55, 55,
       "km 67.000 changed: length_m 100 → 300, ends at km 67.300 instead of 67.100"},
      {"speed board moved", kLine, "indicatori_vmax,  20700,", "indicatori_vmax,  20800,",
       Section::kSpeedBoards, ChangeKind::kMoved, 97, 97, "km 20.700 → 20.800 moved +100 m"},
      {"abbattimento point added", kTrain, "[segnali]", "abbattimento,   45000,   120\r\n[segnali]",
       Section::kAbbattimento, ChangeKind::kAdded, 0, 57, "km 45.000 added: speed_kmh 120"},
      {"board text changed", kLine, "(BIVIO GRESSA)", "(BIVIO GRESSA NORD)", Section::kTextBoards,
       ChangeKind::kChanged, 125, 125,
       "km 144.000 changed: text \"(BIVIO GRESSA)\" → \"(BIVIO GRESSA NORD)\""},
      {"clock changed", kTrain, "orologio,    18              19",
       "orologio,    18              29", Section::kGeneral, ChangeKind::kChanged, 5, 5,
       "orologio changed: clock_minutes 19 → 29, 18:19:00 → 18:29:00"},
      {"route shorter", kLine, "lunghezza percorso,    152000", "lunghezza percorso,    150000",
       Section::kGeneral, ChangeKind::kChanged, 2, 2,
       "lunghezza percorso changed: route_length_m 152000 → 150000"},
      {"document changed", kNotes, "la precedenza", "la prelazione", Section::kDocuments,
       ChangeKind::kDocumentChanged, 0, 0, "notes changed, 1 of 12 lines"},
  };
  const ScenarioSide old_side = carried_side();
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScenarioSide new_side = old_side;
    new_side.texts[c.text] = with(*new_side.texts[c.text], c.from, c.to);
    const ScenarioDiff d = compare_scenarios(old_side, new_side, {});
    if (d.changes.size() != 1) {
      ADD_FAILURE() << "expected one change, got:\n" << listing(d);
      continue;
    }
    const Change& change = d.changes[0];
    EXPECT_EQ(change.section, c.section);
    EXPECT_EQ(change.kinds, change_bit(c.kind)) << listing(d);
    EXPECT_EQ(change.text, static_cast<TextKind>(c.text));
    EXPECT_EQ(change.old_at ? change.old_at->line : 0, c.old_line);
    EXPECT_EQ(change.new_at ? change.new_at->line : 0, c.new_line);
    EXPECT_EQ(change_words(change), c.words);
    EXPECT_TRUE(d.old_notes.empty());
    EXPECT_TRUE(d.new_notes.empty());
  }
}

// What leaves every value as the readers read it is no change: blanks,
// column alignment, line ends, a quoted text, leading zeros, an empty item
// for 0, the case of a key whose test ignores it.
TEST(CompareScenarios, LayoutIsNoChange) {
  const ScenarioSide old_side = carried_side();
  ScenarioSide new_side = old_side;
  std::string line = realigned(*old_side.texts[kLine]);
  line = with(line, "(BIVIO GRESSA)", "\"(BIVIO GRESSA)\"");
  line = with(line, "lunghezza percorso", "Lunghezza Percorso");
  std::string train = realigned(*old_side.texts[kTrain]);
  train = with(train, "orologio, 18              19            0", "orologio,  18   19    0");
  train = with(train, "stazione, 19500, 4, 600, 0, 1, 0, 1, 1, 0, 4, 1, 1, 30,",
               "stazione, 19500, 4, 600, 0, 1, 0, 1, 1, 0, 4, 1, 1, 0030,");
  train = with(train, "segnale, 2850, 1, 4, 1, 0,", "segnale, +2850, 1, 4, 1, ,");
  new_side.texts[kLine] = line;
  new_side.texts[kTrain] = train;
  // A document's blanks lay out its tables: only its line ends are layout.
  new_side.texts[kNotes] = with(*old_side.texts[kNotes], "\r\n", "\n");
  ASSERT_NE(*new_side.texts[kTrain], *old_side.texts[kTrain]);

  const ScenarioDiff d = compare_scenarios(old_side, new_side, {});
  EXPECT_TRUE(d.changes.empty()) << listing(d);
  EXPECT_TRUE(compare_scenarios(old_side, old_side, {}).changes.empty());
}

// Several edits at once: listed by section, in route order inside each,
// and a station changed in several ways on one line.
TEST(CompareScenarios, SeveralEditsListBySectionInRouteOrder) {
  const ScenarioSide old_side = carried_side();
  ScenarioSide new_side = old_side;
  std::string train = *old_side.texts[kTrain];
  train = with(train, "segnale,   30300,", "segnale,   30500,");
  train = with(train, "segnale,   18400,   2, 3,", "segnale,   18400,   2, 4,");
  train = with(train, "stazione,   19500,  4,", "stazione,   19700, 12,");
  train = with(train, "18,44, 0, BORGO ALTINO", "18,46, 0, BORGO ALTINO");
  train = with(train, "SAN GREVIO", "SAN GREGORIO");
  new_side.texts[kTrain] = train;
  new_side.texts[kLine] = with(*old_side.texts[kLine], "(BIVIO GRESSA)", "(BIVIO GRESSA NORD)");

  const ScenarioDiff d = compare_scenarios(old_side, new_side, {});
  EXPECT_EQ(listing(d),
            "stations | 29 -> 29 | km 5.300 SAN GREVIO renamed SAN GREGORIO\n"
            "stations | 31 -> 31 | km 19.500 → 19.700 BORGO ALTINO moved +200 m, retimed "
            "18:44:00 → 18:46:00, changed: station_kind 4 → 12\n"
            "signals | 63 -> 63 | km 18.400 changed: left_aspect_1 3 → 4\n"
            "signals | 68 -> 68 | km 30.300 → 30.500 moved +200 m\n"
            "text boards | 125 -> 125 | km 144.000 changed: text \"(BIVIO GRESSA)\" → \"(BIVIO "
            "GRESSA NORD)\"\n");
}

// Objects farther than the stated distance from their old place are a
// removal and an addition; within it, a move.
TEST(CompareScenarios, TheDistanceDecidesBetweenMovedAndReplaced) {
  const ScenarioSide old_side = carried_side();
  ScenarioSide new_side = old_side;
  new_side.texts[kTrain] = with(*old_side.texts[kTrain], "segnale,   30300,", "segnale,   30900,");
  struct Case {
    int64_t within;
    size_t changes;
  } cases[] = {{1000, 1}, {600, 1}, {599, 2}, {0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.within);
    DiffOptions options;
    options.within_m = c.within;
    const ScenarioDiff d = compare_scenarios(old_side, new_side, options);
    ASSERT_EQ(d.changes.size(), c.changes) << listing(d);
    EXPECT_EQ(d.changes[0].has(ChangeKind::kMoved), c.changes == 1);
  }
}

// A text on one side only is one change, whatever it holds; a side that
// holds no text of a kind on either side is silent about it.
TEST(CompareScenarios, ATextOnOneSideOnlyIsOneChange) {
  const ScenarioSide full = carried_side();
  ScenarioSide lean = full;
  lean.texts[kTrain].reset();
  lean.texts[kNotes].reset();

  const ScenarioDiff removed = compare_scenarios(full, lean, {});
  EXPECT_EQ(listing(removed),
            "texts | 0 -> 0 | train description removed, 106 lines\n"
            "texts | 0 -> 0 | notes removed, 12 lines\n");
  const ScenarioDiff added = compare_scenarios(lean, full, {});
  ASSERT_EQ(added.changes.size(), 2u);
  EXPECT_TRUE(added.changes[0].has(ChangeKind::kTextAdded));
}

// A document's lines with document_lines: the edits, to show as hunks.
TEST(CompareScenarios, DocumentLinesOnRequest) {
  const ScenarioSide old_side = carried_side();
  ScenarioSide new_side = old_side;
  new_side.texts[kNotes] = with(*old_side.texts[kNotes], "la precedenza", "la prelazione");
  EXPECT_TRUE(compare_scenarios(old_side, new_side, {}).changes.at(0).lines.empty());
  DiffOptions options;
  options.document_lines = true;
  const ScenarioDiff d = compare_scenarios(old_side, new_side, options);
  ASSERT_EQ(d.changes.size(), 1u);
  int removed = 0, added = 0;
  for (const LineEdit& e : d.changes[0].lines) {
    if (e.op == LineEdit::kRemove) {
      EXPECT_EQ(e.old_line, 3);
      ++removed;
    }
    if (e.op == LineEdit::kAdd) {
      EXPECT_EQ(e.new_line, 3);
      ++added;
    }
  }
  EXPECT_EQ(removed, 1);
  EXPECT_EQ(added, 1);
}

// Rows the readers cannot read as written are compared as written, and the
// side gets one note naming the first; a misspelt key word shows as a row
// no reader takes.
TEST(CompareScenarios, UnreadRowsCompareAndNoteTheSide) {
  const ScenarioSide old_side = carried_side();
  ScenarioSide new_side = old_side;
  std::string train =
      with(*old_side.texts[kTrain], "segnale,   18400,   2, 3,", "segnale,   18400,   2, x3,");
  train = with(train, "rallentamento,  132000,", "rallentamneto,  132000,");
  new_side.texts[kTrain] = train;
  const ScenarioDiff d = compare_scenarios(old_side, new_side, {});
  EXPECT_EQ(listing(d),
            "signals | 63 -> 63 | km 18.400 changed: left_aspect_1 3 → \"x3\"\n"
            "slow-downs | 56 -> 0 | km 132.000 removed: speed_kmh 50, length_m 200, "
            "start_end_flag 0, warning_cells 1, second_speed 0\n"
            "rows no reader takes | 0 -> 56 | added: rallentamneto, 132000, 50, 200, 0, 1, 0\n");
  EXPECT_TRUE(d.old_notes.empty());
  ASSERT_EQ(d.new_notes.size(), 1u);
  EXPECT_EQ(d.new_notes[0].text, TextKind::kTrainDescription);
  EXPECT_EQ(d.new_notes[0].rows, 1);
  EXPECT_EQ(d.new_notes[0].first_line, 63);
}

// Every row kind is listed under a section, once: a kind added to the row
// table fails here until it has one.
TEST(CompareScenarios, EveryRowKindHasOneSection) {
  for (const RowKind& kind : row_kinds()) {
    SCOPED_TRACE(kind.key);
    int rows = 0;
    for (const KindSection& ks : kind_sections()) rows += ks.kind == kind.id ? 1 : 0;
    EXPECT_EQ(rows, 1);
  }
  std::set<std::string_view> titles;
  for (size_t s = 0; s < kSectionCount; ++s) {
    const std::string_view title = section_title(static_cast<Section>(s));
    EXPECT_FALSE(title.empty());
    EXPECT_TRUE(titles.insert(title).second) << title;
  }
}

// Any texts compare: each seed of the fuzz corpus against the carried
// scenario and back. A change always names its place on the side it is on.
TEST(CompareScenarios, CompareNeverFailsOnTheFuzzSeeds) {
  const std::filesystem::path corpus = std::filesystem::path(SCENARIO_SOURCE_DIR) / "fuzz/corpus";
  ASSERT_TRUE(std::filesystem::is_directory(corpus));
  const ScenarioSide carried = carried_side();
  int seeds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    const std::string bytes = test_support::read_file(entry.path());
    const std::optional<fuzz::Input> in = fuzz::split_input(bytes);
    if (!in) continue;
    SCOPED_TRACE(entry.path().filename().string());
    ++seeds;
    ScenarioSide seed;
    if (in->line_given) seed.texts[kLine] = std::string(in->line_text);
    if (in->train_given) seed.texts[kTrain] = std::string(in->train_text);
    for (const bool forward : {true, false}) {
      const ScenarioDiff d =
          forward ? compare_scenarios(carried, seed, {}) : compare_scenarios(seed, carried, {});
      for (const Change& c : d.changes) {
        SCOPED_TRACE(change_words(c));
        EXPECT_TRUE(!c.has(ChangeKind::kAdded) || c.new_at.has_value());
        EXPECT_TRUE(!c.has(ChangeKind::kRemoved) || c.old_at.has_value());
        EXPECT_TRUE(!c.has(ChangeKind::kMoved) || (c.old_m && c.new_m));
        EXPECT_FALSE(change_words(c).empty());
      }
    }
  }
  EXPECT_GT(seeds, 0);
}

// Kilometres as every sentence writes them.
TEST(ChangeWords, KilometresWithThreeDecimals) {
  const std::pair<int64_t, const char*> cases[] = {
      {0, "0.000"}, {50, "0.050"}, {19500, "19.500"}, {1000000, "1000.000"}, {-50, "-0.050"},
  };
  for (const auto& [m, text] : cases) {
    SCOPED_TRACE(m);
    EXPECT_EQ(km_text(m), text);
  }
}

}  // namespace
}  // namespace scenario::authoring
