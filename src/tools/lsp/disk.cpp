#include "tools/lsp/disk.h"

#include <algorithm>
#include <sstream>

#include "platform/child_process.h"
#include "tools/lsp/uri.h"
#include "tools/tool_files.h"

namespace scenario::tools::lsp {

std::optional<std::string> HostDisk::read(const std::string& path) {
  // The tools' own limits and refusals; the reason goes nowhere, as a
  // partner that cannot be read is simply no partner.
  std::ostringstream ignored;
  std::string bytes;
  if (!read_from_disk("text", path, &bytes, ignored)) return std::nullopt;
  return bytes;
}

std::vector<std::string> HostDisk::names(const std::string& dir) {
  std::vector<std::string> names = host_directory_names(dir);
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<HostFileStamp> HostDisk::stamp(const std::string& path) {
  return host_file_stamp(path);
}

std::optional<std::string> HostDisk::committed(const std::string& path, std::string* why) {
  const auto [folder, name] =
      split_folder(path, host_path_style() == PathStyle::kWindows ? '\\' : '/');
  ChildLimits limits;
  // As much as the tools read of a text; a bigger one is no description.
  limits.max_output = static_cast<size_t>(kMaxDescriptionBytes);
  limits.timeout = std::chrono::milliseconds{10000};
  // "./" makes the name relative to the folder git runs in, not to the
  // repository's top.
  const ChildResult r = run_child("git", {"show", "HEAD:./" + name}, folder, limits);
  switch (r.outcome) {
    case ChildResult::Outcome::kNotStarted:
      *why = "git cannot be run (" + r.why + ")";
      return std::nullopt;
    case ChildResult::Outcome::kTimedOut:
      *why =
          "git did not answer within " + std::to_string(limits.timeout.count() / 1000) + " seconds";
      return std::nullopt;
    case ChildResult::Outcome::kTooLarge:
      *why = "the committed " + name + " is larger than the tools read";
      return std::nullopt;
    case ChildResult::Outcome::kExited:
      break;
  }
  if (r.exit_code != 0) {
    // git's own first line says why: no repository, no commit, a file not
    // in HEAD.
    std::string first = r.error.substr(0, r.error.find('\n'));
    if (!first.empty() && first.back() == '\r') first.pop_back();
    *why = first.empty() ? "git show ended with status " + std::to_string(r.exit_code) : first;
    return std::nullopt;
  }
  return r.output;
}

void MemoryDisk::write(const std::string& path, std::string bytes) {
  files_[path] = File{std::move(bytes), ++writes_};
}

std::optional<std::string> MemoryDisk::read(const std::string& path) {
  const auto it = files_.find(path);
  if (it == files_.end()) return std::nullopt;
  return it->second.bytes;
}

std::vector<std::string> MemoryDisk::names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& [path, file] : files_) {
    const auto [folder, name] = split_folder(path, '/');
    if (folder == dir) names.push_back(name);
  }
  return names;
}

std::optional<HostFileStamp> MemoryDisk::stamp(const std::string& path) {
  const auto it = files_.find(path);
  if (it == files_.end()) return std::nullopt;
  return HostFileStamp{it->second.written, it->second.bytes.size()};
}

std::optional<std::string> MemoryDisk::committed(const std::string& path, std::string* why) {
  const auto it = committed_.find(path);
  if (it == committed_.end()) {
    *why = "no committed version of " + path;
    return std::nullopt;
  }
  return it->second;
}

std::pair<std::string, std::string> split_folder(const std::string& path, char separator) {
  size_t at = path.size();
  while (at > 0 && path[at - 1] != '/' && path[at - 1] != separator) --at;
  // The folder without its last separator, but a root keeps it.
  size_t folder_end = at;
  if (folder_end > 1 && !(folder_end == 3 && path[1] == ':')) --folder_end;
  return {path.substr(0, folder_end), path.substr(at)};
}

}  // namespace scenario::tools::lsp
