#pragma once

#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "sources/scenario_data.h"
#include "tools/command.h"

namespace CLI {
class App;
}

namespace scenario::tools {

/// Every subcommand, hidden ones included, in the order --help lists them.
std::span<const Command> tool_commands();

/// Makes `app` scenario_tool's whole command line: its name, description,
/// --version, and each command of tool_commands() with its options and its
/// exit statuses as the help's footer. `runners` receives what runs each
/// command, in the same order. The one place the command line is built, so
/// that what reads it (the reference of the commands) sees what parses.
void build_command_line(CLI::App& app, const ToolContext& context, std::vector<Runner>* runners);

/// One option of a command as its --help tells it, in plain data for the
/// reference of the commands, which may not speak to the command line's
/// library itself.
struct OptionDoc {
  /// "TEXTS" for a positional, "-o,--out" for an option.
  std::string names;
  bool positional = false;
  /// The value's type ("TEXT", "FLOAT in [0.01 - 20]"); empty for a flag.
  std::string value;
  bool required = false;
  /// Takes several values (a positional with "...").
  bool many = false;
  std::string fallback;
  std::string description;
};

/// A command --help lists (hidden ones are left out), with its options
/// but not --help itself, in tool_commands() order.
struct CommandDoc {
  std::string name;
  std::string description;
  std::vector<OptionDoc> options;
  std::span<const ExitStatusMeaning> statuses;
};

/// What build_command_line makes, read back option by option.
std::vector<CommandDoc> describe_command_line(const ToolContext& context);

/// The footer of a command's --help: "Exit status:" and one status a line,
/// each meaning wrapped to fit 80 columns under its own indent.
std::string exit_status_footer(std::span<const ExitStatusMeaning> statuses);

/// The whole command line of scenario_tool, `args` without the program
/// name. `carried` is the scenario the tool was built with (example,
/// export-carried). Returns the process's exit status; never exits itself.
int run_tool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             const ScenarioData& carried);

}  // namespace scenario::tools
