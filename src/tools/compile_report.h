#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/check_mode.h"
#include "model/build_state.h"
#include "output/compile_stage.h"
#include "output/file_naming.h"
#include "platform/file_system.h"
#include "platform/memory_file_system.h"

namespace scenario::tools {

struct CompileRequest {
  std::string line_text_path;
  std::string train_text_path;
  std::string scenario_name;
  std::string train_code;
  std::string out_dir;
  bool write_plan = true;
  /// Write nothing when any code is recorded.
  bool strict = false;
  /// Replace read-only output files too.
  bool force = false;
  /// compile_in_memory makes no binary file: for a caller that wants only
  /// what the compile records (see CompileOutput).
  bool record_only = false;
};

/// What one compile recorded, in the terms an author needs.
struct CompileReport {
  int32_t error_code = 0;
  int32_t error_position_m = 0;
  /// 1250 or 1251 when a reserved slot was taken (no file written), else 0.
  int32_t fatal = 0;
  /// Paths written into the output directory, in writing order.
  std::vector<std::string> files;
  SourceOrigin origin;
  /// The author's path of the description `origin` points into.
  std::string origin_path;
  /// Check mode: the row whose object holds cell 1, where a fatal code is
  /// to blame, and its key word. The builder keeps no such record.
  SourceOrigin fatal_origin;
  std::string fatal_key;
};

/// The two description texts read where the caller holds them, under the
/// names the builder gives them, and every other file in `mem`: a text of
/// many megabytes is not held once more for the compile to read (it reads
/// its own copy). A text deleted is gone from here; the caller's stays.
class TextsInPlace : public FileSystem {
 public:
  TextsInPlace(MemoryFileSystem& mem, const ScenarioFiles& names, std::string_view line_text,
               std::string_view train_text);

  bool is_regular_file(const std::string& path) override;
  std::string read_file(const std::string& path) override;
  void replace_file(const std::string& path, std::string_view bytes) override;
  void remove_file(const std::string& path) override;

 private:
  struct Text {
    std::string path;
    std::string_view bytes;
    bool present = true;
  };
  Text* text(const std::string& path);

  MemoryFileSystem& mem_;
  Text texts_[2];
};

/// Runs the compile stage on the two texts under the names the builder
/// gives them in `out_dir`, so that the author's own files are never
/// consumed. The binary files it produced are left in `mem`.
/// Throws FileError only on a fault of the compile stage itself.
/// With `check`, the readers report every code to it and go on. With
/// `workspace`, the compile runs in it (see CompileWorkspace) and leaves its
/// state there; the report is the same.
CompileReport compile_in_memory(const std::string& line_text, const std::string& train_text,
                                const CompileRequest& req, MemoryFileSystem& mem,
                                CheckContext* check = nullptr,
                                CompileWorkspace* workspace = nullptr);

/// Reads both texts, compiles and writes the binary files into
/// req.out_dir (created when missing). The three files of the names it
/// writes are removed first, so that no older file outlives a run that
/// writes fewer. Prints the report as text (with the source line under the
/// message) or JSON and returns the exit status: 0 nothing recorded, 1 a
/// code recorded, 2 reserved slot taken, 64 bad names, 66 a text
/// unreadable, 73 an output file not writable or not removable, or refused
/// before anything is removed (a folder, a pipe or a device in its place, a
/// read-only file without req.force).
int run_compile(const CompileRequest& req, bool json, std::ostream& out, std::ostream& err);

/// The one-line account of a report: "path:line:column: code N: meaning..."
std::string report_message(const CompileReport& r);

}  // namespace scenario::tools
