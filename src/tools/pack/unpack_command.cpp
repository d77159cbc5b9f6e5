/*
 * Turns a packed builder back into a scenario folder. The builder is read whole and its payload
 * located; a file without a payload is told apart as either some other file or an unpacked
 * builder, and a damaged payload is refused with the reader's reason. Only a valid payload reaches
 * write_texts, and the pack command that would rebuild it is printed after all five texts are
 * written. The subcommand's options live in shared storage that CLI11 fills during the parse and
 * the returned runner reads afterwards.
 */
#include "tools/pack/unpack_command.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <optional>

#include "sources/builder_mark.h"
#include "sources/scenario_payload.h"
#include "tools/exit_status.h"
#include "tools/pack/pack_files.h"

namespace scenario::tools {

int run_unpack(const std::string& builder_path, const std::string& dir, bool force,
               std::ostream& out, std::ostream& err) {
  // A missing path, a non-ordinary file and a failed read all end here as 66.
  std::optional<std::string> builder = read_whole(builder_path);
  if (!builder) {
    err << "scenario_tool: cannot read '" << builder_path << "'\n";
    return kExitNoInput;
  }
  const BuilderFile file = read_builder_file(*builder);
  const PayloadRead& read = file.payload;
  // No payload: the builder's mark decides which message is printed, and both cases exit 65.
  if (read.status == PayloadStatus::kNone) {
    if (!is_builder(*builder, file)) {
      err << "scenario_tool: '" << builder_path << "' is not a scenario builder\n";
    } else {
      err << "scenario_tool: '" << builder_path
          << "' carries no packed scenario: it builds the scenario compiled into it. "
             "`scenario_tool example DIR` writes the carried LORVENA texts.\n";
    }
    return kExitBadData;
  }
  // Any status besides none and valid is a damaged payload, reported with the reason the reader
  // gives.
  if (read.status != PayloadStatus::kValid) {
    err << "scenario_tool: '" << builder_path << "': Scenario data damaged: " << read.reason
        << "\n";
    return kExitBadData;
  }
  // A nonzero status from write_texts, 73, is passed through, and the summary line is then never
  // printed.
  if (const int status = write_texts(dir, read.texts, force, out, err)) return status;
  out << "scenario " << read.texts.scenario_name << ", train " << read.texts.train_code
      << "; pack again with: " << pack_command(dir, read.texts) << "\n";
  return 0;
}

Runner add_unpack_command(CLI::App& app, const ToolContext& context) {
  struct Options {
    std::string builder;
    std::string dir;
    bool force = false;
  };
  // Shared so the options outlive this call: the parse writes into them, and the runner, which
  // holds a copy of the pointer, reads them.
  const auto o = std::make_shared<Options>();
  CLI::App* cmd =
      app.add_subcommand("unpack", "Write the five texts a packed builder carries into DIR (" +
                                       all_text_names() + ")");
  cmd->add_option("BUILDER", o->builder, "Packed builder")->required();
  cmd->add_option("DIR", o->dir, "Folder for the texts")->required();
  cmd->add_flag("--force", o->force, "Replace texts already in DIR, read-only ones too");
  return
      [o, context] { return run_unpack(o->builder, o->dir, o->force, context.out, context.err); };
}

}  // namespace scenario::tools
