#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "sources/scenario_data.h"

namespace scenario::tools {

/// The whole command line of scenario_tool, `args` without the program
/// name. `carried` is the scenario the tool was built with (example,
/// export-carried). Returns the process's exit status; never exits itself.
int run_tool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             const ScenarioData& carried);

}  // namespace scenario::tools
