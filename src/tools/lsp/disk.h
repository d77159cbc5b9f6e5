#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/host_path.h"

// What the server reads from disk: a partner text that is not open, the
// bytes of an opened text for its encoding verdict, and a folder's names to
// find partners. Abstract so that tests and the fuzz target give a folder
// of their own.

namespace scenario::tools::lsp {

class Disk {
 public:
  virtual ~Disk() = default;
  /// The file's bytes; none when it is missing, no ordinary file,
  /// unreadable, or above the tools' limits for a description text.
  virtual std::optional<std::string> read(const std::string& path) = 0;
  /// The names in folder `dir`, sorted; empty when it cannot be read.
  virtual std::vector<std::string> names(const std::string& dir) = 0;
  /// What changes when the file is saved again; none when it is missing.
  virtual std::optional<HostFileStamp> stamp(const std::string& path) = 0;
  /// The file's bytes as last committed to the repository its folder lies
  /// in; none with the reason in `why` when there is no such version (no
  /// repository, the file never committed, version control missing).
  virtual std::optional<std::string> committed(const std::string& path, std::string* why) = 0;
};

class HostDisk final : public Disk {
 public:
  std::optional<std::string> read(const std::string& path) override;
  std::vector<std::string> names(const std::string& dir) override;
  std::optional<HostFileStamp> stamp(const std::string& path) override;
  /// `git show HEAD:./NAME` run in the file's folder, bounded in time and
  /// in what it prints.
  std::optional<std::string> committed(const std::string& path, std::string* why) override;
};

/// Files held in memory by path; a write changes the stamp.
class MemoryDisk final : public Disk {
 public:
  void write(const std::string& path, std::string bytes);
  void remove(const std::string& path) { files_.erase(path); }
  /// The committed version of `path`, which committed() gives back.
  void commit(const std::string& path, std::string bytes) { committed_[path] = std::move(bytes); }
  std::optional<std::string> read(const std::string& path) override;
  std::vector<std::string> names(const std::string& dir) override;
  std::optional<HostFileStamp> stamp(const std::string& path) override;
  std::optional<std::string> committed(const std::string& path, std::string* why) override;

 private:
  struct File {
    std::string bytes;
    int64_t written = 0;
  };
  std::map<std::string, File> files_;
  std::map<std::string, std::string> committed_;
  int64_t writes_ = 0;
};

/// The folder of `path` and its file name, split at its last separator of
/// either kind ('/' always counts).
std::pair<std::string, std::string> split_folder(const std::string& path, char separator);

}  // namespace scenario::tools::lsp
