/*
 * Exercises write_file_safely, which replaces a target through a temporary beside it. For targets
 * it will not touch it reports a refusal kind and a message: folders, read-only files without the
 * force option, pipes and devices, and missing parent folders. After each write the folder's entry
 * names are compared, so a leftover temporary or a stray file fails the test. Symbolic links are
 * planted where the target or temporary goes to show nothing behind them is written or created.
 * The host-file helpers underneath are checked for classifying entries without following links.
 */
#include "platform/safe_write.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>

#include "platform/host_file.h"
#include "support/files.h"
#include "support/scoped_temp_dir.h"

namespace scenario {
namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::ScopedTempDir;
using test_support::write_file;

// Collects bare entry names rather than paths so expected sets can be written as literals;
// subfolders are not entered.
std::set<std::string> names_in(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// Removes the write bit for owner, group and others, leaving the read bits as they were.
void make_read_only(const std::string& path) {
  fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

TEST(SafeWrite, WritesANewFileAndReplacesARegularOneWithNoTemporaryLeft) {
  ScopedTempDir dir;
  const std::string target = dir / "route.svg";
  ASSERT_TRUE(write_file_safely(target, "first").written());
  EXPECT_EQ(read_file(target), "first");
  ASSERT_TRUE(write_file_safely(target, "second, longer").written());
  EXPECT_EQ(read_file(target), "second, longer");
  // Empty content is a valid write and leaves the target at zero bytes.
  ASSERT_TRUE(write_file_safely(target, "").written());
  EXPECT_EQ(read_file(target), "");
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"route.svg"});

  // A stale temporary of an earlier run is another's file: left as it is.
  write_file(target + ".part", "stale");
  // The write succeeds with "route.svg.part" already present and leaves it alone, so the writer's
  // temporary must take another name.
  ASSERT_TRUE(write_file_safely(target, "third").written());
  EXPECT_EQ(read_file(target), "third");
  EXPECT_EQ(read_file(target + ".part"), "stale");
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"route.svg", "route.svg.part"}));
}

TEST(SafeWrite, AFolderIsRefusedAndAMissingFolderIsNamed) {
  ScopedTempDir dir;
  fs::create_directory(dir / "page.html");
  const SafeWriteResult r = write_file_safely(dir / "page.html", "x");
  EXPECT_EQ(r.refusal, TargetRefusal::kDirectory);
  EXPECT_EQ(r.error, "cannot write '" + (dir / "page.html") + "': it is a folder");
  // The folder is still empty, so the refusal came before anything was written in it.
  EXPECT_TRUE(fs::is_empty(dir / "page.html"));

  const std::string nested = (fs::path(dir.path()) / "no" / "such" / "page.html").string();
  const SafeWriteResult missing = write_file_safely(nested, "x");
  // A missing parent folder has no refusal kind of its own, only an error message, and nothing is
  // created along the path.
  EXPECT_EQ(missing.refusal, TargetRefusal::kNone);
  EXPECT_EQ(missing.error, "cannot create '" + nested + "': its folder does not exist");
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"page.html"});
}

// The mode decides, not access(): root may write anything, yet a file no
// one may write is an author's choice that only --force overrides.
TEST(SafeWrite, AReadOnlyFileIsReplacedOnlyWhenAsked) {
  ScopedTempDir dir;
  const std::string target = dir / "notes.txt";
  write_file(target, "kept");
  make_read_only(target);
  // With default options replace_read_only is off.
  const SafeWriteResult refused = write_file_safely(target, "new");
  EXPECT_EQ(refused.refusal, TargetRefusal::kReadOnly);
  EXPECT_EQ(refused.error, "cannot replace '" + target + "': it is read-only");
  EXPECT_EQ(read_file(target), "kept");
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"notes.txt"});

  SafeWriteOptions force;
  force.replace_read_only = true;
  const SafeWriteResult r = write_file_safely(target, "new", force);
  EXPECT_TRUE(r.written()) << r.error;
  EXPECT_EQ(read_file(target), "new");
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"notes.txt"});
  fs::permissions(target, fs::perms::owner_write, fs::perm_options::add);
}

#ifndef _WIN32
TEST(SafeWrite, APipeOrADeviceIsRefusedWithoutBeingOpened) {
  ScopedTempDir dir;
  const std::string fifo = dir / "out.exe";
  // The pipe is named like a program, yet it is refused as kPipe: the entry's kind decides, not
  // its name.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opening the pipe for writing would wait for a reader forever.
  const SafeWriteResult r = write_file_safely(fifo, "x");
  EXPECT_EQ(r.refusal, TargetRefusal::kPipe);
  EXPECT_EQ(r.error, "cannot write '" + fifo + "': it is a pipe (FIFO), not a regular file");
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"out.exe"});
  // Looked at only: a test never writes near a real device.
  EXPECT_EQ(target_refusal("/dev/null", true), TargetRefusal::kDevice);
  EXPECT_EQ(refusal_message("/dev/null", TargetRefusal::kDevice),
            "cannot write '/dev/null': it is a device, not a regular file");
}

// A link planted where the temporary or the target goes is never written
// through: what it points at stays as it was, or is never created.
TEST(SafeWrite, ALinkIsNeverWrittenThrough) {
  ScopedTempDir dir;
  ScopedTempDir outside;
  const std::string victim = outside / "victim";
  const std::string nowhere = outside / "created-through-a-link";
  write_file(victim, "victim's bytes");
  // The victim gets owner read and write only, so the later exec-bit check on it starts from none.
  fs::permissions(victim, fs::perms::owner_read | fs::perms::owner_write);
  struct Row {
    const char* what;
    std::string link;  // where the link stands
    std::string to;    // what it points at
  };
  const std::string target = dir / "out";
  const Row rows[] = {
      {"at TARGET.part, to a file", target + ".part", victim},
      {"at TARGET.part, dangling", target + ".part", nowhere},
      {"at the target, to a file", target, victim},
      {"at the target, dangling", target, nowhere},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // Each row starts with neither the target nor the temporary present and then plants exactly
    // one link; removing a missing path is not an error.
    fs::remove(target);
    fs::remove(target + ".part");
    fs::create_symlink(r.to, r.link);
    // Asking for an executable result also shows that the mode change lands on the new file and
    // not on whatever a link points at.
    SafeWriteOptions executable;
    executable.executable = true;
    const SafeWriteResult result = write_file_safely(target, "builder bytes", executable);
    ASSERT_TRUE(result.written()) << result.error;
    // symlink_status does not follow links, so this holds only if a link at the target was
    // replaced by a regular file rather than written through.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
    EXPECT_EQ(read_file(target), "builder bytes");
    EXPECT_NE(fs::status(target).permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_EQ(read_file(victim), "victim's bytes");
    EXPECT_EQ(fs::status(victim).permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_FALSE(fs::exists(nowhere));
    // The link at TARGET.part is someone else's: it stays.
    std::set<std::string> expected = {"out"};
    // A link at the target is itself replaced, so only rows with the link at TARGET.part leave a
    // second entry.
    if (r.link != target) {
      EXPECT_TRUE(fs::is_symlink(r.link));
      expected.insert("out.part");
    }
    EXPECT_EQ(names_in(dir.path()), expected);
  }
  // The temporary's other names: an exclusive creation never follows a
  // link, dangling or not.
  for (const std::string& to : {victim, nowhere}) {
    SCOPED_TRACE(to);
    const std::string name = dir / "out.k3j9x0qa.part";
    fs::remove(name);
    fs::create_symlink(to, name);
    std::error_code ec;
    // Exclusive creation treats any existing entry, a dangling link included, as taken: no stream,
    // and file_exists in ec.
    std::FILE* f = create_new_host_file(name, false, ec);
    EXPECT_EQ(f, nullptr);
    // Closes the stream only when the expectation above failed, so a failing run leaves no open
    // file.
    if (f != nullptr) std::fclose(f);
    EXPECT_EQ(ec, std::errc::file_exists);
    EXPECT_EQ(read_file(victim), "victim's bytes");
    EXPECT_FALSE(fs::exists(nowhere));
  }
}

// What the builder's own writer sees: a link is an entry of its own.
TEST(HostFile, TellsEntriesWithoutFollowingLinks) {
  ScopedTempDir dir;
  write_file(dir / "file", "x");
  fs::create_directory(dir / "folder");
  fs::create_symlink(dir / "folder", dir / "link");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  // host_entry_info looks at the entry itself: a file just written reports read_only false, and a
  // missing name gives kNone rather than an error.
  EXPECT_EQ(host_entry_info(dir / "file").kind, EntryKind::kFile);
  EXPECT_FALSE(host_entry_info(dir / "file").read_only);
  EXPECT_EQ(host_entry_info(dir / "folder").kind, EntryKind::kDirectory);
  // The link points at a folder yet reports kLink, because it is not followed.
  EXPECT_EQ(host_entry_info(dir / "link").kind, EntryKind::kLink);
  EXPECT_EQ(host_entry_info(dir / "fifo").kind, EntryKind::kPipe);
  EXPECT_EQ(host_entry_info(dir / "none").kind, EntryKind::kNone);
  EXPECT_TRUE(is_unfollowed_host_link(dir / "link"));
  EXPECT_FALSE(is_unfollowed_host_link(dir / "folder"));
  // A no-follow open of a link fails with ELOOP, as with the POSIX O_NOFOLLOW flag, instead of
  // opening what lies behind it.
  EXPECT_EQ(open_host_file_no_follow(dir / "link", "ab"), nullptr);
  EXPECT_EQ(errno, ELOOP);
}
#endif

}  // namespace
}  // namespace scenario
