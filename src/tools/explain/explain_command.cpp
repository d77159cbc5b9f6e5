/*
 * Serves the explain subcommand. run_explain picks one of four outputs: the whole reference as
 * Markdown, the list of key words, the texts of the row kinds a key names, or a note for a header
 * line of the carried texts. add_explain_command registers KEY and --markdown and returns a runner
 * that calls run_explain with what CLI11 parsed.
 */
#include "tools/explain/explain_command.h"

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <memory>

#include "authoring/reference/format_reference.h"
#include "authoring/text/spelling.h"
#include "tools/exit_status.h"

namespace scenario::tools {

using authoring::closest_key_words;
using authoring::did_you_mean;
using authoring::find_row_kinds;
using authoring::format_reference_markdown;
using authoring::header_line_zone;
using authoring::key_word_list;
using authoring::row_kind_text;

int run_explain(const std::string& key, bool markdown, std::ostream& out, std::ostream& err) {
  // Checked before the key, so a key given with --markdown is a usage error and is never looked
  // up.
  if (markdown) {
    if (!key.empty()) {
      err << "scenario_tool: explain --markdown prints the whole reference; give no KEY\n";
      return kExitUsage;
    }
    out << format_reference_markdown();
    return 0;
  }
  if (key.empty()) {
    out << key_word_list();
    out << "\nscenario_tool explain KEY prints one of them; docs/description-format.md has "
           "them all.\n";
    return 0;
  }
  const std::vector<const RowKind*> kinds = find_row_kinds(key);
  if (!kinds.empty()) {
    // Several row kinds can share one key. Each text after the first is preceded by one more line
    // break.
    const char* separator = "";
    for (const RowKind* k : kinds) {
      out << separator << row_kind_text(*k);
      separator = "\n";
    }
    return 0;
  }
  // Tried only once no row kind matches, because a header line has no row kind of its own.
  if (const ZoneRules* zone = header_line_zone(key)) {
    out << fmt::format(
        "{}: a header line of the carried texts ({}). It matches no key word; only the start "
        "rule (\"[generale]\") and the end of the line description's general section (the first "
        "item with \"[\" and \"]\") give such lines a meaning.\n",
        key, zone->title);
    return 0;
  }
  err << fmt::format("scenario_tool: no row kind has the key '{}'", key);
  // No line end is written before this, so the suggestions continue the same message.
  err << did_you_mean(closest_key_words(key, 3));
  err << "\nscenario_tool explain lists every key word.\n";
  return kExitUsage;
}

Runner add_explain_command(CLI::App& app, const ToolContext& context) {
  struct Options {
    std::string key;
    bool markdown = false;
  };
  // The options sit in shared storage that the returned runner keeps alive. CLI11 fills them
  // during parsing, which happens after this function has returned.
  const auto o = std::make_shared<Options>();
  CLI::App* cmd = app.add_subcommand(
      "explain", "Explain a row of the description texts: its values, units, ranges, example");
  cmd->add_option("KEY", o->key,
                  "Key word, as in the texts (\"stazione\", \"lunghezza percorso\", "
                  "\"curvas4\"); none lists them all");
  cmd->add_flag("--markdown", o->markdown,
                "Print the whole reference as Markdown (docs/description-format.md)");
  return [o, context] { return run_explain(o->key, o->markdown, context.out, context.err); };
}

}  // namespace scenario::tools
