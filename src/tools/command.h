#pragma once

#include <functional>
#include <ostream>
#include <span>
#include <string_view>

#include "sources/scenario_data.h"
#include "tools/exit_status.h"
#include "tools/text_inputs.h"

namespace CLI {
class App;
}

namespace scenario::tools {

/// What every command may use: where it prints, and the scenario the tool
/// was built with.
struct ToolContext {
  std::ostream& out;
  std::ostream& err;
  const ScenarioData& carried;
};

/// Runs a command once its command line is parsed; returns the exit status.
using Runner = std::function<int()>;

/// One subcommand of scenario_tool. `add` gives `app` the subcommand `name`
/// with its description and options, and returns what runs it: the request
/// the options fill lives in the runner. `statuses` are every exit status
/// the command can end with, ascending; a row cannot be written without
/// them, so a new command comes with its list.
struct Command {
  std::string_view name;
  Runner (*add)(CLI::App& app, const ToolContext& context);
  std::span<const ExitStatusMeaning> statuses;
};

/// Gives `cmd` the positionals TEXTS (required) and TRAIN_TEXT, filling
/// `texts`: two single ones, so that a word past them is an extra that the
/// command line names as such ("unknown option").
void add_texts_option(
    CLI::App* cmd, TextArguments& texts,
    const char* first_help = "Scenario folder (line.txt, train.txt), or the line description");

}  // namespace scenario::tools
