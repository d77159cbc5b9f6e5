#include "tools/preview/preview_command.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <memory>
#include <optional>

#include "authoring/scenario/scenario_folder.h"
#include "platform/file_system.h"
#include "tools/exit_status.h"
#include "tools/preview/preview_data.h"
#include "tools/preview/preview_page.h"
#include "tools/preview/preview_server.h"
#include "tools/running_options.h"
#include "tools/scenario_names.h"
#include "tools/scenario_sides.h"
#include "tools/text_inputs.h"
#include "tools/tool_files.h"
#include "tools/tool_output.h"

namespace scenario::tools {

namespace {

// A name from a text's file name: the stem, without separators.
// Taken apart as UTF-8 text: the host's path type would read the name in
// the ANSI code page on Windows.
std::string name_from(const std::string& path, const char* fallback) {
  const size_t slash = path.find_last_of("/\\");
  std::string stem = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = stem.rfind('.');
  if (dot != std::string::npos && dot != 0) stem.erase(dot);
  stem.erase(std::remove(stem.begin(), stem.end(), '\0'), stem.end());
  return stem.empty() ? fallback : stem;
}

}  // namespace

int run_preview(const PreviewRequest& given, std::ostream& out, std::ostream& err) {
  // A name given is held to the builder's rule, as compile holds it. One
  // left out is taken from the text's file name, whatever that is: check's
  // diagnostics in the page then say what the builder would make of it.
  if ((!given.scenario_name.empty() && !usable_name("--scenario", given.scenario_name, err)) ||
      (!given.train_code.empty() && !usable_name("--train", given.train_code, err))) {
    return kExitUsage;
  }
  PreviewRequest req = given;
  // Pack's layout gives the folder's name and the default train code, as
  // compile takes them.
  const std::optional<ImpliedNames> implied =
      implied_names(req.line_text_path, req.train_text_path);
  if (implied && implied->from_folder && implied->scenario_name != "." &&
      implied->scenario_name != "..") {
    if (req.scenario_name.empty()) req.scenario_name = implied->scenario_name;
    if (req.train_code.empty()) req.train_code = implied->train_code;
  }
  // The builder's own names, <scenario>_linea.txt and <scenario>_<train>-.txt,
  // give the scenario and the train back; any other name is taken whole.
  if (req.scenario_name.empty()) {
    req.scenario_name = name_from(req.line_text_path, "route");
    const std::string_view tail = "_linea";
    if (req.scenario_name.size() > tail.size() && req.scenario_name.ends_with(tail)) {
      req.scenario_name.resize(req.scenario_name.size() - tail.size());
    }
  }
  if (req.train_code.empty()) {
    req.train_code = name_from(req.train_text_path, "train");
    const std::string head = req.scenario_name + "_";
    std::string& t = req.train_code;
    if (t.size() > head.size() + 1 && t.starts_with(head) && t.back() == '-') {
      t = t.substr(head.size(), t.size() - head.size() - 1);
    }
  }
  // The documents are read once: the live page follows the two texts.
  if (!req.timetable_sheet_path.empty()) {
    if (const int status =
            read_if_present("timetable sheet", req.timetable_sheet_path, &req.timetable_sheet, err);
        status != 0) {
      return status;
    }
    if (const int status =
            read_if_present("slow-down order", req.slowdown_order_path, &req.slowdown_order, err);
        status != 0) {
      return status;
    }
  }
  if (!req.notes_path.empty() && req.against) {
    if (const int status = read_if_present("notes", req.notes_path, &req.notes, err); status != 0) {
      return status;
    }
  }
  if (req.serve) return serve_preview(req, out, err);
  if (req.output.empty()) {
    err << "scenario_tool: preview needs -o FILE, or --serve\n";
    return kExitUsage;
  }
  std::string line_text, train_text;
  if (const int status = read_description("line description", req.line_text_path, &line_text, err);
      status != 0) {
    return status;
  }
  if (const int status =
          read_description("train description", req.train_text_path, &train_text, err);
      status != 0) {
    return status;
  }
  std::string page;
  try {
    page = preview_page(preview_data_json(line_text, train_text, req), false);
  } catch (const FileError& e) {
    err << "scenario_tool: " << e.what() << "\n";
    return kExitSoftware;
  }
  // "-o -": the page alone on standard output, for a pipe.
  if (req.output == "-") {
    out << page;
    return out ? 0 : kExitCannotCreate;
  }
  if (!write_tool_output(req.output, page, req.force, err)) return kExitCannotCreate;
  out << "wrote " << req.output << " (" << page.size() / 1024 << " KiB)\n";
  return 0;
}

Runner add_preview_command(CLI::App& app, const ToolContext& context) {
  struct Options {
    PreviewRequest request;
    TextArguments texts;
  };
  const auto o = std::make_shared<Options>();
  PreviewRequest& r = o->request;
  CLI::App* cmd = app.add_subcommand(
      "preview", "Write an interactive HTML page of a line and a train description");
  add_texts_option(cmd, o->texts);
  CLI::Option* output =
      cmd->add_option("-o,--output", r.output, "HTML file to write; - for standard output");
  CLI::Option* serve =
      cmd->add_flag("--serve", r.serve, "Serve the page on 127.0.0.1 and update it on every save");
  cmd->add_option("--port", r.port, "Port for --serve; 0 lets the system choose one")
      ->capture_default_str()
      ->check(CLI::Range(0, 65535));
  cmd->add_option("--scenario", r.scenario_name,
                  "Scenario name (default: the folder's name, or the line text's name)");
  cmd->add_option("--train", r.train_code,
                  "Train code (default: " + std::string(kDefaultTrainCode) +
                      " for a folder, or the train text's name)");
  CLI::Option* force = cmd->add_flag("--force", r.force, "Replace a read-only page file with -o");
  add_running_options(cmd, r.rates);
  cmd->add_option("--against", r.against_label,
                  "Mark what changed since OLD, an older version: a folder or a packed builder")
      ->type_name("OLD");
  output->excludes(serve);
  force->excludes(serve);
  return [o, context] {
    TextInputs in;
    if (const int status = text_inputs(o->texts, &in, context.err); status != 0) return status;
    o->request.line_text_path = in.line_text_path;
    o->request.train_text_path = in.train_text_path;
    if (!in.folder.empty()) {
      o->request.timetable_sheet_path = joined(in.folder, authoring::kPackTextNames[4]);
      o->request.slowdown_order_path = joined(in.folder, authoring::kPackTextNames[3]);
      o->request.notes_path = joined(in.folder, authoring::kPackTextNames[2]);
    }
    // OLD is read once: while the page is served, only the new texts change.
    if (!o->request.against_label.empty()) {
      authoring::ScenarioSide old;
      if (const int status =
              read_side("OLD", o->request.against_label, SideRole::kUnknown, "", &old, context.err);
          status != 0) {
        return status;
      }
      o->request.against = std::move(old);
    }
    return run_preview(o->request, context.out, context.err);
  };
}

}  // namespace scenario::tools
