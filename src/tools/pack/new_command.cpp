#include "tools/pack/new_command.h"

#include <CLI/CLI.hpp>
#include <memory>

#include "authoring/check/lint.h"
#include "authoring/documents/documents.h"
#include "authoring/scenario/starter_scenario.h"
#include "sources/scenario_validity.h"
#include "sources/text_writer.h"
#include "tools/exit_status.h"
#include "tools/pack/pack_files.h"
#include "tools/text_inputs.h"

namespace scenario::tools {

namespace {

using authoring::starter_scenario;
using authoring::StarterScenario;

// The starter's documents, made from its own train text as `documents`
// makes them, so that they never say what the train text does not; the
// values a train text does not hold are the starter's own. Its notes are
// not printed: they would tell the author of choices the starter made, not
// they. False only when the starter's own text cannot give them.
bool make_starter_documents(const StarterScenario& starter, ScenarioTexts& texts,
                            std::ostream& err) {
  authoring::DocumentOptions options;
  options.train_number = std::string(starter.train_number);
  options.category = std::string(starter.category);
  options.blocked_mass = std::string(starter.blocked_mass);
  options.speed_class = std::string(starter.speed_class);
  const authoring::LintResult train = authoring::lint_text(SourceOrigin::File::kTrainDescription,
                                                           texts.text(TextKind::kTrainDescription));
  const authoring::DocumentSet docs =
      authoring::make_documents(train, options, std::nullopt, std::nullopt);
  if (!docs.refused.empty()) {
    err << "scenario_tool: the starter's documents cannot be made (train.txt:" << docs.refused_line
        << ": " << docs.refused << ")\n";
    return false;
  }
  texts.text(TextKind::kTimetableSheet) = authoring::document_text(docs.timetable_sheet);
  texts.text(TextKind::kSlowdownOrder) = authoring::document_text(docs.slowdown_order);
  return true;
}

// The name the next steps give pack: the folder's own when the builder
// takes it, as pack's layout suggests, else a name it takes.
std::string scenario_name_for(const std::string& dir) {
  const std::optional<ImpliedNames> implied = implied_names(text_path(dir, 0), text_path(dir, 1));
  if (implied && implied->from_folder && !name_problem(implied->scenario_name)) {
    return implied->scenario_name;
  }
  return "NUOVO";
}

}  // namespace

int run_new(const std::string& dir, bool force, std::ostream& out, std::ostream& err) {
  const StarterScenario& starter = starter_scenario();
  ScenarioTexts texts;
  texts.scenario_name = scenario_name_for(dir);
  texts.train_code = std::string(kDefaultTrainCode);
  texts.text(TextKind::kLineDescription) = text_file_bytes(starter.line_description);
  texts.text(TextKind::kTrainDescription) = text_file_bytes(starter.train_description);
  texts.text(TextKind::kNotes) = text_file_bytes(starter.notes);
  if (!make_starter_documents(starter, texts, err)) return kExitSoftware;
  if (const int status = write_texts(dir, texts, force, out, err)) return status;
  out << "next: scenario_tool check " << dir << "; scenario_tool times " << dir
      << "; scenario_tool preview " << dir << " -o " << dir
      << ".html; after editing train.txt: scenario_tool documents " << dir
      << " --force; pack with: " << pack_command(dir, texts) << "\n";
  return 0;
}

Runner add_new_command(CLI::App& app, const ToolContext& context) {
  struct Options {
    std::string dir;
    bool force = false;
  };
  const auto o = std::make_shared<Options>();
  CLI::App* cmd = app.add_subcommand(
      "new", "Write a small scenario of its own into DIR (" + all_text_names() +
                 "), its documents made from its train text, to start a new one from");
  cmd->add_option("DIR", o->dir, "Folder for the texts")->required();
  cmd->add_flag("--force", o->force, "Replace texts already in DIR, read-only ones too");
  return [o, context] { return run_new(o->dir, o->force, context.out, context.err); };
}

}  // namespace scenario::tools
