#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "authoring/route/route_model.h"
#include "compiler/diagnostic.h"
#include "compiler/row_kinds.h"

namespace scenario {
struct CompileWorkspace;
}

namespace scenario::authoring {

// Where the rows of two texts land, from one check-mode compile: the cell
// each row's object took, and the stations as the builder lays them out.
// A row is kept as its place and cell, not its items: a text of half a
// million lines would be held twice.

struct RowFact {
  SourceOrigin::File file = SourceOrigin::File::kNone;
  int line = 0;
  RowId kind = RowId::kRouteLength;
  /// The cell the row's object took (its first for a range), or -1.
  int64_t cell = -1;
};

struct StationFact {
  /// The station row's line in the train text.
  int line = 0;
  RouteStation station;
};

struct ScenarioFacts {
  /// By text and line, one per line (the first the readers took there).
  std::vector<RowFact> rows;
  /// In station row order: the rows the builder laid out as stations.
  std::vector<StationFact> stations;
  int64_t route_m = 0;

  /// The row read at that line, or nullptr.
  const RowFact* row_at(SourceOrigin::File file, int line) const;
  /// The station the train text's row at `line` became, or nullptr.
  const RouteStation* station_at(int line) const;
};

/// Compiles the two texts as check does (every row read, nothing written)
/// and keeps where each row landed. `workspace`, when given, is reused.
ScenarioFacts scenario_facts(const std::string& line_text, const std::string& train_text,
                             CompileWorkspace* workspace = nullptr);

}  // namespace scenario::authoring
