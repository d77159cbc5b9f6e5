#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/check_mode.h"
#include "model/build_state.h"
#include "output/compile_stage.h"
#include "output/file_naming.h"
#include "platform/file_system.h"
#include "platform/memory_file_system.h"

namespace scenario::authoring {

// One compile of two texts held in memory, as the builder compiles them,
// and what it recorded in an author's terms: what check, compile and
// preview run.

struct CompileRequest {
  /// The texts' paths, for the report's own account of them; no file is read.
  std::string line_text_path;
  std::string train_text_path;
  std::string scenario_name;
  std::string train_code;
  /// The folder the builder's names are given in, and the separator that
  /// joins them: the paths of the files the compile makes.
  std::string out_dir;
  char separator = '/';
  bool write_plan = true;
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

/// The one-line account of a report: "path:line:column: code N: meaning..."
std::string report_message(const CompileReport& r);

/// "line description" or "train description"; nullptr for no text.
const char* description_name(SourceOrigin::File f);

}  // namespace scenario::authoring
