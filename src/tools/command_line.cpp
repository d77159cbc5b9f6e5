/*
 * Builds scenario_tool's command line from the kCommands table and runs it. build_command_line
 * adds each subcommand through its add function and collects the returned runners in table order,
 * and run_tool relies on that order to run the runner at the index of the subcommand that parsed.
 * Before CLI11 parses, run_tool screens the first word so that an unknown command or option gets a
 * did-you-mean message instead of CLI11's wording. describe_command_line builds the same line
 * again and reads each listed command's options back as plain data, and exit_status_footer wraps
 * each command's exit statuses into its help footer.
 */
#include "tools/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <optional>
#include <ostream>

#include "authoring/text/spelling.h"
#include "scenario_version.h"
#include "tools/check/check_command.h"
#include "tools/command.h"
#include "tools/compile/compile_command.h"
#include "tools/documents/documents_command.h"
#include "tools/draw/draw_command.h"
#include "tools/exit_status.h"
#include "tools/explain/explain_command.h"
#include "tools/fmt/fmt_command.h"
#include "tools/inspect/inspect_command.h"
#include "tools/lsp/lsp_command.h"
#include "tools/pack/example_command.h"
#include "tools/pack/new_command.h"
#include "tools/pack/pack_command.h"
#include "tools/pack/unpack_command.h"
#include "tools/preview/preview_command.h"
#include "tools/reference/reference_command.h"
#include "tools/running_options.h"
#include "tools/synthesize/synthesize_command.h"
#include "tools/times/times_command.h"

namespace scenario::tools {

namespace {

using authoring::closest_words;

/// Every name a subcommand answers to, for "did you mean".
std::vector<std::string> command_names(const CLI::App& app) {
  std::vector<std::string> names;
  // An empty filter yields every subcommand; aliases are listed too, so a mistyped alias can be
  // matched.
  for (const CLI::App* sub : app.get_subcommands({})) {
    names.push_back(sub->get_name());
    for (const std::string& alias : sub->get_aliases()) names.push_back(alias);
  }
  return names;
}

std::vector<std::string> option_names(const CLI::App& cmd) {
  // --help is added by hand; each long name gets two dashes and each short one a single dash, so
  // the list matches what a user types.
  std::vector<std::string> names{"--help"};
  for (const CLI::Option* o : cmd.get_options()) {
    for (const std::string& l : o->get_lnames()) names.push_back("--" + l);
    for (const std::string& sn : o->get_snames()) names.push_back("-" + sn);
  }
  return names;
}

std::string did_you_mean(const std::string& word, const std::vector<std::string>& names) {
  const std::vector<std::string_view> views(names.begin(), names.end());
  return authoring::did_you_mean(closest_words(word, views));
}

}  // namespace

namespace {

// Every subcommand, in the order --help lists them.
// One a line: packed into columns, every row would move when one is added.
// clang-format off
constexpr Command kCommands[] = {
    {"check", add_check_command, kCheckExitStatuses},
    {"fmt", add_fmt_command, kFmtExitStatuses},
    {"times", add_times_command, kTimesExitStatuses},
    {"compile", add_compile_command, kCompileExitStatuses},
    {"inspect", add_inspect_command, kInspectExitStatuses},
    {"draw", add_draw_command, kDrawExitStatuses},
    {"synthesize", add_synthesize_command, kSynthesizeExitStatuses},
    {"explain", add_explain_command, kExplainExitStatuses},
    {"preview", add_preview_command, kPreviewExitStatuses},
    {"documents", add_documents_command, kDocumentsExitStatuses},
    {"export-carried", add_export_carried_command, kExportCarriedExitStatuses},
    {"pack", add_pack_command, kPackExitStatuses},
    {"unpack", add_unpack_command, kUnpackExitStatuses},
    {"example", add_example_command, kExampleExitStatuses},
    {"new", add_new_command, kNewExitStatuses},
    {"lsp", add_lsp_command, kLspExitStatuses},
    {"reference", add_reference_command, kReferenceExitStatuses},
};
// clang-format on

/// CLI11 would call an unknown subcommand or leading option "not expected":
/// name it and the nearest ones instead. True when one was named.
bool named_unknown_word(const std::vector<std::string>& args, const CLI::App& app,
                        std::ostream& err) {
  // Only the first word is screened here; later ones are left to CLI11 and parse_arguments.
  if (args.empty() || args[0].empty()) return false;
  if (args[0][0] == '-') {
    const std::vector<std::string> names = option_names(app);
    // A value joined by '=' is cut off before comparing, so '--formt=json' is looked up as
    // '--formt'.
    const std::string word = args[0].substr(0, args[0].find('='));
    // A known option goes on to the parser unchanged.
    if (std::find(names.begin(), names.end(), word) != names.end()) return false;
    err << "scenario_tool: unknown option '" << word << "'" << did_you_mean(word, names)
        << "\nRun with --help for more information.\n";
    return true;
  }
  const std::vector<std::string> names = command_names(app);
  // Anything else must name a subcommand or one of its aliases.
  if (std::find(names.begin(), names.end(), args[0]) != names.end()) return false;
  err << "scenario_tool: '" << args[0] << "' is not a command" << did_you_mean(args[0], names)
      << "\nRun with --help for the list of commands.\n";
  return true;
}

/// Parses `args`; nothing when a command is to run, else the exit status
/// after what CLI11 printed (help, the version, a usage error).
std::optional<int> parse_arguments(CLI::App& app, const std::vector<std::string>& args,
                                   std::ostream& out, std::ostream& err) {
  // CLI11 parses argv-style arrays; keep the strings alive beside them.
  std::vector<std::string> argv_strings{"scenario_tool"};
  // The program name comes first, as in a real argv. The string vector is not changed after the
  // pointers are taken, so they stay valid through parse.
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : argv_strings) argv.push_back(s.data());
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::ExtrasError& e) {
    const CLI::App* cmd = &app;
    // get_subcommands() with no filter yields the parsed ones. The last of them is the command
    // whose leftover words are reported, or the app itself when none parsed.
    for (const CLI::App* sub : app.get_subcommands()) cmd = sub;
    const std::vector<std::string> extras = cmd->remaining(false);
    const std::string word = extras.empty() ? "" : extras.front();
    // A leftover that starts with '-' is reported as an unknown option, with suggestions from that
    // command's own options; a plain extra word keeps CLI11's message.
    if (!word.empty() && word[0] == '-') {
      err << "scenario_tool: unknown option '" << word << "'"
          << did_you_mean(word.substr(0, word.find('=')), option_names(*cmd)) << "\n";
    } else {
      err << "scenario_tool: " << e.what() << "\n";
    }
    err << "Run with --help for more information.\n";
    return kExitUsage;
  } catch (const CLI::ParseError& e) {
    // app.exit prints the help, the version or the error. A zero status from help or --version
    // stays zero; any other becomes the usage status.
    const int status = app.exit(e, out, err);
    return status == 0 ? 0 : kExitUsage;
  }
  return std::nullopt;
}

}  // namespace

void add_texts_option(CLI::App* cmd, TextArguments& texts, const char* first_help) {
  cmd->add_option("TEXTS", texts.first, first_help)->required();
  // A callback rather than a plain binding, so that `two` also records that a second path was
  // given.
  cmd->add_option_function<std::string>(
      "TRAIN_TEXT",
      [&texts](const std::string& path) {
        texts.second = path;
        texts.two = true;
      },
      "The train description, after the line description");
}

namespace {

/// A rate in m/s², finite: CLI::Range alone would let "nan" through, as no
/// comparison with it fails.
CLI::Validator rate_range() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        double v = 0;
        // An empty return accepts the value. A failed parse, a non-finite value or one outside
        // 0.01 to 20 gives the message; for example '0.005' parses but is below the floor.
        if (!CLI::detail::lexical_cast(text, v) || !std::isfinite(v) || v < 0.01 || v > 20.0) {
          return "Value " + text + " not in range 0.01 to 20";
        }
        return {};
      },
      "FLOAT in [0.01 - 20]");
}

}  // namespace

// Here rather than beside rates_in_words: only the command table and the
// commands speak to the command line's library.
void add_running_options(CLI::App* cmd, authoring::RunningRates& rates) {
  cmd->add_option("--accel", rates.accel_mps2,
                  "Acceleration of the fastest run in m/s^2 (default: unbounded)")
      ->check(rate_range());
  cmd->add_option("--brake", rates.brake_mps2,
                  "Braking of the fastest run in m/s^2 (default: unbounded)")
      ->check(rate_range());
  cmd->add_option("--dwell", rates.dwell_s,
                  "Seconds at each stop before its departure time (default: 0)")
      ->check(CLI::Range(0, 3600));
}

std::span<const Command> tool_commands() { return kCommands; }

std::string exit_status_footer(std::span<const ExitStatusMeaning> statuses) {
  // "  64  " before the first line of a meaning, its width before the rest.
  constexpr size_t kIndent = 6;
  constexpr size_t kWidth = 80;
  std::string footer = "Exit status:";
  for (const ExitStatusMeaning& s : statuses) {
    std::string head = "  " + std::to_string(s.status);
    // resize pads with spaces up to the indent, so every meaning starts at the same column
    // whatever the status's width.
    head.resize(kIndent, ' ');
    footer += "\n" + head;
    size_t column = kIndent;
    std::string_view rest = s.meaning;
    bool first = true;
    // Words are split at single spaces. A word stays on the current line if it is the first, or if
    // the space plus the word fits in 80 columns; at column 75, for example, a six-letter word
    // would reach 82, so it starts a new line at column 6. A word longer than the line is never
    // broken.
    while (!rest.empty()) {
      const size_t end = rest.find(' ');
      const std::string_view word = rest.substr(0, end);
      rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
      if (!first && column + 1 + word.size() > kWidth) {
        footer += "\n" + std::string(kIndent, ' ');
        column = kIndent;
      } else if (!first) {
        footer += ' ';
        ++column;
      }
      footer += word;
      column += word.size();
      first = false;
    }
  }
  return footer;
}

void build_command_line(CLI::App& app, const ToolContext& context, std::vector<Runner>* runners) {
  app.name("scenario_tool");
  app.description("Check, compile, inspect and draw a scenario.");
  // Exactly one subcommand must be given; without one, parsing fails and the run ends with the
  // usage status.
  app.require_subcommand(1);
  app.set_version_flag("--version", std::string("scenario_tool ") + SCENARIO_VERSION,
                       "Print the version and end");
  for (const Command& c : kCommands) {
    // runners grows in kCommands order, so runners[k] runs the command at kCommands[k].
    runners->push_back(c.add(app, context));
    // The table's name is the one the command gives itself.
    app.get_subcommand(std::string(c.name))->footer(exit_status_footer(c.statuses));
  }
}

std::vector<CommandDoc> describe_command_line(const ToolContext& context) {
  // A fresh app whose runners are thrown away: only the built options are read.
  CLI::App app;
  std::vector<Runner> runners;
  build_command_line(app, context, &runners);
  std::vector<CommandDoc> docs;
  for (const Command& c : kCommands) {
    const CLI::App* cmd = app.get_subcommand(std::string(c.name));
    // The group is what --help sorts by; an empty one hides the command.
    if (cmd->get_group().empty()) continue;
    CommandDoc doc{cmd->get_name(), cmd->get_description(), {}, c.statuses};
    for (const CLI::Option* o : cmd->get_options()) {
      if (o == cmd->get_help_ptr()) continue;
      // A positional is named by its plain name and an option by its flag names. A flag expects no
      // value, so its type is left empty, and more than one expected item marks a many-valued
      // option.
      const bool positional = !o->nonpositional();
      doc.options.push_back({positional ? o->get_name(true) : o->get_name(false, true), positional,
                             o->get_expected_max() == 0 ? "" : o->get_type_name(),
                             o->get_required(), o->get_items_expected_max() > 1,
                             o->get_default_str(), o->get_description()});
    }
    docs.push_back(std::move(doc));
  }
  return docs;
}

int run_tool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             const ScenarioData& carried) {
  CLI::App app;
  const ToolContext context{out, err, carried};
  std::vector<Runner> runners;
  build_command_line(app, context, &runners);
  // The screen runs after the line is built, since the names it checks come from the built app.
  if (named_unknown_word(args, app, err)) return kExitUsage;
  if (const std::optional<int> status = parse_arguments(app, args, out, err)) return *status;
  for (size_t k = 0; k < std::size(kCommands); ++k) {
    // The first subcommand that parsed runs, through the runner at the same index; the final
    // return covers the case where none parsed.
    if (app.get_subcommand(std::string(kCommands[k].name))->parsed()) return runners[k]();
  }
  return kExitUsage;
}

}  // namespace scenario::tools
