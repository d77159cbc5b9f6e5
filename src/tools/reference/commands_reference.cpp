/*
 * Turns the command descriptions that describe_command_line reads from the tool's command line
 * into Markdown blocks: a table of every command, one command's synopsis with its option table, or
 * its exit-status table. commands_block picks the block by id and builds it with the helpers above
 * it, which pass table text through cell so that each value stays inside its row.
 */
#include "tools/reference/commands_reference.h"

#include <fmt/format.h>

#include <sstream>
#include <vector>

#include "tools/command_line.h"

namespace scenario::tools {

namespace {

/// A table cell: a bar would end it early, a line end the row.
std::string cell(std::string_view text) {
  std::string out;
  for (const char c : text) {
    // A bar becomes \| and a carriage return or line feed becomes a space; e.g. "a|b\nc" yields
    // "a\|b c".
    if (c == '|')
      out += "\\|";
    else if (c == '\n' || c == '\r')
      out += ' ';
    else
      out += c;
  }
  return out;
}

// An empty value stays an empty cell rather than a pair of bare backticks.
std::string code_cell(std::string_view text) { return text.empty() ? "" : "`" + cell(text) + "`"; }

std::string command_list(const std::vector<CommandDoc>& docs) {
  std::string md = "| command | what it does |\n|---|---|\n";
  for (const CommandDoc& d : docs) {
    // Each name links to the anchor of the same text, e.g. "| [check](#check) | ... |".
    md += fmt::format("| [{0}](#{0}) | {1} |\n", d.name, cell(d.description));
  }
  return md;
}

std::string options_block(const CommandDoc& d) {
  std::string synopsis = "scenario_tool " + d.name;
  bool any_named = false;
  for (const OptionDoc& o : d.options) {
    if (!o.positional) {
      any_named = true;
      continue;
    }
    // A repeatable positional gets "...", an optional one brackets: an optional repeatable FILE
    // adds " [FILE...]"; named options only set any_named, so the synopsis ends with a single "
    // [options]".
    const std::string name = o.names + (o.many ? "..." : "");
    synopsis += " " + (o.required ? name : "[" + name + "]");
  }
  if (any_named) synopsis += " [options]";
  std::string md = fmt::format("```text\n{}\n```\n\n{}.\n", synopsis, d.description);
  // A command with no options gets its synopsis and description alone, with no empty table.
  if (d.options.empty()) return md;
  md += "\n| option | value | default | meaning |\n|---|---|---|---|\n";
  // Positionals first, as the synopsis reads.
  for (const bool positional : {true, false}) {
    for (const OptionDoc& o : d.options) {
      if (o.positional != positional) continue;
      md += fmt::format("| `{}`{} | {} | {} | {} |\n", o.names, o.required ? " (required)" : "",
                        code_cell(o.value), code_cell(o.fallback), cell(o.description));
    }
  }
  return md;
}

std::string statuses_block(const CommandDoc& d) {
  std::string md = "| status | meaning |\n|---|---|\n";
  for (const ExitStatusMeaning& s : d.statuses) {
    md += fmt::format("| {} | {} |\n", s.status, cell(s.meaning));
  }
  return md;
}

}  // namespace

std::optional<std::string> commands_block(std::string_view id, const ScenarioData& carried) {
  std::ostringstream out, err;
  const std::vector<CommandDoc> docs = describe_command_line(ToolContext{out, err, carried});
  if (id == "commands") return command_list(docs);
  // Any id but "commands" must read "KIND NAME", split at the first space; an id with no space
  // gives nothing.
  const size_t space = id.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  const std::string_view kind = id.substr(0, space);
  const std::string_view name = id.substr(space + 1);
  for (const CommandDoc& d : docs) {
    // A known name with a kind other than options or statuses falls out of the loop and gives
    // nothing too.
    if (d.name != name) continue;
    if (kind == "options") return options_block(d);
    if (kind == "statuses") return statuses_block(d);
  }
  return std::nullopt;
}

}  // namespace scenario::tools
