/*
 * Wires the check subcommand and runs it. add_check_command fills a shared Options from the
 * command line, and its runner turns the positional paths (a folder or two texts) into a
 * CheckRequest, adding the folder's timetable sheet and slow-down order paths. run_check then
 * reads the line and train descriptions, then whichever documents are named, checks everything in
 * one call to check_texts and prints the diagnostics in the chosen format. Each read stops at its
 * first nonzero status, which is returned unchanged.
 */
#include "tools/check/check_command.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <memory>

#include "authoring/check/check.h"
#include "authoring/scenario/scenario_folder.h"
#include "platform/file_system.h"
#include "tools/diagnostic_output.h"
#include "tools/exit_status.h"
#include "tools/running_options.h"
#include "tools/text_inputs.h"
#include "tools/tool_files.h"

namespace scenario::tools {

using authoring::check_texts;
using authoring::CheckRequest;

namespace {

/// The documents whose paths `req` names, where they are there, into `req`
/// and `texts`. Returns 0, or 65 or 66 after a line on `err`.
int read_documents(CheckRequest& req, CheckedTexts& texts, std::ostream& err) {
  // Each pair ties a path to the optional text it fills, so one loop reads both documents.
  const std::pair<const std::string*, std::optional<std::string>*> documents[] = {
      {&req.timetable_sheet_path, &req.timetable_sheet},
      {&req.slowdown_order_path, &req.slowdown_order}};
  for (const auto& [path, text] : documents) {
    // A document the folder lacks is not compared.
    if (path->empty()) continue;
    // The label for messages is chosen by which request field the pointer targets.
    const char* what = text == &req.timetable_sheet ? "timetable sheet" : "slow-down order";
    if (const int status = read_if_present(what, *path, text, err); status != 0) return status;
  }
  texts.sheet_path = req.timetable_sheet_path;
  // A document that was not read becomes an empty text here, so the printers always have a text to
  // index.
  texts.sheet_text = req.timetable_sheet.value_or("");
  texts.order_path = req.slowdown_order_path;
  texts.order_text = req.slowdown_order.value_or("");
  return 0;
}

}  // namespace

int run_check(const CheckRequest& req, CheckFormat format, bool werror, std::ostream& out,
              std::ostream& err) {
  CheckedTexts texts{req.line_text_path, {}, req.train_text_path, {}};
  if (const int status =
          read_description("line description", req.line_text_path, &texts.line_text, err);
      status != 0) {
    return status;
  }
  if (const int status =
          read_description("train description", req.train_text_path, &texts.train_text, err);
      status != 0) {
    return status;
  }
  // req is const, so the documents are read into a copy, and that copy is what check_texts sees.
  CheckRequest with_documents = req;
  if (const int status = read_documents(with_documents, texts, err); status != 0) return status;
  std::vector<Diagnostic> ds;
  try {
    ds = check_texts(texts.line_text, texts.train_text, with_documents);
  } catch (const FileError& e) {
    // A FileError from the compile stage is the tool's own fault rather than a problem of the
    // texts, so it ends with the software status.
    err << "scenario_tool: the compile stage failed: " << e.what() << "\n";
    return kExitSoftware;
  }
  switch (format) {
    case CheckFormat::kText:
      print_text(ds, texts, out);
      break;
    case CheckFormat::kJson:
      print_json(ds, texts, out);
      break;
    case CheckFormat::kSarif:
      print_sarif(ds, texts, out);
      break;
  }
  // With werror, any diagnostic at all fails the run; without it, only an error does. An empty
  // list is clean either way.
  const bool failed = std::any_of(ds.begin(), ds.end(), [&](const Diagnostic& d) {
    return d.severity == Severity::kError || werror;
  });
  return failed ? kExitProblem : kExitClean;
}

Runner add_check_command(CLI::App& app, const ToolContext& context) {
  struct Options {
    CheckRequest check;
    TextArguments texts;
    std::string format = "text";
    bool werror = false;
  };
  // Shared, because CLI11 writes parsed values into these fields and the runner returned below
  // reads them after this function has returned.
  const auto o = std::make_shared<Options>();
  CLI::App* cmd = app.add_subcommand(
      "check", "Report every problem of a line and a train description, errors and warnings");
  add_texts_option(cmd, o->texts);
  cmd->add_option("--format", o->format, "text, json or sarif")
      ->check(CLI::IsMember({"text", "json", "sarif"}))
      ->capture_default_str();
  cmd->add_flag("--werror", o->werror, "Fail (status 1) on warnings too");
  cmd->add_option("--scenario", o->check.scenario_name,
                  "Scenario name, checked as pack checks it (seals the files)");
  cmd->add_option("--train", o->check.train_code,
                  "Train code, checked as pack checks it (seals the files)");
  add_running_options(cmd, o->check.rates);
  return [o, context] {
    // check takes no names from the paths: it checks names only when given,
    // so that the folder and the two paths print the same.
    TextInputs in;
    if (const int status = text_inputs(o->texts, &in, context.err); status != 0) return status;
    o->check.line_text_path = in.line_text_path;
    o->check.train_text_path = in.train_text_path;
    // Only a folder supplies the two documents; given two text paths, the document paths stay as
    // the request holds them.
    if (!in.folder.empty()) {
      o->check.timetable_sheet_path = joined(in.folder, authoring::kPackTextNames[4]);
      o->check.slowdown_order_path = joined(in.folder, authoring::kPackTextNames[3]);
    }
    // IsMember already limits the string to the three formats, so the fallback is reached only for
    // "text" itself.
    const CheckFormat format = o->format == "json"    ? CheckFormat::kJson
                               : o->format == "sarif" ? CheckFormat::kSarif
                                                      : CheckFormat::kText;
    return run_check(o->check, format, o->werror, context.out, context.err);
  };
}

}  // namespace scenario::tools
