/*
 * Implements the "objects" subcommand, which git uses as a textconv. It picks a line or train role
 * from --as, or failing that from the file's name, and reads the description. It then writes the
 * canonical object lines in one go. The subcommand's runner first switches stdio to binary, then
 * calls run_objects.
 */
#include "tools/objects/objects_command.h"

#include <CLI/CLI.hpp>
#include <memory>

#include "authoring/diff/canonical_objects.h"
#include "authoring/text/shown_text.h"
#include "authoring/text/text_encoding.h"
#include "platform/console.h"
#include "tools/exit_status.h"
#include "tools/scenario_sides.h"
#include "tools/tool_files.h"

namespace scenario::tools {

int run_objects(const ObjectsRequest& req, std::ostream& out, std::ostream& err) {
  // An --as word that names no role yields kUnknown, which the next check refuses. This matters
  // when run_objects is called without the command line's own check.
  const SideRole role = req.as.empty() ? role_from_name(req.path)
                                       : role_from_word(req.as).value_or(SideRole::kUnknown);
  if (role != SideRole::kLine && role != SideRole::kTrain) {
    err << "scenario_tool: objects reads a line or a train description, and '"
        << authoring::escape_controls(authoring::shown_message(req.path))
        << "' is named as neither: give --as line or --as train\n";
    return kExitUsage;
  }
  std::string text;
  // A nonzero status from read_description already has its message written to err and is passed on
  // unchanged.
  if (const int status = read_description(std::string(role_title(role)), req.path, &text, err))
    return status;
  const SourceOrigin::File file = role == SideRole::kLine ? SourceOrigin::File::kLineDescription
                                                          : SourceOrigin::File::kTrainDescription;
  // One write: git reads the whole output of a textconv anyway.
  std::string lines;
  for (const std::string& line : authoring::canonical_lines(file, text)) {
    lines += line;
    lines += '\n';
  }
  out << lines;
  return kExitClean;
}

Runner add_objects_command(CLI::App& app, const ToolContext& context) {
  const auto req = std::make_shared<ObjectsRequest>();
  CLI::App* cmd = app.add_subcommand(
      "objects",
      "Print a line or train description one object a line, values by name (git's textconv)");
  cmd->add_option("FILE", req->path, "Line or train description")->required();
  cmd->add_option("--as", req->as,
                  "What FILE is, when its name does not tell (git's temporary copies)")
      ->check(CLI::IsMember({"line", "train"}));
  // The lambda shares ownership of req, so the values CLI11 parses into it are still alive when
  // the runner is called.
  return [req, context] {
    // git compares the bytes: a text-mode stream on Windows would end every
    // line with CR LF.
    use_binary_stdio();
    return run_objects(*req, context.out, context.err);
  };
}

}  // namespace scenario::tools
