#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "sources/scenario_data.h"

namespace scenario::tools {

/// The block "example ID" of the author's guide: the commands of example ID
/// run on new's scenario in a folder called mine (changed as the example
/// says first), each as "> scenario_tool ..." and what it printed, in a
/// fenced block. Nothing for an id of no example. The scratch folder is
/// removed after, and its path never shows.
std::optional<std::string> example_block(std::string_view id, const ScenarioData& carried);

}  // namespace scenario::tools
