/*
 * Implements the POSIX side of host_file.h with lstat and open flags, so that no call follows a
 * symbolic link at the last path component. open and fdopen are paired so that each caller gets a
 * FILE*, plus errno or an error_code describing the first failure.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/host_file.h"

namespace scenario {

HostEntryInfo host_entry_info(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return {};
  HostEntryInfo info;
  if (S_ISREG(st.st_mode)) {
    info.kind = EntryKind::kFile;
    // Any write bit counts, whoever owns the file: mode 0444 is read-only, while 0644 is not.
    info.read_only = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  } else if (S_ISLNK(st.st_mode)) {
    info.kind = EntryKind::kLink;
  } else if (S_ISDIR(st.st_mode)) {
    info.kind = EntryKind::kDirectory;
  } else if (S_ISFIFO(st.st_mode)) {
    info.kind = EntryKind::kPipe;
  } else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
    info.kind = EntryKind::kDevice;
  } else {
    info.kind = EntryKind::kOther;
  }
  return info;
}

std::FILE* create_new_host_file(const std::string& path, bool executable, std::error_code& ec) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        executable ? 0777 : 0666);
  if (fd < 0) {
    ec.assign(errno, std::generic_category());
    return nullptr;
  }
  std::FILE* f = ::fdopen(fd, "wb");
  if (f == nullptr) {
    ec.assign(errno, std::generic_category());
    ::close(fd);
    ::unlink(path.c_str());
    return nullptr;
  }
  ec.clear();
  return f;
}

std::error_code replace_host_entry(const std::string& from, const std::string& to, bool) {
  if (::rename(from.c_str(), to.c_str()) != 0) return {errno, std::generic_category()};
  return {};
}

std::FILE* open_host_file_no_follow(const std::string& path, const char* mode) {
  const bool append = std::strcmp(mode, "ab") == 0;
  // Any mode other than "ab" truncates the file.
  const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
  const int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) return nullptr;
  std::FILE* f = ::fdopen(fd, mode);
  if (f == nullptr) {
    const int e = errno;
    ::close(fd);
    // close may overwrite errno, so fdopen's reason is put back for the caller.
    errno = e;
  }
  return f;
}

bool is_unfollowed_host_link(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace scenario
