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
#include "tools/text_inputs.h"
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

/// Reads both texts into `texts`, read once and held once: the compile,
/// check's account and the source lines under the message all read them.
/// 0, or the exit status of the first text that cannot be read.
int read_both_texts(const CompileRequest& req, CheckedTexts& texts, std::ostream& err) {
  texts = CheckedTexts{req.line_text_path, {}, req.train_text_path, {}};
  for (const auto& [what, path, text] :
       {std::tuple("line description", &req.line_text_path, &texts.line_text),
        std::tuple("train description", &req.train_text_path, &texts.train_text)}) {
    if (const int status = read_description(what, *path, text, err); status != 0) {
      return status;
    }
  }
  return 0;
}

/// Creates the output folder, and refuses a file name of the output that is
/// one of the inputs: the compile would replace the text it reads. 0 or the
/// exit status.
int prepare_output_folder(const CompileRequest& req, const ScenarioFiles& names,
                          std::ostream& err) {
  if (!create_directory(req.out_dir, err)) return kExitCannotCreate;
  for (const std::string& target : {names.line_plan, names.train_file, names.cell_grid}) {
    for (const std::string& input : {req.line_text_path, req.train_text_path}) {
      if (same_file(target, input)) {
        err << "scenario_tool: the output '" << target << "' is the input '" << input
            << "'; choose another --out\n";
        return kExitUsage;
      }
    }
  }
  return 0;
}

/// The compile, its files left in `mem`; nothing after telling a fault of
/// the compile stage itself.
std::optional<CompileReport> compile(const CheckedTexts& texts, const CompileRequest& req,
                                     MemoryFileSystem& mem, std::ostream& err) {
  try {
    return compile_in_memory(texts.line_text, texts.train_text, req, mem);
  } catch (const FileError& e) {
    err << "scenario_tool: the compile stage failed: " << e.what() << "\n";
    return std::nullopt;
  }
}

/// Removes the files of this run's names that an earlier run left, which
/// would otherwise pass for this run's output, and adds them to `removed`.
/// Refused whole, before any older file is gone: false with the file named.
bool remove_older_outputs(const ScenarioFiles& names, bool write_plan, bool force,
                          std::vector<std::string>& removed, std::ostream& err) {
  std::vector<std::string> targets{names.train_file, names.cell_grid};
  // Without a plan the older plan file stays: --no-plan promises it.
  if (write_plan) targets.push_back(names.line_plan);
  if (!tool_outputs_writable(targets, force, err)) return false;
  for (const std::string& target : targets) {
    if (host_entry(target) == HostEntry::kNone) continue;
    if (remove_host_file(target) != 0) {
      err << "scenario_tool: cannot remove the older '" << target << "': " << std::strerror(errno)
          << "\n";
      return false;
    }
    removed.push_back(target);
  }
  return true;
}

/// Writes the files the compile made, none with `withheld`, and empties
/// `mem`: check's compile after it needs the room. False when one cannot be
/// written.
bool write_outputs(CompileReport& report, MemoryFileSystem& mem, bool withheld, bool force,
                   std::ostream& err) {
  if (withheld) report.files.clear();
  for (const std::string& path : report.files) {
    if (!write_tool_output(path, mem.files().at(path), force, err)) return false;
  }
  mem = MemoryFileSystem();
  return true;
}

/// The older files removed that this run did not write again.
std::vector<std::string> gone_for_good(const std::vector<std::string>& removed,
                                       const std::vector<std::string>& written) {
  std::vector<std::string> gone;
  for (const std::string& path : removed) {
    if (std::find(written.begin(), written.end(), path) == written.end()) gone.push_back(path);
  }
  return gone;
}

/// check says more about the same code at the same row, in text and JSON
/// alike; only a compile that recorded something pays for it. One
/// diagnostic per recorded code, the error code first.
std::vector<Diagnostic> explain_recorded_codes(const CompileReport& report,
                                               const CompileRequest& req,
                                               const CheckedTexts& texts) {
  std::vector<int32_t> recorded;
  for (const int32_t code : {report.error_code, report.fatal}) {
    if (code != 0) recorded.push_back(code);
  }
  std::vector<Diagnostic> told;
  if (recorded.empty()) return told;
  const std::vector<Diagnostic> checked = check_codes(
      texts.line_text, texts.train_text,
      {req.line_text_path, req.train_text_path, req.scenario_name, req.train_code}, recorded);
  for (const int32_t code : recorded) told.push_back(explained_report(report, code, checked));
  return told;
}

/// The closing line: that nothing was recorded, or why no file was
/// written; empty when files were written beside a recorded code.
std::string outcome_text(const CompileReport& report, bool withheld) {
  if (report.error_code == 0 && report.fatal == 0 && !report.files.empty()) {
    return "no code recorded";
  }
  if (!report.files.empty()) return "";
  return withheld            ? "no file written: --strict and a code recorded"
         : report.fatal != 0 ? "no file written: the builder stops at a reserved slot"
                             : "no file written: the line description gave no cell grid";
}

/// What one run did, for its report.
struct CompileOutcome {
  CompileReport report;
  /// Older files of this run's names, removed and not written again.
  std::vector<std::string> stale_removed;
  /// check's account of each recorded code.
  std::vector<Diagnostic> told;
  std::string outcome;
};

void print_json_report(const CompileOutcome& o, std::ostream& out) {
  const CompileReport& report = o.report;
  const char* which = description_name(report.origin.file);
  // Some codes name their description but no item in it (line 0); check
  // may still name the row to blame.
  SourceOrigin at = report.origin;
  if (at.line == 0 && report.error_code != 0 && !o.told.empty() && o.told.front().at.line > 0 &&
      o.told.front().at.file == at.file) {
    at = o.told.front().at;
  }
  const bool located = which != nullptr && at.line > 0;
  std::string message;
  for (const Diagnostic& d : o.told) message += (message.empty() ? "" : "; ") + d.message;
  if (!o.outcome.empty()) message += (message.empty() ? "" : "; ") + o.outcome;
  Json j{{"error_code", report.error_code},
         {"error_position_m", report.error_position_m},
         {"fatal", report.fatal != 0 ? Json(report.fatal) : Json(nullptr)},
         {"files", report.files},
         {"removed", o.stale_removed},
         {"file", which != nullptr ? Json(which) : Json(nullptr)},
         {"line", located ? Json(at.line) : Json(nullptr)},
         {"column", located ? Json(at.column) : Json(nullptr)},
         {"item", located ? Json(shown_item(at.item)) : Json(nullptr)},
         {"message", message}};
  out << j.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
}

void print_text_report(const CompileOutcome& o, const CheckedTexts& texts, std::ostream& out) {
  for (const std::string& path : o.report.files) out << "wrote " << path << "\n";
  for (const std::string& path : o.stale_removed) {
    out << "removed " << path << " (from an earlier run; this run does not write it)\n";
  }
  for (const Diagnostic& d : o.told) print_diagnostic(d, texts, out);
  if (!o.outcome.empty()) out << o.outcome << "\n";
}

int exit_status(const CompileReport& report) {
  if (report.fatal != 0) return kExitFatal;
  return report.error_code != 0 ? kExitProblem : kExitClean;
}

}  // namespace

int run_compile(const CompileCommand& cmd, std::ostream& out, std::ostream& err) {
  CompileRequest req = cmd.compile;
  if (!names_for("compile", req.line_text_path, req.train_text_path, &req.scenario_name,
                 &req.train_code, err)) {
    return kExitUsage;
  }
  req.out_dir = without_trailing_separators(req.out_dir);
  req.separator = host_path_separator();

  CheckedTexts texts;
  if (const int status = read_both_texts(req, texts, err); status != 0) return status;
  const ScenarioFiles names =
      scenario_files(req.out_dir, req.separator, req.scenario_name, req.train_code);
  if (const int status = prepare_output_folder(req, names, err); status != 0) return status;

  MemoryFileSystem mem;
  std::optional<CompileReport> compiled = compile(texts, req, mem, err);
  if (!compiled) return kExitSoftware;
  CompileOutcome o{std::move(*compiled), {}, {}, {}};
  CompileReport& report = o.report;

  std::vector<std::string> removed;
  if (!remove_older_outputs(names, req.write_plan, cmd.force, removed, err)) {
    return kExitCannotCreate;
  }
  const bool withheld = cmd.strict && (report.error_code != 0 || report.fatal != 0);
  if (!write_outputs(report, mem, withheld, cmd.force, err)) return kExitCannotCreate;
  o.stale_removed = gone_for_good(removed, report.files);
  o.told = explain_recorded_codes(report, req, texts);
  o.outcome = outcome_text(report, withheld);

  if (cmd.json) {
    print_json_report(o, out);
  } else {
    print_text_report(o, texts, out);
  }
  return exit_status(report);
}

Runner add_compile_command(CLI::App& app, const ToolContext& context) {
  struct Options {
    CompileCommand command;
    TextArguments texts;
    bool no_plan = false;
  };
  const auto o = std::make_shared<Options>();
  CompileRequest& c = o->command.compile;
  CLI::App* cmd =
      app.add_subcommand("compile", "Compile a line and a train description into binary files");
  add_texts_option(cmd, o->texts);
  CLI::Option* scenario =
      cmd->add_option("--scenario", c.scenario_name,
                      "Scenario name (default: the folder's name, or the builder's file names')");
  CLI::Option* train = cmd->add_option("--train", c.train_code,
                                       "Train code (default: " + std::string(kDefaultTrainCode) +
                                           " for a folder, or the builder's file names')");
  cmd->add_option("--out", c.out_dir, "Directory for the binary files")->required();
  cmd->add_flag("--no-plan", o->no_plan,
                "Build no line plan; an older line plan file stays as it is");
  cmd->add_flag("--json", o->command.json, "Print the report as one JSON object");
  cmd->add_flag("--strict", o->command.strict, "Write no file when any code is recorded");
  cmd->add_flag("--force", o->command.force, "Replace read-only output files too");
  return [o, context, scenario, train] {
    // An option given empty is refused as empty, not taken as left out.
    for (const auto& [option, name] : {std::pair(scenario, &o->command.compile.scenario_name),
                                       std::pair(train, &o->command.compile.train_code)}) {
      if (option->count() > 0 && !usable_name(option->get_name(), *name, context.err)) {
        return kExitUsage;
      }
    }
    TextInputs in;
    if (const int status = text_inputs(o->texts, &in, context.err); status != 0) return status;
    o->command.compile.line_text_path = in.line_text_path;
    o->command.compile.train_text_path = in.train_text_path;
    o->command.compile.write_plan = !o->no_plan;
    return run_compile(o->command, context.out, context.err);
  };
}

}  // namespace scenario::tools
