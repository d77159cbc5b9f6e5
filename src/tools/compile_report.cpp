/*
 * Runs one compile of a line description and a train description, reports what it recorded, and
 * for the command line writes the resulting files to disk. compile_in_memory runs the compile
 * stage over a TextsInPlace, which serves the two texts from the caller's buffers under the
 * builder's own file names and sends every other file to a MemoryFileSystem; it then copies what
 * the build state recorded into a CompileReport. report_message turns such a report into one line.
 * run_compile drives a whole run in a fixed order: check the names, read the texts, create the
 * folder, compile, remove older outputs, write files, gather check's account, print the report and
 * return the exit status. The binary files stay in memory until the older outputs are removed, so
 * a compile that throws leaves the older files as they were.
 */
#include "tools/compile_report.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <tuple>

#include "model/error_code.h"
#include "output/compile_stage.h"
#include "output/file_naming.h"
#include "platform/host_path.h"
#include "sources/scenario_validity.h"
#include "tools/check.h"
#include "tools/compiled_files.h"
#include "tools/exit_status.h"
#include "tools/source_excerpt.h"
#include "tools/text_encoding.h"
#include "tools/tool_output.h"

namespace scenario::tools {
namespace {

using Json = nlohmann::ordered_json;

// Gives the readable name of the description an origin points into, or nullptr for kNone;
// report_message calls it only once the origin names a file, and the JSON report turns nullptr
// into null.
const char* description_name(SourceOrigin::File f) {
  switch (f) {
    case SourceOrigin::File::kLineDescription:
      return "line description";
    case SourceOrigin::File::kTrainDescription:
      return "train description";
    case SourceOrigin::File::kNone:
      break;
  }
  return nullptr;
}

// The names start every file name and seal the files: held to the rule
// pack and the builder apply, so that what compile writes can be packed
// too, and no name puts a file outside the output directory.
bool usable_name(const char* option, const std::string& name, std::ostream& err) {
  // name_problem returns no value for an acceptable name; otherwise its text says what is wrong,
  // and the message below adds the whole rule so that one line tells the author how to correct the
  // name.
  const std::optional<std::string> problem = name_problem(name);
  if (!problem) return true;
  err << "scenario_tool: ";
  // An empty name gets its own wording rather than a quoted empty string.
  if (name.empty()) {
    err << option << " is empty";
  } else {
    err << option << " " << escape_controls(shown_message("\"" + name + "\"")) << ": " << *problem;
  }
  err << "; a scenario name or train code is 1 to " << kMaxNameLength
      << " characters from A-Z a-z 0-9 _ -, and not a device name of Windows (pack and the "
         "builder refuse any other)\n";
  return false;
}

bool same_file(const std::string& a, const std::string& b) { return same_host_file(a, b); }

}  // namespace

// Holds only views of line_text and train_text, so both strings must outlive this object; each
// text starts present under the description name that the builder gives it in the output folder.
TextsInPlace::TextsInPlace(MemoryFileSystem& mem, const ScenarioFiles& names,
                           std::string_view line_text, std::string_view train_text)
    : mem_(mem),
      texts_{{names.line_description, line_text}, {names.train_description, train_text}} {}

// Matches only texts still present, so a text that was replaced or removed no longer matches, and
// later calls on its path fall through to mem_.
TextsInPlace::Text* TextsInPlace::text(const std::string& path) {
  for (Text& t : texts_) {
    if (t.present && t.path == path) return &t;
  }
  return nullptr;
}

bool TextsInPlace::is_regular_file(const std::string& path) {
  return text(path) != nullptr || mem_.is_regular_file(path);
}

// Copies the caller's bytes into a new string, so the compile works on its own copy and the
// caller's buffer stays unchanged.
std::string TextsInPlace::read_file(const std::string& path) {
  if (const Text* t = text(path)) return std::string(t->bytes);
  return mem_.read_file(path);
}

// A write over a text's path hides the text first, so the next read of that path returns the new
// bytes from mem_ and not the caller's original.
void TextsInPlace::replace_file(const std::string& path, std::string_view bytes) {
  if (Text* t = text(path)) t->present = false;
  mem_.replace_file(path, bytes);
}

// Removing a text only marks it absent: the caller's buffer is never changed, and mem_ is left
// alone for that call.
void TextsInPlace::remove_file(const std::string& path) {
  if (Text* t = text(path)) {
    t->present = false;
    return;
  }
  mem_.remove_file(path);
}

CompileReport compile_in_memory(const std::string& line_text, const std::string& train_text,
                                const CompileRequest& req, MemoryFileSystem& mem,
                                CheckContext* check, CompileWorkspace* workspace) {
  const ScenarioFiles files =
      scenario_files(req.out_dir, host_path_separator(), req.scenario_name, req.train_code);
  TextsInPlace fs(mem, files, line_text, train_text);
  // Without a workspace from the caller, a local one holds the build state for this call only;
  // with one, the state stays there after the report is built.
  CompileWorkspace own;
  CompileWorkspace& ws = workspace != nullptr ? *workspace : own;
  ws.state.scenario_name = req.scenario_name;
  ws.state.train_code = req.train_code;
  // The plan is requested as 1 or 0, and record_only makes the compile record its codes without
  // producing binary files.
  const CompileResult result =
      memorizza_percorso(ws, fs, files, req.write_plan ? 1 : 0, check,
                         req.record_only ? CompileOutput::kRecordOnly : CompileOutput::kFiles);
  const BuildState& st = ws.state;

  CompileReport r;
  r.error_code = st.error_code;
  r.error_position_m = st.error_position_m;
  r.fatal = result.fatal_code;
  r.files = result.files_written;
  // The finishing pass records its codes without a source item; an origin
  // left from an earlier reader code would point at the wrong line.
  const ErrorCodeInfo* info = find_error_code(r.error_code);
  // A code whose position rule is kCell comes from the finishing pass; only other codes copy
  // error_origin, so for a kCell code origin stays default-constructed.
  const bool from_finishing_pass = info != nullptr && info->position == PositionRule::kCell;
  if (r.error_code != 0 && !from_finishing_pass) r.origin = st.error_origin;
  if (r.fatal != 0) {
    // The sealing finds the reserved values of cell 1 taken.
    const auto holder = st.cell_holders.find(1);
    // When no entry holds cell 1, fatal_origin and fatal_key stay empty even though fatal is set.
    if (holder != st.cell_holders.end()) {
      r.fatal_origin = holder->second.at;
      r.fatal_key = std::string(holder->second.key);
    }
  }
  // origin_path follows origin.file so that a message can print the author's own path; an origin
  // that names neither description leaves it empty.
  if (r.origin.file == SourceOrigin::File::kLineDescription) r.origin_path = req.line_text_path;
  if (r.origin.file == SourceOrigin::File::kTrainDescription) r.origin_path = req.train_text_path;
  return r;
}

std::string report_message(const CompileReport& r) {
  std::string msg;
  if (r.error_code != 0) {
    if (r.origin.file != SourceOrigin::File::kNone) {
      msg += r.origin_path;
      if (r.origin.line > 0) {
        msg += ":" + std::to_string(r.origin.line) + ":" + std::to_string(r.origin.column);
      }
      msg += ": ";
    }
    msg += "code " + std::to_string(r.error_code) + ": " +
           std::string(error_code_meaning(r.error_code));
    if (code_has_position(r.error_code)) {
      msg += ", at " + std::to_string(r.error_position_m) + " m";
    }
    if (r.origin.file != SourceOrigin::File::kNone) {
      msg += std::string(" (") + description_name(r.origin.file);
      if (r.origin.line > 0) msg += ", item \"" + shown_item(r.origin.item) + "\"";
      msg += ")";
    }
  }
  // A fatal code always ends with 'no file written'; without one, an empty file list is blamed on
  // the missing cell grid, and only a report with no code and some files falls through to 'no code
  // recorded'.
  if (r.fatal != 0) {
    if (!msg.empty()) msg += "; ";
    msg += "fatal " + std::to_string(r.fatal) + ": " + std::string(error_code_meaning(r.fatal)) +
           "; no file written";
  } else if (r.files.empty()) {
    if (!msg.empty()) msg += "; ";
    msg += "no file written: the line description gave no cell grid";
  }
  if (msg.empty()) msg = "no code recorded";
  return msg;
}

// Both names are checked before any file is touched, so a refused name exits with kExitUsage with
// nothing read or created.
int run_compile(const CompileRequest& given, bool json, std::ostream& out, std::ostream& err) {
  if (!usable_name("--scenario", given.scenario_name, err) ||
      !usable_name("--train", given.train_code, err)) {
    return kExitUsage;
  }
  CompileRequest req = given;
  // Trailing separators are dropped before the file names are derived, so 'out/' and 'out' give
  // the same paths for the input comparison below.
  req.out_dir = without_trailing_separators(req.out_dir);

  // Read once and held once: the compile, check's account and the source
  // lines under the message all read these.
  CheckedTexts texts{req.line_text_path, {}, req.train_text_path, {}};
  // Each tuple pairs a label, the path and where its text goes; the first text that fails returns
  // its status, and the second is then never read.
  for (const auto& [what, path, text] :
       {std::tuple("line description", &req.line_text_path, &texts.line_text),
        std::tuple("train description", &req.train_text_path, &texts.train_text)}) {
    if (const int status = read_description(what, *path, text, err); status != 0) {
      return status;
    }
  }
  const std::string& line_text = texts.line_text;
  const std::string& train_text = texts.train_text;

  // The folder is created before the outputs are compared with the inputs; a clash then exits with
  // kExitUsage before anything is compiled, removed or written.
  if (!create_directory(req.out_dir, err)) return kExitCannotCreate;
  const ScenarioFiles names =
      scenario_files(req.out_dir, host_path_separator(), req.scenario_name, req.train_code);
  // Each of the three output names is compared with both inputs, so no --out choice lets this run
  // write over an author's description.
  for (const std::string& target : {names.line_plan, names.train_file, names.cell_grid}) {
    for (const std::string& input : {req.line_text_path, req.train_text_path}) {
      if (same_file(target, input)) {
        err << "scenario_tool: the output '" << target << "' is the input '" << input
            << "'; choose another --out\n";
        return kExitUsage;
      }
    }
  }

  // The compile writes only into mem; a FileError means the compile stage itself failed, and
  // nothing on disk has changed apart from the folder created above.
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
  if (!tool_outputs_writable(targets, req.force, err)) return kExitCannotCreate;
  // Paths that do not exist are skipped; each path removed is kept so that the report can tell
  // which of them this run did not write again.
  for (const std::string& target : targets) {
    if (host_entry(target) == HostEntry::kNone) continue;
    if (remove_host_file(target) != 0) {
      err << "scenario_tool: cannot remove the older '" << target << "': " << std::strerror(errno)
          << "\n";
      return kExitCannotCreate;
    }
    removed.push_back(target);
  }
  // Under strict, any recorded code or fatal empties the file list, so nothing is written,
  // although the older outputs have already been removed.
  const bool withheld = req.strict && (report.error_code != 0 || report.fatal != 0);
  if (withheld) report.files.clear();

  // Files are written in the order the compile produced them; the first that fails ends the run
  // with kExitCannotCreate and leaves the earlier ones written.
  for (const std::string& path : report.files) {
    if (!write_tool_output(path, mem.files().at(path), req.force, err)) return kExitCannotCreate;
  }
  mem = MemoryFileSystem();  // written: check's compile below needs the room
  // Example: if the train file and the cell grid were removed and only the cell grid is written
  // again, only the train file is reported as removed.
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
    // The error code comes before the fatal code, each only when non-zero, and told keeps the same
    // order.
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
  // outcome stays empty when files were written beside a recorded code, because the diagnostics
  // already describe that case.
  std::string outcome;
  if (report.error_code == 0 && report.fatal == 0 && !report.files.empty()) {
    outcome = "no code recorded";
  } else if (report.files.empty()) {
    outcome = withheld            ? "no file written: --strict and a code recorded"
              : report.fatal != 0 ? "no file written: the builder stops at a reserved slot"
                                  : "no file written: the line description gave no cell grid";
  }

  if (json) {
    const char* which = description_name(report.origin.file);
    // Some codes name their description but no item in it (line 0); check
    // may still name the row to blame.
    SourceOrigin at = report.origin;
    if (at.line == 0 && report.error_code != 0 && !told.empty() && told.front().at.line > 0 &&
        told.front().at.file == at.file) {
      at = told.front().at;
    }
    // File, line, column and item are null unless the origin names a description and a line above
    // 0.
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
    // The dump replaces invalid UTF-8 instead of throwing, because items and messages come from
    // the author's text.
    out << j.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
  } else {
    for (const std::string& path : report.files) out << "wrote " << path << "\n";
    for (const std::string& path : stale_removed) {
      out << "removed " << path << " (from an earlier run; this run does not write it)\n";
    }
    for (const Diagnostic& d : told) print_diagnostic(d, texts, out);
    if (!outcome.empty()) out << outcome << "\n";
  }
  // A fatal code outranks an error code: kExitFatal first, then kExitProblem, else kExitClean.
  if (report.fatal != 0) return kExitFatal;
  return report.error_code != 0 ? kExitProblem : kExitClean;
}

}  // namespace scenario::tools
