/*
 * Runs a program in a forked child whose standard input is /dev/null and whose output and error go
 * to pipes, then reads both pipes under one deadline and reaps the child. A third pipe carries the
 * failed setup stage and its errno back to the parent. Every pipe is opened with O_CLOEXEC, so a
 * successful exec closes that third pipe and the parent's read of it sees end of file. Output past
 * max_output ends reading and gets the child killed, while error past max_error is dropped and
 * reading goes on. Once fork has succeeded, every path waits for the child.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/child_process.h"

namespace scenario {
namespace {

using Clock = std::chrono::steady_clock;

// Owns both ends of one pipe; closing an end sets it to -1, so the destructor closes only the ends
// still open.
struct Pipe {
  int read = -1;
  int write = -1;
  bool open() {
    int fds[2];
    // O_CLOEXEC keeps these ends out of the started program, except the copies dup2 puts on 0, 1
    // and 2, which do not carry the flag.
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    read = fds[0];
    write = fds[1];
    return true;
  }
  void close_read() {
    if (read >= 0) ::close(read);
    read = -1;
  }
  void close_write() {
    if (write >= 0) ::close(write);
    write = -1;
  }
  ~Pipe() {
    close_read();
    close_write();
  }
};

ChildResult not_started(std::string why) {
  ChildResult r;
  r.outcome = ChildResult::Outcome::kNotStarted;
  r.why = std::move(why);
  return r;
}

}  // namespace

ChildResult run_child(const std::string& program, const std::vector<std::string>& args,
                      const std::string& dir, const ChildLimits& limits) {
  // The exec failure travels back through `status`, which exec closes when
  // it succeeds: a program that does not exist is told apart from one that
  // exits 127.
  Pipe out, err, status;
  if (!out.open() || !err.open() || !status.open()) {
    return not_started(std::string("no pipe: ") + std::strerror(errno));
  }
  // argv points into `program` and `args`, which outlive the exec; const is cast away only because
  // execvp takes char* const.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid < 0) return not_started(std::string("cannot start: ") + std::strerror(errno));
  if (pid == 0) {
    // Only async-signal-safe calls from here on.
    int stage = 0;
    const int null_in = ::open("/dev/null", O_RDONLY);
    if (null_in < 0 || ::dup2(null_in, 0) < 0 || ::dup2(out.write, 1) < 0 ||
        ::dup2(err.write, 2) < 0) {
      stage = 1;
    } else if (!dir.empty() && ::chdir(dir.c_str()) != 0) {
      stage = 2;
    } else {
      ::execvp(program.c_str(), argv.data());
      stage = 3;
    }
    // Two ints: the stage (1 redirection, 2 folder, 3 exec) and the errno the failing call left.
    const int report[2] = {stage, errno};
    [[maybe_unused]] const ssize_t n = ::write(status.write, report, sizeof report);
    ::_exit(127);
  }
  // The parent drops its write ends so that each read below sees end of file once the child's
  // copies are gone.
  out.close_write();
  err.close_write();
  status.close_write();

  int report[2] = {0, 0};
  ssize_t got;
  // Blocks until the child either reports a failure or execs; any read short of a full report,
  // such as 0 after a successful exec, means the program started.
  do {
    got = ::read(status.read, report, sizeof report);
  } while (got < 0 && errno == EINTR);
  if (got == static_cast<ssize_t>(sizeof report)) {
    int ignored;
    ::waitpid(pid, &ignored, 0);
    // Stage 2 names the folder; stages 1 and 3 both report that the program cannot start.
    const char* what = report[0] == 2 ? "cannot enter the folder " : "cannot start ";
    return not_started(what + (report[0] == 2 ? dir : program) + ": " + std::strerror(report[1]));
  }

  ChildResult r;
  r.outcome = ChildResult::Outcome::kExited;
  const Clock::time_point deadline = Clock::now() + limits.timeout;
  pollfd fds[2] = {{out.read, POLLIN, 0}, {err.read, POLLIN, 0}};
  char buffer[65536];
  bool stop = false;
  // Goes on until both pipes have closed, the deadline passes, or the output overflows.
  while (!stop && (fds[0].fd >= 0 || fds[1].fd >= 0)) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      r.outcome = ChildResult::Outcome::kTimedOut;
      break;
    }
    const int ready = ::poll(fds, 2, static_cast<int>(left));
    // A poll error other than an interrupt ends the reading; the outcome stays kExited and the
    // child is still waited for.
    if (ready < 0 && errno != EINTR) break;
    for (int k = 0; k < 2 && !stop; ++k) {
      // POLLHUP and POLLERR also lead to a read, whose 0 or error then retires the slot.
      if (fds[k].fd < 0 || (fds[k].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      const ssize_t n = ::read(fds[k].fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // poll skips entries with a negative fd.
        fds[k].fd = -1;  // closed; the Pipe closes it
        continue;
      }
      std::string& into = k == 0 ? r.output : r.error;
      const std::size_t limit = k == 0 ? limits.max_output : limits.max_error;
      // Example: with max_error 16384 and 16000 bytes kept, a 1000-byte read keeps 384 bytes.
      const std::size_t room = into.size() < limit ? limit - into.size() : 0;
      into.append(buffer, std::min(room, static_cast<std::size_t>(n)));
      // Only standard output stops the program; at most max_output bytes of it are kept.
      if (k == 0 && static_cast<std::size_t>(n) > room) {
        r.outcome = ChildResult::Outcome::kTooLarge;
        stop = true;
      }
    }
  }
  // A program may close its output and still run: the wait is bounded too.
  int wait_status = 0;
  bool reaped = false;
  // Checks every millisecond, against the same deadline, whether the child has ended; this runs
  // only while the outcome is still kExited.
  while (r.outcome == ChildResult::Outcome::kExited) {
    const pid_t done = ::waitpid(pid, &wait_status, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) {
      reaped = done == pid;
      break;
    }
    if (Clock::now() >= deadline) {
      r.outcome = ChildResult::Outcome::kTimedOut;
      break;
    }
    ::usleep(1000);
  }
  // A child that timed out or printed too much is killed first; either way, the blocking wait
  // leaves no unreaped child.
  if (!reaped) {
    if (r.outcome != ChildResult::Outcome::kExited) ::kill(pid, SIGKILL);
    while (::waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
    }
  }
  if (r.outcome == ChildResult::Outcome::kExited) {
    // A program ended by a signal gets 128 plus its number, for example 137 for SIGKILL.
    r.exit_code = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  }
  return r;
}

}  // namespace scenario
