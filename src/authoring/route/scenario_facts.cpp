/*
 * Runs one record-only compile of a line text and a train text in memory. For each source line it
 * keeps the row kind and the cell the row took, and it records which train-text station rows
 * became which laid-out stations. scenario_facts sorts both vectors at its end. row_at and
 * station_at binary-search those vectors, so they depend on that order.
 */
#include "authoring/route/scenario_facts.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "authoring/check/compile_run.h"
#include "compiler/check_mode.h"
#include "compiler/item_scan.h"
#include "output/compile_stage.h"
#include "platform/memory_file_system.h"

namespace scenario::authoring {

// Binary search over rows sorted by (file, line). Returns the exact match, or nullptr when that
// line logged no row.
const RowFact* ScenarioFacts::row_at(SourceOrigin::File file, int line) const {
  const auto it =
      std::lower_bound(rows.begin(), rows.end(), std::pair(file, line),
                       [](const RowFact& r, const std::pair<SourceOrigin::File, int>& p) {
                         return std::pair(r.file, r.line) < p;
                       });
  return it != rows.end() && it->file == file && it->line == line ? &*it : nullptr;
}

// Binary search by line over stations, which are sorted at the end of scenario_facts.
const RouteStation* ScenarioFacts::station_at(int line) const {
  const auto it = std::lower_bound(stations.begin(), stations.end(), line,
                                   [](const StationFact& s, int l) { return s.line < l; });
  return it != stations.end() && it->line == line ? &it->station : nullptr;
}

ScenarioFacts scenario_facts(const std::string& line_text, const std::string& train_text,
                             CompileWorkspace* workspace) {
  CompileWorkspace own;
  // A caller's workspace is reused; otherwise a local one lives only for this call. The grid and
  // table are read back from it after the compile.
  CompileWorkspace& ws = workspace != nullptr ? *workspace : own;
  CompileRequest req;
  req.scenario_name = "check";
  req.train_code = "check";
  req.out_dir = "check";
  req.record_only = true;
  std::vector<LoggedRow> logged;
  CheckContext context;
  context.rows = &logged;
  {
    // The in-memory file system is destroyed at the block's end, while logged and ws keep what the
    // facts need.
    MemoryFileSystem mem;
    compile_in_memory(line_text, train_text, req, mem, &context, &ws);
  }
  ScenarioFacts facts;
  facts.rows.reserve(logged.size());
  RouteModel model = route_model(ws.state.grid.cells(), ws.state.stations);
  facts.route_m = model.route_m;
  // taken marks matched stations, so two station rows at one position take successive stations in
  // slot order, not the same one twice.
  std::vector<bool> taken(model.stations.size(), false);
  for (const LoggedRow& r : logged) {
    facts.rows.push_back({r.at.file, r.at.line, r.kind, r.cell});
    if (r.kind != RowId::kStation || r.items.empty()) continue;
    // The table is in slot order; a row finds the station at the position
    // it gives, the first one not yet taken.
    const WholeNumber at = whole_number(r.items.front());
    // Only a first item that parses as a whole number can give a position. Other rows keep their
    // RowFact but match no station.
    if (at.form != NumberForm::kWhole) continue;
    for (size_t k = 0; k < model.stations.size(); ++k) {
      if (taken[k] || model.stations[k].position_m != at.value) continue;
      taken[k] = true;
      // The matched station is moved out of the model; the model is not read again after the loop.
      facts.stations.push_back({r.at.line, std::move(model.stations[k])});
      break;
    }
  }
  // A stable sort keeps each line's rows in logged order, so std::unique then keeps the first row
  // the readers logged there.
  std::stable_sort(facts.rows.begin(), facts.rows.end(), [](const RowFact& a, const RowFact& b) {
    return std::tie(a.file, a.line) < std::tie(b.file, b.line);
  });
  facts.rows.erase(std::unique(facts.rows.begin(), facts.rows.end(),
                               [](const RowFact& a, const RowFact& b) {
                                 return a.file == b.file && a.line == b.line;
                               }),
                   facts.rows.end());
  // Stations are pushed in logged order, which need not follow line order. Sorting by line is what
  // makes station_at's search valid.
  std::stable_sort(facts.stations.begin(), facts.stations.end(),
                   [](const StationFact& a, const StationFact& b) { return a.line < b.line; });
  return facts;
}

}  // namespace scenario::authoring
