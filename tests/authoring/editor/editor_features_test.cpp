/*
 * Tests the editor features built over the two description texts: completion of key words and
 * headers, the outline of sections and their rows, leading between rows that one diagnostic ties
 * together, the quick fixes for check diagnostics, and how text edits are applied. Most tests
 * start from the carried texts, plant a single change with planted, and find lines with line_of,
 * so expected positions follow the fixture rather than fixed numbers. The fix tests run
 * check_texts before and after applying each fix's edits and require the targeted diagnostic to be
 * gone from its line.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "authoring/check/check.h"
#include "authoring/editor/completion.h"
#include "authoring/editor/definition.h"
#include "authoring/editor/editor_text.h"
#include "authoring/editor/fixes.h"
#include "authoring/editor/outline.h"
#include "authoring/reference/format_reference.h"
#include "authoring/text/text_rows.h"
#include "editor_test_support.h"

namespace scenario::authoring {
namespace {

using File = SourceOrigin::File;
using testing::carried_line;
using testing::carried_train;
using testing::line_of;
using testing::planted;

// Reduces a completion list to its labels in offered order, so tests can check both order and
// membership.
std::vector<std::string> labels(const Completions& c) {
  std::vector<std::string> out;
  for (const Completion& i : c.items) out.push_back(i.label);
  return out;
}

// Linear membership test; duplicate labels are checked apart, by sorting.
bool has(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

TEST(Completion, OffersTheSectionsKeyWordsFirst) {
  // The extra line break leaves an empty line just above "[rallentamenti]", inside the section
  // that header ends.
  const std::string train = planted(carried_train(), "[rallentamenti]", "\r\n[rallentamenti]");
  const EditorText text(File::kTrainDescription, train);
  // The match begins at the end of the line before the blank one, so +1 lands on the empty line
  // itself.
  const int empty = line_of(train, "\r\n\r\n[rallentamenti]") + 1;
  const Completions c = completions(text, {empty, 1}, carried_section_kinds());
  const std::vector<std::string> got = labels(c);
  ASSERT_FALSE(got.empty());
  // The current section's own key word leads the list, while a line-text key word such as
  // "pendenza" is left out.
  EXPECT_EQ(got.front(), "stazione");
  EXPECT_FALSE(has(got, "pendenza"));
  EXPECT_TRUE(has(got, "segnale"));
  EXPECT_TRUE(has(got, "[segnali]"));
  EXPECT_TRUE(has(got, "[fine]"));
  EXPECT_FALSE(has(got, "[generale]"));
  // Each kind once, and every kind of the zone offered.
  std::vector<std::string> sorted = got;
  std::sort(sorted.begin(), sorted.end());
  // After sorting, unique returns end only when no two neighbours are equal, so each label appears
  // exactly once.
  EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());
  // Every train-zone kind is offered, not only the kinds of the current section.
  for (const RowKind& k : row_kinds(Zone::kTrain)) EXPECT_TRUE(has(got, std::string(k.key)));
  // On an empty line the replace range is empty at the cursor, so accepting inserts rather than
  // overwrites.
  EXPECT_EQ(c.replace, (TextRange{{empty, 1}, {empty, 1}}));
}

TEST(Completion, WorksOnlyInKeyPositionAndReplacesTheKey) {
  const std::string train = "pre\n[generale]\n  sabb, 300\n[pendenze]\nx";
  const EditorText text(File::kTrainDescription, train);
  // Before any header, the only offer is the opening header.
  EXPECT_EQ(labels(completions(text, {1, 2}, carried_section_kinds())),
            std::vector<std::string>{"[generale]"});
  // Column 5 falls inside "sabb"; the replace range runs from column 3 to 7, one past the key's
  // last letter, so the whole key is overwritten.
  const Completions key = completions(text, {3, 5}, carried_section_kinds());
  EXPECT_TRUE(has(labels(key), "sabbia"));
  EXPECT_EQ(key.replace, (TextRange{{3, 3}, {3, 7}}));
  // Column 9 is the "3" of the value, which is not a key position, so nothing is offered.
  EXPECT_TRUE(completions(text, {3, 9}, carried_section_kinds()).items.empty());
  // A header the carried texts never write still offers the zone's kinds.
  EXPECT_TRUE(has(labels(completions(text, {5, 2}, carried_section_kinds())), "sabbia"));
  // The line text's general section also offers the headers that end it.
  const EditorText line(File::kLineDescription, "[generale]\n\n");
  const std::vector<std::string> general =
      labels(completions(line, {2, 1}, carried_section_kinds()));
  EXPECT_TRUE(has(general, "lunghezza percorso"));
  EXPECT_TRUE(has(general, "[curve]"));
}

TEST(Completion, SnippetsHoldTheExampleValuesEscaped) {
  // Each non-header completion of the train's general section is checked against its kind.
  const EditorText text(File::kTrainDescription, "[generale]\n\n");
  for (const Completion& c : completions(text, {2, 1}, carried_section_kinds()).items) {
    if (c.header) continue;
    SCOPED_TRACE(c.label);
    // The label maps back to its kind by key; the first match is taken.
    const RowKind& k = *find_row_kinds(c.label).front();
    EXPECT_EQ(c.documentation, row_kind_text(k));
    // The plain row reads back as the kind with all its values.
    const std::vector<TextRow> rows =
        text_rows(File::kTrainDescription, "[generale]\n" + c.plain + "\n");
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_NE(rows[1].kind, nullptr);
    EXPECT_EQ(rows[1].kind->id, k.id);
    EXPECT_EQ(rows[1].values.size(), k.values.size());
    EXPECT_TRUE(rows[1].extra.empty());
    // The snippet holds at least one numbered tab stop for the editor to fill.
    EXPECT_NE(c.snippet.find("${1:"), std::string::npos);
  }
}

TEST(Outline, ListsEverySectionAndStation) {
  const std::string train = carried_train();
  const std::vector<OutlineSymbol> symbols = outline(EditorText(File::kTrainDescription, train));
  const auto stations = std::find_if(symbols.begin(), symbols.end(),
                                     [](const OutlineSymbol& s) { return s.name == "[stazioni]"; });
  ASSERT_NE(stations, symbols.end());
  // Station rows are counted from text_rows, so the expected number of children follows the
  // fixture.
  size_t rows = 0;
  for (const TextRow& r : text_rows(File::kTrainDescription, train))
    rows += r.kind != nullptr && r.kind->id == RowId::kStation;
  ASSERT_EQ(stations->children.size(), rows);
  // Index 3 is the fourth station row of the carried text.
  const OutlineSymbol& borgo = stations->children[3];
  EXPECT_EQ(borgo.name, "BORGO ALTINO");
  EXPECT_EQ(borgo.detail, "km 19.500");
  EXPECT_EQ(borgo.kind, SymbolKind::kStation);
  const int n = line_of(train, "BORGO ALTINO");
  // The symbol's range starts at column 1 of the row, but its selection starts on the name, which
  // lies past column 60.
  EXPECT_EQ(borgo.range.start, (TextPlace{n, 1}));
  EXPECT_EQ(borgo.selection.start.line, n);
  EXPECT_GT(borgo.selection.start.column, 60);

  const auto signals = std::find_if(symbols.begin(), symbols.end(),
                                    [](const OutlineSymbol& s) { return s.name == "[segnali]"; });
  ASSERT_NE(signals, symbols.end());
  ASSERT_FALSE(signals->children.empty());
  // Signal children are named by key word and position in metres.
  EXPECT_EQ(signals->children.front().name, "segnale 2850 m");

  const std::vector<OutlineSymbol> line =
      outline(EditorText(File::kLineDescription, carried_line()));
  const auto boards = std::find_if(
      line.begin(), line.end(), [](const OutlineSymbol& s) { return s.name == "[indicazioni]"; });
  ASSERT_NE(boards, line.end());
  ASSERT_EQ(boards->children.size(), 1u);
  EXPECT_EQ(boards->children[0].name, "cartello_indicatore ((BIVIO GRESSA))");
  // Sections tile the text from "[generale]" on.
  for (size_t k = 1; k < line.size(); ++k)
    EXPECT_EQ(line[k].range.start.line, line[k - 1].range.end.line + 1);
}

TEST(Definition, LeadsFromACollidingRowToTheHolderAndBack) {
  const std::string line = carried_line();
  const std::string train =
      planted(carried_train(), "segnale,    4050",
              "segnale,    2850,   1, 4, 1,  0, 0,    0,  0,0,0, 0\r\nsegnale,    4050");
  const std::vector<Diagnostic> ds = check_texts(line, train, {});
  const int holder = line_of(train, "segnale,    2850");
  // Only the inserted row followed directly by the 4050 row matches the whole planted string.
  const int second =
      line_of(train, "segnale,    2850,   1, 4, 1,  0, 0,    0,  0,0,0, 0\r\nsegnale,    4050");
  ASSERT_NE(holder, second);
  // From either colliding row, other_places leads to the other one.
  const std::vector<SourceOrigin> there = other_places(ds, File::kTrainDescription, second);
  ASSERT_FALSE(there.empty());
  EXPECT_EQ(there.front().line, holder);
  const std::vector<SourceOrigin> back = other_places(ds, File::kTrainDescription, holder);
  ASSERT_FALSE(back.empty());
  EXPECT_EQ(back.front().line, second);
  // A line that no diagnostic ties to another place gives no places.
  EXPECT_TRUE(other_places(ds, File::kTrainDescription, 2).empty());
}

TEST(Fixes, EachMendsItsProblem) {
  struct Case {
    const char* rule;
    File file;
    const char* from;
    const char* to;
    std::vector<std::string> titles;
  };
  // Each case replaces `from` with `to` in one file and lists the fix titles expected, in order;
  // an empty `to` deletes the end header, and the last case, with three rows out of order, expects
  // no fix at all.
  const Case cases[] = {
      {"unknown-key", File::kTrainDescription, "sabbia,", "sabbai,", {"write \"sabbia\""}},
      {"header-misspelt",
       File::kTrainDescription,
       "[segnali]",
       "[segnalli]",
       {"write \"[segnali]\""}},
      {"not-whole-number",
       File::kTrainDescription,
       "velocita,  28750,    80",
       "velocita,  28750,    12.5",
       {"write 10", "write 15"}},
      {"no-end-header", File::kLineDescription, "[fine]\r\n", "", {"end the text with \"[fine]\""}},
      {"no-end-header",
       File::kLineDescription,
       "\r\n[fine]\r\n",
       "",
       {"end the text with \"[fine]\""}},
      {"profile-order",
       File::kLineDescription,
       "pendenza,  1350,   19\r\npendenza,  2100,   25",
       "pendenza,  2100,   25\r\npendenza,  1350,   19",
       {"move the row before line 65"}},
      {"profile-order",
       File::kLineDescription,
       "pendenza,  1350,   19\r\npendenza,  2100,   25\r\npendenza,  15450,   2",
       "pendenza,  15450,   2\r\npendenza,  2100,   25\r\npendenza,  1350,   19",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rule) + ": " + c.to);
    std::string line = carried_line();
    std::string train = carried_train();
    // mine aliases whichever text the case edits, so the plant changes line or train in place.
    std::string& mine = c.file == File::kLineDescription ? line : train;
    mine = planted(mine, c.from, c.to);
    const std::vector<Diagnostic> ds = check_texts(line, train, {});
    // The first diagnostic of the case's rule in the case's file is the one the fixes are asked
    // for.
    const auto d = std::find_if(ds.begin(), ds.end(), [&](const Diagnostic& x) {
      return x.rule == c.rule && x.at.file == c.file;
    });
    ASSERT_NE(d, ds.end());
    const EditorText text(c.file, mine);
    const std::vector<Fix> fixes = fixes_for(*d, text);
    std::vector<std::string> titles;
    for (const Fix& f : fixes) titles.push_back(f.title);
    EXPECT_EQ(titles, c.titles);
    if (fixes.empty()) continue;
    // A fix is marked preferred exactly when it is the only one offered.
    EXPECT_EQ(fixes.front().preferred, fixes.size() == 1);
    for (const Fix& f : fixes) {
      // Each fix is applied on its own and must clear the rule's diagnostic at that line; other
      // diagnostics may remain.
      std::string mended = applied(mine, f.edits);
      const std::vector<Diagnostic> after = c.file == File::kLineDescription
                                                ? check_texts(mended, train, {})
                                                : check_texts(line, mended, {});
      for (const Diagnostic& x : after) {
        EXPECT_FALSE(x.rule == c.rule && x.at.file == c.file && x.at.line == d->at.line)
            << f.title << ": " << x.message;
      }
    }
  }
  // The first case's mended text is the carried one again.
  const std::string train = planted(carried_train(), "sabbia,", "sabbai,");
  const std::vector<Diagnostic> ds = check_texts(carried_line(), train, {});
  // Applying the first unknown-key fix restores the carried text byte for byte.
  for (const Diagnostic& d : ds) {
    if (d.rule != "unknown-key") continue;
    EXPECT_EQ(applied(train, fixes_for(d, EditorText(File::kTrainDescription, train))[0].edits),
              carried_train());
  }
}

TEST(TextEdits, ApplyAtTheirPlacesClampedToTheLines) {
  // The text mixes CRLF and LF line endings to show that both end a line.
  const std::string text = "ab\r\ncd\nef";
  // Both edits use places in the original text: 'b' becomes X, and Y is inserted before "ef"
  // without the first edit shifting it.
  EXPECT_EQ(applied(text, {{{{1, 2}, {1, 3}}, "X"}, {{{3, 1}, {3, 1}}, "Y"}}), "aX\r\ncd\nYef");
  // Column 9 lies past the end of "ab", so it clamps to the line's end, before its CRLF.
  EXPECT_EQ(applied(text, {{{{1, 9}, {1, 9}}, "!"}}), "ab!\r\ncd\nef");
  EXPECT_EQ(applied(text, {{{{2, 1}, {3, 1}}, ""}}), "ab\r\nef");
  EXPECT_EQ(applied(text, {{{{9, 1}, {9, 1}}, "\n"}}), "ab\r\ncd\nef\n");
}

}  // namespace
}  // namespace scenario::authoring
