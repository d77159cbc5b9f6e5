#include "authoring/reference/format_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "compiler/item_stream.h"
#include "model/run_failure.h"
#include "sources/scenario_data.h"
#include "support/files.h"

namespace scenario::authoring {
namespace {

std::string read_source_file(const std::string& relative) {
  return test_support::read_file(std::string(SCENARIO_SOURCE_DIR) + "/" + relative);
}

TEST(FormatReference, CommittedDocumentIsTheGeneratedOne) {
  const std::string committed = read_source_file("docs/description-format.md");
  const std::string generated = format_reference_markdown();
  if (committed == generated) return;
  // Name the first line that differs: a whole-document diff drowns it.
  std::istringstream a(committed), b(generated);
  std::string la, lb;
  int line = 1;
  while (std::getline(a, la) && std::getline(b, lb) && la == lb) ++line;
  ADD_FAILURE() << "docs/description-format.md differs from the table at line " << line
                << ":\n  committed: " << la << "\n  generated: " << lb
                << "\nRegenerate it: scenario_tool explain --markdown > docs/description-format.md";
}

// Every example must be a row its own reader would take whole: its key item
// passes its kind's test and no other kind's in the same section, and its
// values read by their types, each inside its range, with nothing left over.
TEST(FormatReference, EveryExampleReadsAsItsOwnRowWithinTheRanges) {
  for (const RowKind& kind : row_kinds()) {
    SCOPED_TRACE(kind.key);
    ItemStream items{std::string(kind.example)};
    const std::string key = items.read_text();
    for (const RowKind& other : row_kinds(kind.zone)) {
      EXPECT_EQ(key_matches(other, key), &other == &kind) << other.key;
    }
    for (const RowValue& v : kind.values) {
      SCOPED_TRACE(v.name);
      try {
        if (v.type == ValueType::kText) {
          const std::string text = items.read_text();
          EXPECT_GE(static_cast<int64_t>(text.size()), v.min);
          EXPECT_LE(static_cast<int64_t>(text.size()), v.max);
          continue;
        }
        const int64_t n = v.type == ValueType::kLong      ? items.read_long()
                          : v.type == ValueType::kInteger ? items.read_integer()
                                                          : items.read_byte();
        EXPECT_GE(n, v.min);
        EXPECT_LE(n, v.max);
      } catch (const RunFailure& e) {
        ADD_FAILURE() << e.what();
        break;
      }
    }
    EXPECT_TRUE(items.at_end());
  }
}

// The examples are rows of the carried texts, so an author can find them
// there; the carried texts have no abbattimento row, and the document says so.
TEST(FormatReference, ExamplesAreCarriedRowsExceptAbbattimento) {
  const ScenarioData& carried = carried_scenario();
  for (const RowKind& kind : row_kinds()) {
    SCOPED_TRACE(kind.key);
    const auto& lines =
        kind.zone == Zone::kTrain ? carried.train_description : carried.line_description;
    const bool carried_row = std::find(lines.begin(), lines.end(), kind.example) != lines.end();
    EXPECT_EQ(carried_row, kind.id != RowId::kAbbattimento);
  }
  EXPECT_NE(row_kind(RowId::kAbbattimento).details.find("no abbattimento row"),
            std::string_view::npos);
}

}  // namespace
}  // namespace scenario::authoring
