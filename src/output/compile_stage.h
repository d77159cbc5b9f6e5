#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "compiler/check_mode.h"
#include "model/build_state.h"
#include "output/byte_writer.h"
#include "output/file_naming.h"
#include "platform/file_system.h"

namespace scenario {

struct CompileResult {
  /// kMarkerSlotTaken or kCheckCodeSlotTaken when a reserved slot was taken:
  /// no file was written and the caller shows the error and ends the
  /// program. 0 otherwise.
  int32_t fatal_code = 0;
  /// Full names of the binary files written, in writing order. Empty when
  /// the line reader stopped before a grid existed.
  std::vector<std::string> files_written;
};

/// The compile stage: clears the build state but for its names, reads both
/// source texts, runs the finishing pass, seals, and writes the binary files
/// named in `files` (the line plan only when `j` is not 0).
/// Throws FileError when a file cannot be written or a source text deleted.
/// With `check` (author tools only) every code is reported and the readers
/// go on after it; see CheckContext.
CompileResult memorizza_percorso(BuildState& st, FileSystem& fs, const ScenarioFiles& files,
                                 int32_t j, CheckContext* check = nullptr);

/// What one compile leaves for the next: the build state with its grid and
/// plan, and the blocks of the three files. A caller that compiles again and
/// again (a fuzzer, a tool that compiles on every save, a language server)
/// keeps one, and each compile clears only what the last one used: the
/// blocks of a long route's files run to megabytes, and a fresh block costs
/// a page fault per page touched (under AddressSanitizer also the poisoning
/// of all of it), which outweighs the compile of most texts.
struct CompileWorkspace {
  /// The names are the caller's to set; after a compile, its outcome.
  BuildState state;
  /// The last bytes written of each file; only the block is reused.
  FileBytes line_plan;
  FileBytes train_file;
  FileBytes cell_grid;
};

/// What a compile hands to the file system besides deleting the source texts.
enum class CompileOutput {
  /// The binary files, made and written.
  kFiles,
  /// None: for a caller that wants only what the compile records (check, a
  /// language server), to which a long route's plan file (20 MB for 1000 km)
  /// is all cost. files_written names the files the compile would write.
  kRecordOnly,
};

/// memorizza_percorso on the workspace's state, the files' bytes made in its
/// blocks. What it writes and records is exactly what a fresh BuildState
/// would give.
CompileResult memorizza_percorso(CompileWorkspace& ws, FileSystem& fs, const ScenarioFiles& files,
                                 int32_t j, CheckContext* check = nullptr,
                                 CompileOutput output = CompileOutput::kFiles);

}  // namespace scenario
