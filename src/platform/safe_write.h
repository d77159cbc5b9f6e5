#pragma once

#include <string>
#include <string_view>

// How the author tools write a file that may replace another: into a new
// temporary in the same folder, created exclusively and never through a
// link, then renamed over the target. A failed write never leaves half a
// file under the target's name, a link planted at the target or at the
// temporary's name is never written through, and only a regular file (or a
// link, which is replaced as a link) is ever replaced: a folder, a pipe or
// a device at the target is refused.

namespace scenario {

/// Why a file may not be written at a path.
enum class TargetRefusal {
  kNone,       // nothing there, a regular file, or a link (replaced itself)
  kDirectory,  // a folder
  kPipe,       // a FIFO: a reader may be waiting at the other end
  kDevice,     // /dev/null, a terminal, NUL, CON ...
  kNotAFile,   // a socket or anything else but a regular file
  kReadOnly,   // a regular file no one may write, unless asked to replace it
};

/// The refusal for what stands at `path` now. `replace_read_only` lets a
/// read-only regular file be replaced.
TargetRefusal target_refusal(const std::string& path, bool replace_read_only);

/// "cannot write 'X': it is a folder" and the like; empty for kNone.
std::string refusal_message(const std::string& path, TargetRefusal refusal);

struct SafeWriteOptions {
  /// Replace a regular file even when it is read-only.
  bool replace_read_only = false;
  /// The new file may be started as a program.
  bool executable = false;
};

struct SafeWriteResult {
  /// Set when the target was refused; nothing was written then.
  TargetRefusal refusal = TargetRefusal::kNone;
  /// Empty when the file was written; else why not, naming the target.
  std::string error;
  bool written() const { return error.empty(); }
};

/// Writes `bytes` as the file `path`: first into a temporary beside it,
/// "PATH.part" or, when anything already has that name, "PATH.<random>.part",
/// created exclusively without following a link; then renamed over `path`.
/// What stands at `path` is looked at before the temporary is made and again
/// before the rename. On any failure the temporary is removed and `path` is
/// as it was.
SafeWriteResult write_file_safely(const std::string& path, std::string_view bytes,
                                  const SafeWriteOptions& options = {});

}  // namespace scenario
