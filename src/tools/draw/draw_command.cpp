#include "tools/draw/draw_command.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <memory>

#include "authoring/check/compile_run.h"
#include "platform/file_system.h"
#include "platform/host_path.h"
#include "platform/memory_file_system.h"
#include "tools/draw/route_svg.h"
#include "tools/exit_status.h"
#include "tools/text_inputs.h"
#include "tools/tool_files.h"
#include "tools/tool_output.h"

namespace scenario::tools {

namespace {

// The pair <scenario>_<train>.sim / .dat names one compiled scenario: the
// one the names give, else the only one in `dir`. Empty (and a message on
// `err`) when there is none or more than one.
std::string find_stem(const DrawRequest& req, const std::string& dir, std::ostream& err) {
  if (!req.scenario_name.empty() && !req.train_code.empty()) {
    return req.scenario_name + "_" + req.train_code;
  }
  std::vector<std::string> found;
  // Through the host layer: on Windows, std::filesystem would read the
  // folder's UTF-8 name in the ANSI code page and refuse a long path.
  for (const std::string& name : host_directory_names(dir)) {
    if (!name.ends_with(".sim") || host_entry(dir + "/" + name) != HostEntry::kFile) continue;
    const std::string s = name.substr(0, name.size() - 4);
    if (host_entry(dir + "/" + s + ".dat") != HostEntry::kFile) continue;
    if (!req.scenario_name.empty() && !s.starts_with(req.scenario_name + "_")) continue;
    if (!req.train_code.empty() && !s.ends_with("_" + req.train_code)) continue;
    found.push_back(s);
  }
  std::sort(found.begin(), found.end());
  if (found.empty()) {
    err << "scenario_tool: no compiled scenario (a .sim file with its .dat) in '" << dir << "'\n";
    return "";
  }
  if (found.size() > 1) {
    err << "scenario_tool: '" << dir << "' holds several compiled scenarios:";
    for (const std::string& s : found) err << " " << s;
    err << "; choose one with --scenario and --train\n";
    return "";
  }
  return found.front();
}

// The scenario and train names, for the title and the line plan's file:
// the options' names, else the train file's own slots when they give the
// stem, else the stem split at its last "_".
std::pair<std::string, std::string> scenario_and_train(const DrawRequest& req,
                                                       const std::string& stem,
                                                       const StationTable& stations) {
  std::string scenario = req.scenario_name;
  std::string train = req.train_code;
  const std::string& slot_scenario = stations[kScenarioSlot].name;
  const std::string& slot_train = stations[kTrainSlot].name;
  if (scenario.empty() && !slot_scenario.empty() && stem == slot_scenario + "_" + slot_train) {
    scenario = slot_scenario;
  }
  if (scenario.empty()) {
    scenario = !train.empty() ? stem.substr(0, stem.size() - train.size() - 1)
                              : stem.substr(0, stem.rfind('_'));
  }
  if (train.empty()) train = stem.substr(scenario.size() + 1);
  return {scenario, train};
}

// Reads one compiled file with `parse`; 0, or the exit status.
template <typename Parse>
int read_compiled(const char* what, const std::string& path, Parse parse, std::ostream& err) {
  std::string bytes, why;
  if (const int status = read_input(what, path, kMaxCompiledBytes, &bytes, err); status != 0) {
    return status;
  }
  if (!parse(bytes, &why)) {
    err << "scenario_tool: " << path << ": " << why << "\n";
    return kExitBadData;
  }
  return 0;
}

// The compiled files of `stem` in `dir`: the train file, the cell grid and,
// when there is one, the line plan. 0, or the exit status.
int read_route(const DrawRequest& req, const std::string& dir, const std::string& stem,
               RouteFiles* route, std::ostream& err) {
  int status = read_compiled(
      "train file", dir + "/" + stem + ".sim",
      [&](const std::string& b, std::string* why) {
        return parse_train_file(b, &route->stations, why);
      },
      err);
  if (status == 0) {
    status = read_compiled(
        "cell grid file", dir + "/" + stem + ".dat",
        [&](const std::string& b, std::string* why) {
          return parse_cell_grid(b, &route->cells, why);
        },
        err);
  }
  if (status != 0) return status;
  const auto [scenario, train] = scenario_and_train(req, stem, route->stations);
  route->title = scenario + " / " + train;
  const std::string plan_path = dir + "/" + scenario + "_linea.dat";
  if (host_entry(plan_path) != HostEntry::kFile) return 0;
  PlanFile plan;
  status = read_compiled(
      "line plan file", plan_path,
      [&](const std::string& b, std::string* why) { return parse_line_plan(b, &plan, why); }, err);
  if (status == 0) route->plan = std::move(plan);
  return status;
}

// The route the texts compile to, compiled in memory as compile would
// write it: a code recorded is told, and the picture still drawn, as the
// builder still writes its files. 0, or the exit status.
int compile_route(const DrawRequest& req, const TextInputs& in, RouteFiles* route,
                  std::ostream& err) {
  authoring::CompileRequest c;
  c.line_text_path = in.line_text_path;
  c.train_text_path = in.train_text_path;
  c.scenario_name = req.scenario_name;
  c.train_code = req.train_code;
  if (!names_for("draw", c.line_text_path, c.train_text_path, &c.scenario_name, &c.train_code,
                 err)) {
    return kExitUsage;
  }
  std::string line_text, train_text;
  if (const int status = read_description("line description", c.line_text_path, &line_text, err);
      status != 0) {
    return status;
  }
  if (const int status = read_description("train description", c.train_text_path, &train_text, err);
      status != 0) {
    return status;
  }
  c.out_dir = "draw";
  MemoryFileSystem mem;
  authoring::CompileReport report;
  try {
    report = authoring::compile_in_memory(line_text, train_text, c, mem);
  } catch (const FileError& e) {
    err << "scenario_tool: the compile stage failed: " << e.what() << "\n";
    return kExitSoftware;
  }
  // The two paths, whichever form was given: `draw DIR` and `draw
  // DIR/line.txt DIR/train.txt` print the same.
  const std::string checked = in.line_text_path + " " + in.train_text_path;
  for (const int32_t code : {report.fatal, report.error_code}) {
    if (code == 0) continue;
    err << "scenario_tool: the compile records code " << code;
    if (report.origin.line > 0 && !report.origin_path.empty() && code == report.error_code) {
      err << " at " << report.origin_path << ":" << report.origin.line << ":"
          << report.origin.column;
    }
    err << "; scenario_tool check " << checked << " tells more\n";
  }
  const ScenarioFiles names = scenario_files(c.out_dir, c.separator, c.scenario_name, c.train_code);
  const auto& files = mem.files();
  const auto train_file = files.find(names.train_file);
  const auto cell_grid = files.find(names.cell_grid);
  if (train_file == files.end() || cell_grid == files.end()) {
    err << "scenario_tool: no picture: "
        << (report.fatal != 0 ? "the builder stops at a reserved slot and writes no file"
                              : "the line description gives no cell grid")
        << "\n";
    return report.fatal != 0 ? kExitFatal : kExitProblem;
  }
  std::string why;
  if (!parse_train_file(train_file->second, &route->stations, &why) ||
      !parse_cell_grid(cell_grid->second, &route->cells, &why)) {
    err << "scenario_tool: the compiled files do not read back: " << why << "\n";
    return kExitSoftware;
  }
  if (const auto plan = files.find(names.line_plan); plan != files.end()) {
    PlanFile read;
    if (!parse_line_plan(plan->second, &read, &why)) {
      err << "scenario_tool: the compiled line plan does not read back: " << why << "\n";
      return kExitSoftware;
    }
    route->plan = std::move(read);
  }
  route->title = c.scenario_name + " / " + c.train_code;
  return 0;
}

}  // namespace

int run_draw(const DrawRequest& req, std::ostream& out, std::ostream& err) {
  TextInputs in;
  if (req.texts.two) {
    in = TextInputs{req.texts.first, req.texts.second, {}};
  } else {
    const std::string& given = req.texts.first;
    if (host_entry(given) != HostEntry::kDirectory) {
      err << "scenario_tool: '" << given << "' is not a directory\n";
      return kExitNoInput;
    }
    // A folder with both texts is drawn from them, whatever compiled files
    // lie beside them: the texts are what `check DIR` reads.
    const std::string dir = without_trailing_separators(given);
    if (host_entry(text_path(dir, 0)) != HostEntry::kNone &&
        host_entry(text_path(dir, 1)) != HostEntry::kNone) {
      in = TextInputs{text_path(dir, 0), text_path(dir, 1), dir};
    }
  }
  RouteFiles route;
  std::string drawn_from;
  if (!in.line_text_path.empty()) {
    if (const int status = compile_route(req, in, &route, err); status != 0) return status;
    drawn_from = " from " + in.line_text_path + " and " + in.train_text_path;
  } else {
    const std::string dir = without_trailing_separators(req.texts.first);
    const std::string stem = find_stem(req, dir, err);
    if (stem.empty()) return kExitUsage;
    if (const int status = read_route(req, dir, stem, &route, err); status != 0) return status;
  }

  const std::string svg = route_svg(route);
  // "-o -": the picture alone on standard output, for a pipe.
  if (req.output == "-") {
    out << svg;
    return out ? 0 : kExitCannotCreate;
  }
  if (!write_tool_output(req.output, svg, req.force, err)) return kExitCannotCreate;
  out << "drew " << route.title << drawn_from << " into " << req.output
      << (route.plan ? "" : " (no line plan file: plan view left out)") << "\n";
  return 0;
}

Runner add_draw_command(CLI::App& app, const ToolContext& context) {
  const auto req = std::make_shared<DrawRequest>();
  CLI::App* cmd = app.add_subcommand(
      "draw", "Draw a scenario as one SVG picture: its texts, or its compiled files");
  add_texts_option(cmd, req->texts,
                   "Scenario folder (line.txt, train.txt), the line description, or a folder of "
                   "compiled files");
  cmd->add_option("-o,--output", req->output, "SVG file to write; - for standard output")
      ->required();
  cmd->add_option("--scenario", req->scenario_name,
                  "Scenario name (compiled files: guessed when alone; texts: as compile takes it)");
  cmd->add_option("--train", req->train_code,
                  "Train code (compiled files: guessed when alone; texts: as compile takes it)");
  cmd->add_flag("--force", req->force, "Replace a read-only picture file too");
  return [req, context] { return run_draw(*req, context.out, context.err); };
}

}  // namespace scenario::tools
