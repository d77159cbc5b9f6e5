/*
 * Runs one compile of two in-memory texts and turns what it recorded into an author's report and a
 * one-line message. compile_in_memory derives the builder's file names and wraps the caller's
 * MemoryFileSystem in a TextsInPlace, so the compile reads the two texts from the caller's buffers
 * under those names. It runs memorizza_percorso in the caller's workspace or in a local one, then
 * copies the state's error code, position, fatal code and written files into a CompileReport.
 * report_message formats that report, prefixing the origin path and naming the description through
 * description_name.
 */
#include "authoring/check/compile_run.h"

#include <string>

#include "authoring/text/shown_text.h"
#include "model/error_code.h"

namespace scenario::authoring {

// report_message calls this only for an origin that is not kNone; kNone and any unlisted value
// give nullptr.
const char* description_name(SourceOrigin::File f) {
  switch (f) {
    case SourceOrigin::File::kLineDescription:
      return "line description";
    case SourceOrigin::File::kTrainDescription:
      return "train description";
    case SourceOrigin::File::kTimetableSheet:
      return "timetable sheet";
    case SourceOrigin::File::kSlowdownOrder:
      return "slow-down order form";
    case SourceOrigin::File::kNone:
      break;
  }
  return nullptr;
}

// Both slots start present under the builder's names. Only views are kept, so the caller's texts
// must outlive this object.
TextsInPlace::TextsInPlace(MemoryFileSystem& mem, const ScenarioFiles& names,
                           std::string_view line_text, std::string_view train_text)
    : mem_(mem),
      texts_{{names.line_description, line_text}, {names.train_description, train_text}} {}

// A linear search of the two slots. A slot marked not present no longer answers to its path, so
// later calls fall through to mem_.
TextsInPlace::Text* TextsInPlace::text(const std::string& path) {
  for (Text& t : texts_) {
    if (t.present && t.path == path) return &t;
  }
  return nullptr;
}

bool TextsInPlace::is_regular_file(const std::string& path) {
  return text(path) != nullptr || mem_.is_regular_file(path);
}

// A held text is returned as a copy of the caller's bytes; any other path is read from mem_.
std::string TextsInPlace::read_file(const std::string& path) {
  if (const Text* t = text(path)) return std::string(t->bytes);
  return mem_.read_file(path);
}

// Writing over a held text hides its slot and stores the new bytes in mem_, so later reads of that
// path return the written version.
void TextsInPlace::replace_file(const std::string& path, std::string_view bytes) {
  if (Text* t = text(path)) t->present = false;
  mem_.replace_file(path, bytes);
}

// Removing a held text only hides its slot. mem_ and the caller's buffer are left as they were.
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
      scenario_files(req.out_dir, req.separator, req.scenario_name, req.train_code);
  TextsInPlace fs(mem, files, line_text, train_text);
  // With no workspace from the caller, a local one lives for this call only.
  CompileWorkspace own;
  CompileWorkspace& ws = workspace != nullptr ? *workspace : own;
  // The names are set in the state before the compile runs.
  ws.state.scenario_name = req.scenario_name;
  ws.state.train_code = req.train_code;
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
  // A code whose position rule is kCell counts as the finishing pass's, and its report keeps an
  // empty origin.
  const bool from_finishing_pass = info != nullptr && info->position == PositionRule::kCell;
  if (r.error_code != 0 && !from_finishing_pass) r.origin = st.error_origin;
  if (r.fatal != 0) {
    // The sealing finds the reserved values of cell 1 taken.
    const auto holder = st.cell_holders.find(1);
    if (holder != st.cell_holders.end()) {
      r.fatal_origin = holder->second.at;
      r.fatal_key = std::string(holder->second.key);
    }
  }
  // Only the two descriptions get an author's path. Any other origin file leaves origin_path
  // empty.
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
  if (r.fatal != 0) {
    if (!msg.empty()) msg += "; ";
    msg += "fatal " + std::to_string(r.fatal) + ": " + std::string(error_code_meaning(r.fatal)) +
           "; no file written";
  } else if (r.files.empty()) {
    if (!msg.empty()) msg += "; ";
    msg += "no file written: the line description gave no cell grid";
  }
  // The message is empty only when there is no code, no fatal code and some file was written.
  if (msg.empty()) msg = "no code recorded";
  return msg;
}

}  // namespace scenario::authoring
