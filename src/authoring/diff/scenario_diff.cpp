#include "authoring/diff/scenario_diff.h"

namespace scenario::authoring {

Section section_of(RowId) { return Section::kGeneral; }
std::string_view section_title(Section) { return ""; }
std::string_view change_kind_name(ChangeKind) { return ""; }

ScenarioDiff compare_scenarios(const ScenarioSide&, const ScenarioSide&, const DiffOptions&) {
  return {};
}

}  // namespace scenario::authoring
