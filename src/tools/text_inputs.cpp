/*
 * Turns a command's positional arguments into the paths of its line and train descriptions, and
 * settles the scenario name and train code for them. text_inputs takes two paths as given, or
 * expands one folder into its pack-named texts through text_path and joined. names_for then fills
 * whichever of --scenario and --train is empty from implied_names. It checks given names with
 * usable_name and implied ones with name_problem. Each failure writes one line on `err` and
 * returns the usage status or false.
 */
#include "tools/text_inputs.h"

#include "authoring/scenario/scenario_folder.h"
#include "authoring/text/shown_text.h"
#include "authoring/text/text_encoding.h"
#include "platform/host_path.h"
#include "sources/scenario_validity.h"
#include "tools/exit_status.h"
#include "tools/scenario_names.h"
#include "tools/tool_files.h"

namespace scenario::tools {

using authoring::kPackTextNames;

std::string joined(const std::string& dir, std::string_view name) {
  std::string path = dir;
  // '/' always counts as a separator, besides the host's own. "a/" and "line.txt" give
  // "a/line.txt", and an empty dir gives the bare name.
  if (!path.empty() && path.back() != '/' && path.back() != host_path_separator()) {
    path += host_path_separator();
  }
  return path += name;
}

std::string text_path(const std::string& dir, std::size_t k) {
  return joined(dir, kPackTextNames[k]);
}

std::string all_text_names() {
  std::string names;
  for (const std::string_view n : kPackTextNames) {
    if (!names.empty()) names += ", ";
    names += n;
  }
  return names;
}

int text_inputs(const TextArguments& args, TextInputs* in, std::ostream& err) {
  // Two paths are not checked here; a missing or unusable text is told when it is read.
  if (args.two) {
    *in = TextInputs{args.first, args.second, {}};
    return 0;
  }
  const std::string& dir = args.first;
  if (dir.empty() || host_entry(dir) != HostEntry::kDirectory) {
    err << "scenario_tool: '" << authoring::escape_controls(authoring::shown_message(dir))
        << "' is no folder; give a scenario folder (line.txt, train.txt) or the line and the "
           "train description\n";
    return kExitUsage;
  }
  // Named as pack names them, so that `check DIR` and `check DIR/line.txt
  // DIR/train.txt` print the same paths.
  const std::string folder = without_trailing_separators(dir);
  *in = TextInputs{text_path(folder, 0), text_path(folder, 1), folder};
  return 0;
}

std::optional<ImpliedNames> implied_names(const std::string& line_text_path,
                                          const std::string& train_text_path) {
  return authoring::implied_names(line_text_path, train_text_path, host_path_separator());
}

bool names_for(std::string_view command, const std::string& line_text_path,
               const std::string& train_text_path, std::string* scenario_name,
               std::string* train_code, std::ostream& err) {
  // Given names are checked first, so a bad option is told even when the other name still has to
  // be implied.
  if (!scenario_name->empty() && !usable_name("--scenario", *scenario_name, err)) return false;
  if (!train_code->empty() && !usable_name("--train", *train_code, err)) return false;
  // With both names given, nothing is implied and the paths are not looked at.
  if (!scenario_name->empty() && !train_code->empty()) return true;
  const std::optional<ImpliedNames> implied = implied_names(line_text_path, train_text_path);
  // No implied names means neither empty option can be filled, whichever one is missing.
  if (!implied) {
    err << "scenario_tool: " << command
        << " needs --scenario and --train (a scenario folder or the builder's file names give "
           "them)\n";
    return false;
  }
  if (scenario_name->empty()) {
    // "." and ".." are spelt the same whichever folder they stand for.
    if (implied->from_folder && (implied->scenario_name == "." || implied->scenario_name == "..")) {
      err << "scenario_tool: the folder \"" << implied->scenario_name
          << "\" gives no scenario name; give --scenario NAME\n";
      return false;
    }
    // name_problem is used rather than usable_name so that the message can say where the name came
    // from and which option replaces it.
    if (const std::optional<std::string> problem = name_problem(implied->scenario_name)) {
      err << "scenario_tool: the " << (implied->from_folder ? "folder's" : "line text's")
          << " name \""
          << authoring::escape_controls(authoring::shown_message(implied->scenario_name))
          << "\" is no scenario name: " << *problem << "; give --scenario NAME\n";
      return false;
    }
    *scenario_name = implied->scenario_name;
  }
  if (train_code->empty()) {
    if (const std::optional<std::string> problem = name_problem(implied->train_code)) {
      err << "scenario_tool: the train text's name gives the train code \""
          << authoring::escape_controls(authoring::shown_message(implied->train_code))
          << "\", which is no train code: " << *problem << "; give --train CODE\n";
      return false;
    }
    *train_code = implied->train_code;
  }
  return true;
}

}  // namespace scenario::tools
