/*
 * Reads the tools' input files within size and line limits, and creates output folders. Each
 * failure is told as one line on `err` with a tool exit status. read_input checks what is at the
 * path, refuses a file by its recorded size before reading, and checks the length again after
 * reading. read_description adds the line limit through description_lines_within. read_if_present
 * and read_from_disk wrap read_description, the first for texts a folder may lack and the second
 * for callers that want a bool.
 */
#include "tools/tool_files.h"

#include <algorithm>

#include "platform/file_system.h"
#include "platform/host_path.h"
#include "tools/exit_status.h"

namespace scenario::tools {

namespace {

std::string missing_reason(const std::string& path) {
  // Reached only when host_entry found no file, folder or other entry. The error code only chooses
  // the wording, and any code not matched here reads as "no such file".
  const std::error_code why = host_entry_error(path);
  if (why == std::errc::too_many_symbolic_link_levels) {
    return "a loop of symbolic links (or a chain of them too long to follow)";
  }
  if (why == std::errc::permission_denied) return "no permission to reach it";
  return "no such file";
}

}  // namespace

int read_input(const std::string& what, const std::string& path, uint64_t max_bytes,
               std::string* bytes, std::ostream& err) {
  DiskFileSystem disk;
  const HostEntry entry = host_entry(path);
  if (entry != HostEntry::kFile) {
    err << "scenario_tool: cannot read the " << what << " '" << path << "': "
        << (entry == HostEntry::kDirectory ? "it is a folder; give the text file in it"
            : entry == HostEntry::kOther   ? "not an ordinary file"
                                           : missing_reason(path))
        << "\n";
    return kExitNoInput;
  }
  const auto too_large = [&](uint64_t size) {
    err << "scenario_tool: the " << what << " '" << path << "' holds " << size
        << " bytes, more than the " << (max_bytes >> 20) << " MiB scenario_tool reads\n";
    return kExitBadData;
  };
  // Told by its size before a byte is read; a file that grows meanwhile is
  // measured again once read.
  if (const std::optional<HostFileStamp> stamp = host_file_stamp(path);
      stamp && stamp->size > max_bytes) {
    return too_large(stamp->size);
  }
  try {
    *bytes = disk.read_file(path);
  } catch (const FileError& e) {
    err << "scenario_tool: cannot read the " << what << ": " << e.what() << "\n";
    return kExitNoInput;
  }
  if (bytes->size() > max_bytes) {
    const uint64_t size = bytes->size();
    *bytes = std::string();
    return too_large(size);
  }
  return 0;
}

int read_description(const std::string& what, const std::string& path, std::string* text,
                     std::ostream& err) {
  if (const int status = read_input(what, path, kMaxDescriptionBytes, text, err); status != 0) {
    return status;
  }
  return description_lines_within(what, path, text, err);
}

int description_lines_within(const std::string& what, const std::string& path, std::string* text,
                             std::ostream& err) {
  // Lines end at LF, as check counts them; a last line without one counts.
  const auto ends = static_cast<uint64_t>(std::count(text->begin(), text->end(), '\n'));
  // "a\nb" has one LF and no final one, so it has 2 lines. "a\nb\n" also has 2, and "" has 0.
  const uint64_t lines = ends + (!text->empty() && text->back() != '\n' ? 1 : 0);
  if (lines > kMaxDescriptionLines) {
    *text = std::string();
    err << "scenario_tool: the " << what << " '" << path << "' holds " << lines
        << " lines, more than the " << kMaxDescriptionLines << " scenario_tool reads\n";
    return kExitBadData;
  }
  return 0;
}

int read_if_present(const std::string& what, const std::string& path,
                    std::optional<std::string>* text, std::ostream& err) {
  // Only an absent entry is passed over. A folder or an unreadable file at the path is still
  // refused with its status.
  if (host_entry(path) == HostEntry::kNone) return 0;
  std::string bytes;
  if (const int status = read_description(what, path, &bytes, err); status != 0) return status;
  *text = std::move(bytes);
  return 0;
}

bool read_from_disk(const std::string& what, const std::string& path, std::string* bytes,
                    std::ostream& err) {
  return read_description(what, path, bytes, err) == 0;
}

bool create_directory(const std::string& dir, std::ostream& err) {
  const std::error_code ec = create_host_directories(dir);
  if (ec) err << "scenario_tool: cannot create '" << dir << "': " << ec.message() << "\n";
  return !ec;
}

std::string without_trailing_separators(std::string dir) {
  // A root keeps its one separator: "/" and "X:\".
  const auto is_separator = [](char c) { return c == '/' || c == host_path_separator(); };
  // "dir//" loses both separators. The loop stops at one character and at a three-character drive
  // root such as "X:/".
  while (dir.size() > 1 && is_separator(dir.back()) && !(dir.size() == 3 && dir[1] == ':')) {
    dir.pop_back();
  }
  return dir;
}

}  // namespace scenario::tools
