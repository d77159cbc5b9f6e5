#include <fcntl.h>
#include <io.h>

#include <cstdint>
#include <cstdio>

#include "platform/host_file.h"
#include "platform/host_path.h"
#include "platform/host_path_win32.h"
#include "platform/wide_text_win32.h"

namespace scenario {
namespace {

// The C runtime's words for the failures a caller tells apart, so that a
// message reads as on POSIX; anything else in the system's own words.
std::error_code error_of(DWORD e) {
  switch (e) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return std::make_error_code(std::errc::file_exists);
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return std::make_error_code(std::errc::no_such_file_or_directory);
    case ERROR_ACCESS_DENIED:
      return std::make_error_code(std::errc::permission_denied);
    case ERROR_DISK_FULL:
      return std::make_error_code(std::errc::no_space_on_device);
    default:
      return std::error_code(static_cast<int>(e), std::system_category());
  }
}

// What a handle to the entry is: a disk file, a character device (NUL, CON,
// a port) or a pipe. kNone when it cannot be opened at all.
EntryKind kind_by_handle(const std::wstring& wide) {
  const HANDLE h = ::CreateFileW(
      wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return EntryKind::kNone;
  const DWORD type = ::GetFileType(h);
  ::CloseHandle(h);
  switch (type) {
    case FILE_TYPE_DISK:
      return EntryKind::kFile;
    case FILE_TYPE_CHAR:
      return EntryKind::kDevice;
    case FILE_TYPE_PIPE:
      return EntryKind::kPipe;
    default:
      return EntryKind::kOther;
  }
}

}  // namespace

HostEntryInfo host_entry_info(const std::string& path) {
  const std::wstring wide = wide_host_path(path);
  const DWORD a = ::GetFileAttributesW(wide.c_str());
  HostEntryInfo info;
  if (a == INVALID_FILE_ATTRIBUTES) {
    // A device name (NUL, CON, COM1) shows no attributes on some versions,
    // but opens.
    const EntryKind kind = kind_by_handle(wide);
    if (kind == EntryKind::kDevice || kind == EntryKind::kPipe) info.kind = kind;
    return info;
  }
  if ((a & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    // A link to a folder too: a file cannot be renamed over it.
    info.kind = EntryKind::kDirectory;
  } else if ((a & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    info.kind = EntryKind::kLink;
  } else if ((a & FILE_ATTRIBUTE_DEVICE) != 0) {
    info.kind = EntryKind::kDevice;
  } else {
    // A file in use that cannot be opened even for its type is still a file.
    const EntryKind kind = kind_by_handle(wide);
    info.kind = kind == EntryKind::kNone ? EntryKind::kFile : kind;
    info.read_only = info.kind == EntryKind::kFile && (a & FILE_ATTRIBUTE_READONLY) != 0;
  }
  return info;
}

std::FILE* create_new_host_file(const std::string& path, bool, std::error_code& ec) {
  const std::wstring wide = wide_host_path(path);
  const HANDLE h = ::CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    ec = error_of(::GetLastError());
    return nullptr;
  }
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
  if (fd == -1) {
    ::CloseHandle(h);
    ::DeleteFileW(wide.c_str());
    ec = std::make_error_code(std::errc::too_many_files_open);
    return nullptr;
  }
  std::FILE* f = ::_fdopen(fd, "wb");
  if (f == nullptr) {
    ::_close(fd);
    ::DeleteFileW(wide.c_str());
    ec = std::make_error_code(std::errc::too_many_files_open);
    return nullptr;
  }
  ec.clear();
  return f;
}

std::error_code replace_host_entry(const std::string& from, const std::string& to,
                                   bool clear_read_only) {
  const std::wstring wide_from = wide_host_path(from);
  const std::wstring wide_to = wide_host_path(to);
  DWORD restore = INVALID_FILE_ATTRIBUTES;
  if (clear_read_only) {
    const DWORD a = ::GetFileAttributesW(wide_to.c_str());
    if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY) != 0 &&
        ::SetFileAttributesW(wide_to.c_str(), a & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY))) {
      restore = a;
    }
  }
  if (::MoveFileExW(wide_from.c_str(), wide_to.c_str(), MOVEFILE_REPLACE_EXISTING)) return {};
  const DWORD e = ::GetLastError();
  if (restore != INVALID_FILE_ATTRIBUTES) ::SetFileAttributesW(wide_to.c_str(), restore);
  return error_of(e);
}

std::FILE* open_host_file_no_follow(const std::string& path, const char* mode) {
  return open_host_file(path, mode);
}

bool is_unfollowed_host_link(const std::string&) { return false; }

}  // namespace scenario
