/*
 * Generates a route of a given length and writes its line and train descriptions into a folder, as
 * the `synthesize` subcommand. add_synthesize_command stores the options in a shared Options block
 * and returns a runner that passes them to write_synthetic once the command line has been parsed.
 * write_synthetic asks the generator first, so a refused length creates no folder. It then creates
 * the folder, checks both targets, and writes line.txt before train.txt.
 */
#include "tools/synthesize/synthesize_command.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <stdexcept>

#include "authoring/scenario/synthetic_route.h"
#include "platform/host_path.h"
#include "tools/exit_status.h"
#include "tools/tool_files.h"
#include "tools/tool_output.h"

namespace scenario::tools {

using authoring::synthetic_route;
using authoring::SyntheticRoute;

int write_synthetic(int32_t length_m, const std::string& dir, bool force, std::ostream& out,
                    std::ostream& err) {
  SyntheticRoute route;
  // The generator refuses a length by throwing std::invalid_argument, which becomes the usage
  // status. The route is declared outside the try so that it lives on after the try.
  try {
    route = synthetic_route(length_m);
  } catch (const std::invalid_argument& e) {
    err << "scenario_tool: " << e.what() << "\n";
    return kExitUsage;
  }
  if (!create_directory(dir, err)) return kExitCannotCreate;
  const std::string line_path = dir + host_path_separator() + "line.txt";
  const std::string train_path = dir + host_path_separator() + "train.txt";
  // Both targets are checked before any byte is written, so a train.txt refused here leaves an
  // existing line.txt untouched. The chain stops at the first failure.
  if (!tool_outputs_writable({line_path, train_path}, force, err) ||
      !write_tool_output(line_path, route.line_description, force, err) ||
      !write_tool_output(train_path, route.train_description, force, err)) {
    return kExitCannotCreate;
  }
  out << "wrote " << line_path << "\nwrote " << train_path << "\n";
  return 0;
}

Runner add_synthesize_command(CLI::App& app, const ToolContext& context) {
  struct Options {
    int32_t length_m = authoring::kSyntheticMaxLengthM;
    std::string dir;
    bool force = false;
  };
  // The Options block is shared so that the runner returned below sees the values CLI11 stores
  // into these fields when it parses, after this function has returned.
  const auto o = std::make_shared<Options>();
  CLI::App* cmd = app.add_subcommand(
      "synthesize", "Write a generated route's line.txt and train.txt into DIR, for load tests");
  cmd->add_option("DIR", o->dir, "Directory for the two texts")->required();
  cmd->add_option("--length", o->length_m, "Route length in metres, whole kilometres")
      ->capture_default_str();
  cmd->add_flag("--force", o->force, "Replace read-only texts too");
  return [o, context] {
    return write_synthetic(o->length_m, o->dir, o->force, context.out, context.err);
  };
}

}  // namespace scenario::tools
