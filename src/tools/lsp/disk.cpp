#include "tools/lsp/disk.h"

#include <algorithm>
#include <sstream>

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

std::pair<std::string, std::string> split_folder(const std::string& path, char separator) {
  size_t at = path.size();
  while (at > 0 && path[at - 1] != '/' && path[at - 1] != separator) --at;
  // The folder without its last separator, but a root keeps it.
  size_t folder_end = at;
  if (folder_end > 1 && !(folder_end == 3 && path[1] == ':')) --folder_end;
  return {path.substr(0, folder_end), path.substr(at)};
}

}  // namespace scenario::tools::lsp
