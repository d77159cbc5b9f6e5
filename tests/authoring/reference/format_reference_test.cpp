#include "authoring/reference/format_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "authoring/check/compile_run.h"
#include "authoring/route/footprints.h"
#include "compiler/item_stream.h"
#include "model/run_failure.h"
#include "output/compile_stage.h"
#include "platform/memory_file_system.h"
#include "sources/scenario_data.h"
#include "support/files.h"

namespace scenario::authoring {
namespace {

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

// The patterns are carried rows, one per role the stations take, and every
// carried signal row's values after its position are one pattern's.
TEST(FormatReference, PatternsAreTheCarriedRows) {
  const auto& lines = carried_scenario().train_description;
  const auto rows_of = [&](std::string_view key) {
    std::vector<std::string_view> out;
    for (const std::string_view l : lines) {
      if (l.starts_with(key)) out.push_back(l);
    }
    return out;
  };
  // What follows the position: the values a pattern stands for.
  const auto values = [](std::string_view row) {
    const size_t second = row.find(',', row.find(',') + 1);
    std::string out;
    for (const char c : row.substr(second)) {
      if (c != ' ') out += c;
    }
    return out;
  };
  for (const RowId id : {RowId::kStation, RowId::kSignal}) {
    SCOPED_TRACE(row_kind(id).key);
    ASSERT_FALSE(row_patterns(id).empty());
    for (const RowPattern& p : row_patterns(id)) {
      EXPECT_NE(std::find(lines.begin(), lines.end(), p.row), lines.end()) << p.row;
    }
  }
  const std::vector<std::string_view> stations = rows_of("stazione,");
  const std::span<const RowPattern> st = row_patterns(RowId::kStation);
  EXPECT_EQ(st.front().row, stations.front());
  EXPECT_EQ(st.back().row, stations.back());
  // The one passed without stopping: hours, minutes and seconds 0.
  EXPECT_NE(st[2].row.find("0,   0, 0, 0, SAN GREVIO"), std::string_view::npos);

  std::set<std::string> listed;
  for (const RowPattern& p : row_patterns(RowId::kSignal)) {
    EXPECT_TRUE(listed.insert(values(p.row)).second) << "listed twice: " << p.row;
  }
  size_t rows = 0;
  for (const std::string_view row : rows_of("segnale,")) {
    ++rows;
    EXPECT_TRUE(listed.contains(values(row))) << "no pattern for " << row;
  }
  EXPECT_GT(rows, listed.size());
}

// The document's footprint of a station is the one the compile of the
// carried scenario lays out: the sentence's area is the train reader's.
TEST(FormatReference, StationFootprintIsTheCompiledOne) {
  const ScenarioData& carried = carried_scenario();
  const auto joined = [](std::span<const std::string_view> lines) {
    std::string out;
    for (const std::string_view l : lines) out += std::string(l) + "\r\n";
    return out;
  };
  MemoryFileSystem mem;
  CompileRequest req;
  req.scenario_name = std::string(carried.scenario_name);
  req.train_code = std::string(carried.train_code);
  req.out_dir = "out";
  CompileWorkspace ws;
  const CompileReport r = compile_in_memory(
      joined(carried.line_description), joined(carried.train_description), req, mem, nullptr, &ws);
  ASSERT_EQ(r.error_code, 0) << report_message(r);
  const StationRecord* stop = nullptr;
  for (const StationRecord& s : ws.state.stations) {
    if (s.name == "BORGO ALTINO") stop = &s;
  }
  ASSERT_NE(stop, nullptr);
  const std::string sentence = footprint_sentence(RowId::kStation);
  EXPECT_NE(sentence.find(footprint_text(station_footprint(*stop))), std::string::npos) << sentence;
  EXPECT_EQ(footprint_sentence(RowId::kSlowDown),
            "The example marks warning board in cell 1317 (65850 m), cells 1313 to 1316 (65650 m "
            "to 65850 m) before the board, start in cell 1341 (67050 m), end in cell 1343 "
            "(67150 m).");
  EXPECT_EQ(footprint_sentence(RowId::kSignal),
            "The example marks cell 607 (30350 m), approach codes in cells 605, 603, 601, 599.");
}

}  // namespace
}  // namespace scenario::authoring
