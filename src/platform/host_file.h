#pragma once

#include <cstdio>
#include <string>
#include <system_error>

// The host's own answers about one directory entry, never through a link:
// what the safe writer (safe_write.h) and the builder's file access need to
// replace a file without writing into whatever a planted link points at.
// One unit per host (host_file_posix.cpp, host_file_win32.cpp).

namespace scenario {

/// What stands at a path: the entry itself, a symbolic link not followed.
enum class EntryKind { kNone, kFile, kLink, kDirectory, kPipe, kDevice, kOther };

struct HostEntryInfo {
  EntryKind kind = EntryKind::kNone;
  /// A regular file no one may write: no write permission bit on POSIX (the
  /// mode, not access(): root passes that), the read-only attribute on
  /// Windows.
  bool read_only = false;
};

/// kNone when nothing by that name can be seen (or the folder cannot be
/// searched: creating a file there fails later with the reason).
HostEntryInfo host_entry_info(const std::string& path);

/// Creates `path` as a new, empty file open for binary writing: fails with
/// file_exists when anything has that name, a link included, dangling or
/// not (O_CREAT | O_EXCL | O_NOFOLLOW; CREATE_NEW on Windows). With
/// `executable` the file may be started as a program (POSIX: 0777 less the
/// umask instead of 0666 less the umask). Nothing on failure.
std::FILE* create_new_host_file(const std::string& path, bool executable, std::error_code& ec);

/// Renames `from` over `to`, replacing the entry `to` itself (a link is
/// replaced as a link). `clear_read_only`: Windows refuses to replace a file
/// with the read-only attribute, so that attribute is taken off first (and
/// put back when the rename fails); POSIX needs nothing.
std::error_code replace_host_entry(const std::string& from, const std::string& to,
                                   bool clear_read_only);

/// std::fopen for `path` ("ab" or "wb") without following a symbolic link
/// at its last component: on POSIX such a link fails with errno ELOOP. On
/// Windows as std::fopen, links followed as they always were.
std::FILE* open_host_file_no_follow(const std::string& path, const char* mode);

/// True when `path` is itself a symbolic link the host does not follow for
/// open_host_file_no_follow; always false on Windows.
bool is_unfollowed_host_link(const std::string& path);

}  // namespace scenario
