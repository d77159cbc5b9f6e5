#include "tools/compile/compile_command.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <tuple>

#include "authoring/check/builders_record.h"
#include "authoring/check/check.h"
#include "authoring/text/shown_text.h"
#include "output/file_naming.h"
#include "platform/host_path.h"
#include "tools/diagnostic_output.h"
#include "tools/exit_status.h"
#include "tools/scenario_names.h"
#include "tools/tool_files.h"
#include "tools/tool_output.h"

namespace scenario::tools {

using authoring::check_codes;
using authoring::compile_in_memory;
using authoring::CompileReport;
using authoring::CompileRequest;
using authoring::description_name;
using authoring::explained_report;
using authoring::shown_item;
namespace {

using Json = nlohmann::ordered_json;

bool same_file(const std::string& a, const std::string& b) { return same_host_file(a, b); }

}  // namespace

int run_compile(const CompileCommand& cmd, std::ostream& out, std::ostream& err) {
  // The names start every file name and seal the files: held to the rule
  // pack and the builder apply, so that what compile writes can be packed
  // too, and no name puts a file outside the output directory.
  if (!usable_name("--scenario", cmd.compile.scenario_name, err) ||
      !usable_name("--train", cmd.compile.train_code, err)) {
    return kExitUsage;
  }
  CompileRequest req = cmd.compile;
  req.out_dir = without_trailing_separators(req.out_dir);
  req.separator = host_path_separator();

  // Read once and held once: the compile, check's account and the source
  // lines under the message all read these.
  CheckedTexts texts{req.line_text_path, {}, req.train_text_path, {}};
  for (const auto& [what, path, text] :
       {std::tuple("line description", &req.line_text_path, &texts.line_text),
        std::tuple("train description", &req.train_text_path, &texts.train_text)}) {
    if (const int status = read_description(what, *path, text, err); status != 0) {
      return status;
    }
  }
  const std::string& line_text = texts.line_text;
  const std::string& train_text = texts.train_text;

  if (!create_directory(req.out_dir, err)) return kExitCannotCreate;
  const ScenarioFiles names =
      scenario_files(req.out_dir, req.separator, req.scenario_name, req.train_code);
  for (const std::string& target : {names.line_plan, names.train_file, names.cell_grid}) {
    for (const std::string& input : {req.line_text_path, req.train_text_path}) {
      if (same_file(target, input)) {
        err << "scenario_tool: the output '" << target << "' is the input '" << input
            << "'; choose another --out\n";
        return kExitUsage;
      }
    }
  }

  MemoryFileSystem mem;
  CompileReport report;
  try {
    report = compile_in_memory(line_text, train_text, req, mem);
  } catch (const FileError& e) {
    err << "scenario_tool: the compile stage failed: " << e.what() << "\n";
    return kExitSoftware;
  }

  // Files of these names from an earlier run would otherwise pass for this
  // run's output.
  std::vector<std::string> removed;
  std::vector<std::string> targets{names.train_file, names.cell_grid};
  // Without a plan the older plan file stays: --no-plan promises it.
  if (req.write_plan) targets.push_back(names.line_plan);
  // Refused whole, before any older file is gone.
  if (!tool_outputs_writable(targets, cmd.force, err)) return kExitCannotCreate;
  for (const std::string& target : targets) {
    if (host_entry(target) == HostEntry::kNone) continue;
    if (remove_host_file(target) != 0) {
      err << "scenario_tool: cannot remove the older '" << target << "': " << std::strerror(errno)
          << "\n";
      return kExitCannotCreate;
    }
    removed.push_back(target);
  }
  const bool withheld = cmd.strict && (report.error_code != 0 || report.fatal != 0);
  if (withheld) report.files.clear();

  for (const std::string& path : report.files) {
    if (!write_tool_output(path, mem.files().at(path), cmd.force, err)) return kExitCannotCreate;
  }
  mem = MemoryFileSystem();  // written: check's compile below needs the room
  std::vector<std::string> stale_removed;
  for (const std::string& path : removed) {
    if (std::find(report.files.begin(), report.files.end(), path) == report.files.end()) {
      stale_removed.push_back(path);
    }
  }

  // check says more about the same code at the same row, in text and JSON
  // alike; only a compile that recorded something pays for it.
  std::vector<Diagnostic> told;
  if (report.error_code != 0 || report.fatal != 0) {
    std::vector<int32_t> recorded;
    for (const int32_t code : {report.error_code, report.fatal}) {
      if (code != 0) recorded.push_back(code);
    }
    const std::vector<Diagnostic> checked = check_codes(
        line_text, train_text,
        {req.line_text_path, req.train_text_path, req.scenario_name, req.train_code}, recorded);
    for (const int32_t code : {report.error_code, report.fatal}) {
      if (code != 0) told.push_back(explained_report(report, code, checked));
    }
  }
  std::string outcome;
  if (report.error_code == 0 && report.fatal == 0 && !report.files.empty()) {
    outcome = "no code recorded";
  } else if (report.files.empty()) {
    outcome = withheld            ? "no file written: --strict and a code recorded"
              : report.fatal != 0 ? "no file written: the builder stops at a reserved slot"
                                  : "no file written: the line description gave no cell grid";
  }

  if (cmd.json) {
    const char* which = description_name(report.origin.file);
    // Some codes name their description but no item in it (line 0); check
    // may still name the row to blame.
    SourceOrigin at = report.origin;
    if (at.line == 0 && report.error_code != 0 && !told.empty() && told.front().at.line > 0 &&
        told.front().at.file == at.file) {
      at = told.front().at;
    }
    const bool located = which != nullptr && at.line > 0;
    std::string message;
    for (const Diagnostic& d : told) message += (message.empty() ? "" : "; ") + d.message;
    if (!outcome.empty()) message += (message.empty() ? "" : "; ") + outcome;
    Json j{{"error_code", report.error_code},
           {"error_position_m", report.error_position_m},
           {"fatal", report.fatal != 0 ? Json(report.fatal) : Json(nullptr)},
           {"files", report.files},
           {"removed", stale_removed},
           {"file", which != nullptr ? Json(which) : Json(nullptr)},
           {"line", located ? Json(at.line) : Json(nullptr)},
           {"column", located ? Json(at.column) : Json(nullptr)},
           {"item", located ? Json(shown_item(at.item)) : Json(nullptr)},
           {"message", message}};
    out << j.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
  } else {
    for (const std::string& path : report.files) out << "wrote " << path << "\n";
    for (const std::string& path : stale_removed) {
      out << "removed " << path << " (from an earlier run; this run does not write it)\n";
    }
    for (const Diagnostic& d : told) print_diagnostic(d, texts, out);
    if (!outcome.empty()) out << outcome << "\n";
  }
  if (report.fatal != 0) return kExitFatal;
  return report.error_code != 0 ? kExitProblem : kExitClean;
}

Runner add_compile_command(CLI::App& app, const ToolContext& context) {
  struct Options {
    CompileCommand command;
    bool no_plan = false;
  };
  const auto o = std::make_shared<Options>();
  CompileRequest& c = o->command.compile;
  CLI::App* cmd =
      app.add_subcommand("compile", "Compile a line and a train description into binary files");
  cmd->add_option("LINE_TEXT", c.line_text_path, "Line description text")->required();
  cmd->add_option("TRAIN_TEXT", c.train_text_path, "Train description text")->required();
  cmd->add_option("--scenario", c.scenario_name, "Scenario name")->required();
  cmd->add_option("--train", c.train_code, "Train code")->required();
  cmd->add_option("--out", c.out_dir, "Directory for the binary files")->required();
  cmd->add_flag("--no-plan", o->no_plan,
                "Build no line plan; an older line plan file stays as it is");
  cmd->add_flag("--json", o->command.json, "Print the report as one JSON object");
  cmd->add_flag("--strict", o->command.strict, "Write no file when any code is recorded");
  cmd->add_flag("--force", o->command.force, "Replace read-only output files too");
  return [o, context] {
    o->command.compile.write_plan = !o->no_plan;
    return run_compile(o->command, context.out, context.err);
  };
}

}  // namespace scenario::tools
