#include "compile_harness.h"

#include <cstdlib>
#include <exception>
#include <functional>

#include "model/cell_geometry.h"
#include "model/error_code.h"
#include "output/file_layout.h"

namespace fuzz {
namespace {

using scenario::BuildState;
using scenario::CompileResult;
using scenario::kCellLengthM;
using scenario::PositionRule;
using scenario::ScenarioFiles;

// Codes the compile stage may leave in error_code: every row of the table
// but the fatal ones, which only ever come back as CompileResult::fatal_code.
bool known_code(int32_t code) {
  const scenario::ErrorCodeInfo* info = scenario::find_error_code(code);
  return info != nullptr && !info->fatal();
}

// Codes with which the line reader returns without handing over to the train
// reader. With the train text untouched the final code must be one of them.
bool line_reader_stop_code(int32_t code) {
  const scenario::ErrorCodeInfo* info = scenario::find_error_code(code);
  return info != nullptr && info->texts_left != scenario::TextsLeft::kNone;
}

uint16_t u16_at(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) |
                               (static_cast<unsigned char>(b[at + 1]) << 8));
}

// The train file: a record per slot, each its fixed fields and its name,
// nothing after. Walked here without a copy, unlike the tools' reader.
bool train_file_matches(const std::string& bytes, const BuildState& st) {
  using namespace scenario::station_layout;
  size_t at = 0;
  for (const scenario::StationRecord& r : st.stations) {
    if (bytes.size() < at + kFixedBytes) return false;
    const size_t name_length = u16_at(bytes, at + kNameLength.offset);
    if (name_length != r.name.size() || bytes.size() < at + kFixedBytes + name_length) return false;
    if (bytes.compare(at + kHeadBytes, name_length, r.name) != 0) return false;
    at += kFixedBytes + name_length;
  }
  return at == bytes.size();
}

// The line plan: 2 x (G + 1) tagged elements of the sizes their tags give.
bool line_plan_matches(const std::string& bytes, const BuildState& st) {
  const size_t elements = 2 * (static_cast<size_t>(st.line_plan.grid_length_m()) + 1);
  size_t at = 0;
  for (size_t k = 0; k < elements; ++k) {
    if (bytes.size() < at + scenario::plan_layout::kTagBytes) return false;
    const std::optional<size_t> size = scenario::plan_layout::element_bytes(u16_at(bytes, at));
    if (!size) return false;
    at += *size;
  }
  return at == bytes.size();
}

void check_outcome(const BuildState& st, const CompileResult& result, const ScratchFileSystem& fs,
                   const ScenarioFiles& files, bool line_given, bool train_given) {
  const int32_t code = st.error_code;
  CHECK_PROPERTY(known_code(code), st);
  const scenario::ErrorCodeInfo* fatal = scenario::find_error_code(result.fatal_code);
  CHECK_PROPERTY(result.fatal_code == 0 || (fatal != nullptr && fatal->fatal()), st);
  const scenario::ErrorCodeInfo& info = *scenario::find_error_code(code);

  if (!line_given) {
    // Nothing was opened, so nothing may be deleted or written.
    CHECK_PROPERTY(code == scenario::kFileNotFound, st);
    CHECK_PROPERTY(!fs.train_read(), st);
    CHECK_PROPERTY(fs.has(files.train_description) == train_given, st);
    CHECK_PROPERTY(result.files_written.empty() && !st.grid.exists(), st);
    return;
  }
  // A line text that was there is never left behind.
  CHECK_PROPERTY(code != scenario::kFileNotFound, st);
  CHECK_PROPERTY(!fs.has(files.line_description), st);

  if (train_given) {
    if (fs.train_read() || code == scenario::kReadFailure) {
      CHECK_PROPERTY(!fs.has(files.train_description), st);
    }
    // Untouched only when the line reader stopped before it.
    if (!fs.train_read() && code != scenario::kReadFailure) {
      CHECK_PROPERTY(fs.has(files.train_description), st);
      CHECK_PROPERTY(line_reader_stop_code(code), st);
    }
  } else {
    CHECK_PROPERTY(!fs.has(files.train_description), st);
    // Reaching for a train text that is not there ends the step with code 25,
    // which only the finishing pass may overwrite.
    if (fs.train_read()) {
      CHECK_PROPERTY(code == scenario::kReadFailure || info.position == PositionRule::kCell, st);
    }
  }

  switch (info.position) {
    case PositionRule::kCell:
      CHECK_PROPERTY(st.error_position_m % kCellLengthM == 0, st);
      CHECK_PROPERTY(st.grid.contains(st.error_position_m / kCellLengthM), st);
      break;
    case PositionRule::kObjectOffStep:
      CHECK_PROPERTY(st.error_position_m % kCellLengthM != 0, st);
      break;
    case PositionRule::kObjectOnStep:
      CHECK_PROPERTY(st.error_position_m % kCellLengthM == 0, st);
      break;
    default:
      break;
  }
  if (info.files == scenario::FilesWritten::kNoGrid) CHECK_PROPERTY(!st.grid.exists(), st);

  const bool wrote_files = st.grid.exists() && result.fatal_code == 0;
  if (!wrote_files) {
    CHECK_PROPERTY(result.files_written.empty(), st);
    CHECK_PROPERTY(
        !fs.has(files.line_plan) && !fs.has(files.train_file) && !fs.has(files.cell_grid), st);
    return;
  }

  const bool plan = st.write_plan != 0 && st.line_plan.exists();
  CHECK_PROPERTY(result.files_written.size() == (plan ? 3u : 2u), st);
  CHECK_PROPERTY(fs.has(files.line_plan) == plan, st);

  const std::string& grid = fs.bytes(files.cell_grid);
  using scenario::cell_layout::kBytes;
  CHECK_PROPERTY(grid.size() == kBytes * (static_cast<size_t>(st.grid.grid_last_index()) + 1), st);
  // The marker of cell 1: value1 = 5121.
  const size_t marker_at = kBytes + scenario::cell_layout::kValue1.offset;
  CHECK_PROPERTY(grid.size() >= marker_at + 2 && u16_at(grid, marker_at) == 5121, st);
  CHECK_PROPERTY(train_file_matches(fs.bytes(files.train_file), st), st);
  if (plan) CHECK_PROPERTY(line_plan_matches(fs.bytes(files.line_plan), st), st);
}

}  // namespace

void ScratchFileSystem::start(const std::string& train_path) {
  for (auto& [path, entry] : files_) entry.present = false;
  train_path_ = train_path;
  train_read_ = false;
}

void ScratchFileSystem::put(const std::string& path, std::string_view bytes) {
  Entry& e = files_[path];
  e.bytes.assign(bytes);
  e.present = true;
}

bool ScratchFileSystem::has(const std::string& path) const {
  const auto it = files_.find(path);
  return it != files_.end() && it->second.present;
}

const std::string& ScratchFileSystem::bytes(const std::string& path) const {
  return files_.at(path).bytes;
}

std::string ScratchFileSystem::read_file(const std::string& path) {
  if (path == train_path_) train_read_ = true;
  if (!has(path))
    throw scenario::FileError(scenario::kErrFileNotFound, "cannot open '" + path + "'");
  return files_.at(path).bytes;
}

void ScratchFileSystem::remove_file(const std::string& path) {
  if (!has(path)) {
    throw scenario::FileError(scenario::kErrFileNotFound, "cannot delete '" + path + "'");
  }
  files_.at(path).present = false;
}

Compiled compile_and_check(const Input& in) {
  // Kept from one input to the next: after the first long route, no input
  // takes a block of megabytes anew (see CompileWorkspace).
  static scenario::CompileWorkspace ws;
  static ScratchFileSystem fs;
  static const ScenarioFiles files = scenario::scenario_files("C:\\sim", '\\', "LORVENA", "KQ3390");
  ws.state.scenario_name = "LORVENA";
  ws.state.train_code = "KQ3390";
  fs.start(files.train_description);
  if (in.line_given) fs.put(files.line_description, in.line_text);
  if (in.train_given) fs.put(files.train_description, in.train_text);

  Compiled c{ws, fs, files, {}};
  try {
    c.result = scenario::memorizza_percorso(ws, fs, files, in.write_plan);
  } catch (const std::exception& e) {
    // Nothing in memory refuses a write or a delete, so no exception may
    // leave the stage: it would be a double delete or a program fault.
    std::fprintf(stderr, "exception left the compile stage: %s\n", e.what());
    __builtin_trap();
  }
  check_outcome(c.st(), c.result, fs, files, in.line_given, in.train_given);
  return c;
}

void end_input(scenario::CompileWorkspace& ws) { ws.state.clear_for_compile(); }

void report_outcome(const Compiled& c) {
  static const bool report = std::getenv("SCENARIO_FUZZ_REPORT") != nullptr;
  if (!report) return;
  const std::string fatal = c.result.fatal_code == 0 ? "-" : std::to_string(c.result.fatal_code);
  std::fprintf(stderr, "outcome: code %d position %d fatal %s\n",
               static_cast<int>(c.st().error_code), static_cast<int>(c.st().error_position_m),
               fatal.c_str());
}

}  // namespace fuzz
