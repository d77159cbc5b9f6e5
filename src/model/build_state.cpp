#include "model/build_state.h"

#include <utility>

namespace scenario {

void BuildState::clear_for_compile() {
  // A new state, so that no field can be left behind; only the grid and the
  // plan move over, emptied but with their room.
  BuildState fresh;
  fresh.scenario_name = std::move(scenario_name);
  fresh.train_code = std::move(train_code);
  fresh.grid = std::move(grid);
  fresh.grid.clear();
  fresh.line_plan = std::move(line_plan);
  fresh.line_plan.clear();
  *this = std::move(fresh);
}

}  // namespace scenario
