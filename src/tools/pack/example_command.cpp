/*
 * Writes the scenario built into the tool as editable texts, in one of two ways. run_example turns
 * each carried line table into file bytes, hands all five to write_texts, and prints the check and
 * pack commands to use next. export_carried writes the same tables under the builder's own file
 * names. It checks every target before writing any of them. Each add_ function registers a
 * subcommand and returns a runner that shares its FolderOptions with the parser.
 */
#include "tools/pack/example_command.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <span>
#include <utility>

#include "output/file_naming.h"
#include "platform/host_path.h"
#include "sources/scenario_payload.h"
#include "sources/text_writer.h"
#include "tools/exit_status.h"
#include "tools/pack/pack_files.h"
#include "tools/tool_files.h"
#include "tools/tool_output.h"

namespace scenario::tools {

int run_example(const std::string& dir, const ScenarioData& carried, bool force, std::ostream& out,
                std::ostream& err) {
  ScenarioTexts texts;
  texts.scenario_name = carried.scenario_name;
  texts.train_code = carried.train_code;
  // The order here decides which slot of texts.texts each carried table fills.
  const std::span<const std::string_view> tables[kTextCount] = {
      carried.line_description, carried.train_description, carried.notes, carried.slowdown_order,
      carried.timetable_sheet};
  for (std::size_t k = 0; k < kTextCount; ++k) texts.texts[k] = text_file_bytes(tables[k]);
  // When write_texts fails, its status is returned as it is and no hint is printed.
  if (const int status = write_texts(dir, texts, force, out, err)) return status;
  out << "scenario " << texts.scenario_name << ", train " << texts.train_code
      << "; check with: scenario_tool check " << dir << " --scenario " << texts.scenario_name
      << " --train " << texts.train_code << "; pack with: " << pack_command(dir, texts) << "\n";
  return 0;
}

int export_carried(const std::string& dir, const ScenarioData& carried, bool force,
                   std::ostream& out, std::ostream& err) {
  if (!create_directory(dir, err)) return kExitCannotCreate;
  const ScenarioFiles f =
      scenario_files(dir, host_path_separator(), std::string(carried.scenario_name),
                     std::string(carried.train_code));
  const std::pair<const std::string*, std::span<const std::string_view>> texts[] = {
      {&f.line_description, carried.line_description},
      {&f.train_description, carried.train_description},
      {&f.notes, carried.notes},
      {&f.slowdown_order, carried.slowdown_order},
      {&f.timetable_sheet, carried.timetable_sheet},
  };
  std::vector<std::string> paths;
  for (const auto& [path, lines] : texts) paths.push_back(*path);
  // A refused path stops the command before any text is written. A write that fails later can
  // still leave the earlier texts written.
  if (!tool_outputs_writable(paths, force, err)) return kExitCannotCreate;
  for (const auto& [path, lines] : texts) {
    if (!write_tool_output(*path, text_file_bytes(lines), force, err)) return kExitCannotCreate;
  }
  // The "wrote" lines are printed only once all five writes have succeeded.
  for (const std::string& path : paths) out << "wrote " << path << "\n";
  return 0;
}

namespace {

struct FolderOptions {
  std::string dir;
  bool force = false;
};

}  // namespace

Runner add_example_command(CLI::App& app, const ToolContext& context) {
  // Sharing the options with the runner keeps the fields bound to CLI11 alive until the command
  // runs.
  const auto o = std::make_shared<FolderOptions>();
  CLI::App* cmd = app.add_subcommand(
      "example", "Write the carried scenario's five texts into DIR as pack takes them (" +
                     all_text_names() + "), as a starting point");
  cmd->add_option("DIR", o->dir, "Folder for the texts")->required();
  cmd->add_flag("--force", o->force, "Replace texts already in DIR, read-only ones too");
  return [o, context] {
    return run_example(o->dir, context.carried, o->force, context.out, context.err);
  };
}

Runner add_export_carried_command(CLI::App& app, const ToolContext& context) {
  const auto o = std::make_shared<FolderOptions>();
  CLI::App* cmd = app.add_subcommand(
      "export-carried",
      "Write the carried scenario's five texts into DIR under the builder's names");
  // In CLI11, an empty group name hides this subcommand from the help listing, though it can still
  // be run.
  cmd->group("");
  cmd->add_option("DIR", o->dir, "Directory for the texts")->required();
  cmd->add_flag("--force", o->force, "Replace read-only texts too");
  return [o, context] {
    return export_carried(o->dir, context.carried, o->force, context.out, context.err);
  };
}

}  // namespace scenario::tools
