/*
 * Writes a file through a temporary beside it: the target is checked, a temporary is created under
 * a free name, filled and closed, the target is checked again, and replace_host_entry then moves
 * the temporary over it. Every failure after the temporary exists removes it before returning, and
 * every message names the target, not the temporary.
 */
#include "platform/safe_write.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <random>
#include <system_error>

#include "platform/host_file.h"
#include "platform/host_path.h"

namespace scenario {
namespace {

// Names tried for the temporary before giving up: each taken name is
// another file's (or a planted link), never ours to reuse.
constexpr int kTemporaryAttempts = 100;

// The folder a path's file goes into: empty for the working folder, and a
// file at the root keeps the root.
std::string folder_of(const std::string& path) {
  // On Windows both separators count. For "out/a.txt" the folder is "out", for "/a.txt" it is "/",
  // and for "a.txt" it is empty.
  const std::size_t slash = path.find_last_of(host_path_separator() == '/' ? "/" : "/\\");
  if (slash == std::string::npos) return {};
  return path.substr(0, slash == 0 ? 1 : slash);
}

// Unpredictable, so that no one can plant links at every name in advance.
std::string random_suffix() {
  uint64_t seed = 0;
  try {
    std::random_device device;
    // Two 32-bit draws make one 64-bit seed; random_device may throw where it has no source, and
    // the clock then seeds instead.
    seed = (uint64_t{device()} << 32) ^ device();
  } catch (const std::exception&) {
    seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }
  std::mt19937_64 random(seed);
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string suffix;
  // Eight base-36 characters give 36 to the 8th, about 2.8 trillion, possible names.
  for (int i = 0; i < 8; ++i) suffix += kDigits[random() % 36];
  return suffix;
}

std::string errno_text(int fallback) {
  // errno 0 means the failed call set no error, so the fallback, EIO at the callers, is reported
  // instead.
  const int e = errno != 0 ? errno : fallback;
  return std::error_code(e, std::generic_category()).message();
}

// refusal stays kNone, but the non-empty error makes written() false.
SafeWriteResult failed(std::string error) { return {TargetRefusal::kNone, std::move(error)}; }

}  // namespace

TargetRefusal target_refusal(const std::string& path, bool replace_read_only) {
  const HostEntryInfo entry = host_entry_info(path);
  switch (entry.kind) {
    case EntryKind::kNone:
    case EntryKind::kLink:
      return TargetRefusal::kNone;
    case EntryKind::kFile:
      return entry.read_only && !replace_read_only ? TargetRefusal::kReadOnly
                                                   : TargetRefusal::kNone;
    case EntryKind::kDirectory:
      return TargetRefusal::kDirectory;
    case EntryKind::kPipe:
      return TargetRefusal::kPipe;
    case EntryKind::kDevice:
      return TargetRefusal::kDevice;
    case EntryKind::kOther:
      break;
  }
  return TargetRefusal::kNotAFile;
}

std::string refusal_message(const std::string& path, TargetRefusal refusal) {
  const std::string quoted = "'" + path + "'";
  switch (refusal) {
    case TargetRefusal::kNone:
      return {};
    case TargetRefusal::kDirectory:
      return "cannot write " + quoted + ": it is a folder";
    case TargetRefusal::kPipe:
      return "cannot write " + quoted + ": it is a pipe (FIFO), not a regular file";
    case TargetRefusal::kDevice:
      return "cannot write " + quoted + ": it is a device, not a regular file";
    case TargetRefusal::kNotAFile:
      return "cannot write " + quoted + ": it is not a regular file";
    case TargetRefusal::kReadOnly:
      return "cannot replace " + quoted + ": it is read-only";
  }
  return {};
}

SafeWriteResult write_file_safely(const std::string& path, std::string_view bytes,
                                  const SafeWriteOptions& options) {
  if (const TargetRefusal r = target_refusal(path, options.replace_read_only);
      r != TargetRefusal::kNone) {
    return {r, refusal_message(path, r)};
  }

  std::string temporary;
  std::FILE* file = nullptr;
  std::error_code ec;
  // The first try is "PATH.part"; a name already taken leads to a random one, up to 100 tries,
  // while any other error stops the loop at once.
  for (int attempt = 0; attempt < kTemporaryAttempts && file == nullptr; ++attempt) {
    temporary = attempt == 0 ? path + ".part" : path + "." + random_suffix() + ".part";
    file = create_new_host_file(temporary, options.executable, ec);
    if (file == nullptr && ec != std::errc::file_exists) break;
  }
  // Here ec holds the last error: file_exists when every name tried was taken.
  if (file == nullptr) {
    const std::string folder = folder_of(path);
    // A missing folder gets its own message; otherwise the creation error is given.
    if (ec == std::errc::no_such_file_or_directory && !folder.empty() &&
        host_entry(folder) != HostEntry::kDirectory) {
      return failed("cannot create '" + path + "': its folder does not exist");
    }
    return failed("cannot create '" + path + "': no temporary file can be made beside it (" +
                  ec.message() + ")");
  }

  // errno is cleared before fwrite and again before fclose, so errno_text reports only what that
  // one call set.
  errno = 0;
  // No bytes means no fwrite call: an empty file is a valid result.
  const bool wrote =
      bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Taken before fclose, which may overwrite errno.
  const std::string write_error = wrote ? std::string() : errno_text(EIO);
  errno = 0;
  const bool closed = std::fclose(file) == 0;
  if (!wrote || !closed) {
    // A write error outranks a close error; the file is closed either way, so the temporary is not
    // left open when it is removed.
    const std::string why = wrote ? errno_text(EIO) : write_error;
    remove_host_file(temporary);
    return failed("cannot write '" + path + "': " + why);
  }

  // Looked at again: something else may have taken the name meanwhile.
  if (const TargetRefusal r = target_refusal(path, options.replace_read_only);
      r != TargetRefusal::kNone) {
    remove_host_file(temporary);
    return {r, refusal_message(path, r)};
  }
  if (const std::error_code e = replace_host_entry(temporary, path, options.replace_read_only)) {
    remove_host_file(temporary);
    return failed("cannot replace '" + path + "': " + e.message());
  }
  return {};
}

}  // namespace scenario
