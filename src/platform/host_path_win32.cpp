/*
 * The Win32 side of the host path functions: each UTF-8 path goes through wide_host_path into the
 * wide form the W functions take, then to the Win32 API or the wide C runtime. Failures read from
 * GetLastError pass through error_of, which gives the usual ones portable errc codes. Folders are
 * made one level at a time, recursing on a missing parent, and two paths are compared as files
 * through handles opened with no access rights.
 */
#include "platform/host_path_win32.h"

#include <cstdio>
#include <vector>

#include "platform/host_path.h"
#include "platform/wide_text_win32.h"
#include "platform/windows_path.h"

namespace scenario {

// A long relative path is made absolute first: only an absolute path can
// carry the extended-length prefix. GetFullPathNameW takes any length.
std::wstring wide_host_path(const std::string& path) {
  if (utf16_length(path) <= kWindowsPlainPathLimit || is_windows_absolute(path)) {
    return to_wide(windows_long_path(path));
  }
  const std::wstring relative = to_wide(path);
  // Room for the relative path plus MAX_PATH characters for the folder it is resolved against; a
  // larger need is met by the loop.
  std::vector<wchar_t> buffer(relative.size() + MAX_PATH);
  for (;;) {
    const DWORD n = ::GetFullPathNameW(relative.c_str(), static_cast<DWORD>(buffer.size()),
                                       buffer.data(), nullptr);
    // Zero means the call failed; the relative form is then returned without the prefix.
    if (n == 0) return relative;
    // A result smaller than the buffer is the path's length without its terminator; otherwise n is
    // the size needed, terminator included, and the buffer grows and the call is made again.
    if (n < buffer.size()) {
      return to_wide(windows_long_path(to_utf8(std::wstring_view(buffer.data(), n))));
    }
    buffer.resize(n + 1);
  }
}

namespace {

// The C runtime's words for the usual failures, so that a message reads as
// on POSIX; anything else in the system's own words.
std::error_code error_of(DWORD e) {
  switch (e) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return std::make_error_code(std::errc::no_such_file_or_directory);
    case ERROR_ACCESS_DENIED:
      return std::make_error_code(std::errc::permission_denied);
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      return std::make_error_code(std::errc::file_exists);
    case ERROR_DISK_FULL:
      return std::make_error_code(std::errc::no_space_on_device);
    case ERROR_CANT_RESOLVE_FILENAME:  // a chain of links Windows gives up on
      return std::make_error_code(std::errc::too_many_symbolic_link_levels);
    default:
      return std::error_code(static_cast<int>(e), std::system_category());
  }
}

bool is_directory(const std::wstring& wide) {
  const DWORD a = ::GetFileAttributesW(wide.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// CreateDirectoryW makes one level; a missing parent is made first.
std::error_code create_directories(const std::wstring& wide) {
  if (is_directory(wide)) return {};
  if (::CreateDirectoryW(wide.c_str(), nullptr)) return {};
  DWORD e = ::GetLastError();
  // Only a missing parent is worth recursing on: for a\b\c with a missing, the call recurses to
  // a\b, then to a, makes a, then a\b, and finally a\b\c.
  if (e == ERROR_PATH_NOT_FOUND) {
    const std::size_t cut = windows_parent_length(wide);
    // No parent to cut back to, so the path's own error stands.
    if (cut == std::wstring::npos) return error_of(e);
    if (const std::error_code parent = create_directories(wide.substr(0, cut))) return parent;
    if (::CreateDirectoryW(wide.c_str(), nullptr)) return {};
    e = ::GetLastError();
  }
  // Made meanwhile by another process: what was asked for is there.
  return is_directory(wide) ? std::error_code() : error_of(e);
}

// A handle that asks nothing of the file but its identity; a folder opens
// only with the backup flag.
struct IdentityHandle {
  HANDLE h;
  explicit IdentityHandle(const std::wstring& wide)
      : h(::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)) {}
  // Not copyable, so the handle is closed exactly once, by the destructor.
  IdentityHandle(const IdentityHandle&) = delete;
  IdentityHandle& operator=(const IdentityHandle&) = delete;
  ~IdentityHandle() {
    if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
  }
  bool info(BY_HANDLE_FILE_INFORMATION* out) const {
    // False when the open failed, so a missing file never compares equal to anything.
    return h != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(h, out);
  }
};

// Two 32-bit halves into one number: high 1 and low 2 give 4294967298.
uint64_t joined(DWORD high, DWORD low) { return (uint64_t{high} << 32) | low; }

}  // namespace

char host_path_separator() { return '\\'; }

std::filesystem::path host_path(const std::string& path) {
  return std::filesystem::path(wide_host_path(path));
}

std::FILE* open_host_file(const std::string& path, const char* mode) {
  return ::_wfopen(wide_host_path(path).c_str(), to_wide(mode).c_str());
}

int remove_host_file(const std::string& path) { return ::_wremove(wide_host_path(path).c_str()); }

HostEntry host_entry(const std::string& path) {
  const DWORD a = ::GetFileAttributesW(wide_host_path(path).c_str());
  // Any failure, not only a missing file, reads as kNone; host_entry_error makes the same
  // attribute query and gives the reason.
  if (a == INVALID_FILE_ATTRIBUTES) return HostEntry::kNone;
  if ((a & FILE_ATTRIBUTE_DIRECTORY) != 0) return HostEntry::kDirectory;
  return (a & FILE_ATTRIBUTE_DEVICE) != 0 ? HostEntry::kOther : HostEntry::kFile;
}

std::error_code host_entry_error(const std::string& path) {
  if (::GetFileAttributesW(wide_host_path(path).c_str()) != INVALID_FILE_ATTRIBUTES) return {};
  return error_of(::GetLastError());
}

std::error_code create_host_directories(const std::string& path) {
  return create_directories(wide_host_path(path));
}

std::error_code rename_host_file(const std::string& from, const std::string& to) {
  if (::MoveFileExW(wide_host_path(from).c_str(), wide_host_path(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING)) {
    return {};
  }
  return error_of(::GetLastError());
}

// Windows has no execute bit to add, so this succeeds without doing anything.
std::error_code allow_host_execution(const std::string&) { return {}; }

bool same_host_file(const std::string& a, const std::string& b) {
  const IdentityHandle ha(wide_host_path(a));
  const IdentityHandle hb(wide_host_path(b));
  BY_HANDLE_FILE_INFORMATION ia, ib;
  // Both must open; the same file means the same volume serial number and the same 64-bit file
  // index, so two names of one file, such as hard links, compare equal.
  return ha.info(&ia) && hb.info(&ib) && ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
         ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

std::vector<std::string> host_directory_names(const std::string& dir) {
  std::wstring pattern = wide_host_path(dir);
  // For "C:\data" the pattern becomes "C:\data\*"; a path already ending in a separator only gets
  // the "*".
  if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
  pattern += L'*';
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  const HANDLE h = ::FindFirstFileW(pattern.c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring_view name = found.cFileName;
    // The find functions report "." and ".." as well; they are dropped so the list matches the
    // POSIX one.
    if (name != L"." && name != L"..") names.push_back(to_utf8(name));
  } while (::FindNextFileW(h, &found));
  ::FindClose(h);
  return names;
}

std::optional<HostFileStamp> host_file_stamp(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA d;
  if (!::GetFileAttributesExW(wide_host_path(path).c_str(), GetFileExInfoStandard, &d) ||
      (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return std::nullopt;
  }
  // The write time is the raw FILETIME count of 100-nanosecond intervals; the size is the two
  // halves joined.
  return HostFileStamp{static_cast<int64_t>(joined(d.ftLastWriteTime.dwHighDateTime,
                                                   d.ftLastWriteTime.dwLowDateTime)),
                       joined(d.nFileSizeHigh, d.nFileSizeLow)};
}

}  // namespace scenario
