#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "sources/scenario_data.h"

namespace scenario::tools {

/// The blocks of the page of commands, read from the command line the tool
/// parses with (build_command_line): "commands" the list of every command
/// --help shows, "options NAME" its synopsis, description and options,
/// "statuses NAME" its exit statuses. Nothing for another id, or for a
/// command that is hidden or unknown.
std::optional<std::string> commands_block(std::string_view id, const ScenarioData& carried);

}  // namespace scenario::tools
