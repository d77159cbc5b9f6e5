#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

// Running another program to its end and taking what it prints: the author
// tools ask version control for a text's committed bytes this way. One unit
// per host (child_process_posix.cpp, child_process_win32.cpp).

namespace scenario {

struct ChildLimits {
  /// Standard output kept; past it the program is stopped.
  std::size_t max_output = std::size_t{64} << 20;
  /// Standard error kept; the rest is read and dropped.
  std::size_t max_error = std::size_t{16} << 10;
  /// Past it the program is stopped.
  std::chrono::milliseconds timeout{10000};
};

struct ChildResult {
  enum class Outcome {
    kExited,      // ran to its end: `exit_code` holds its status
    kNotStarted,  // no such program, or it could not be started: `why`
    kTooLarge,    // printed more than max_output; stopped
    kTimedOut,    // still running at the timeout; stopped
  };
  Outcome outcome = Outcome::kNotStarted;
  int exit_code = -1;
  std::string output;
  std::string error;
  std::string why;
};

/// Runs `program` (looked up on the search path when it names no folder)
/// with `args`, in folder `dir`, with no shell between: no argument is ever
/// read as a command. Its standard input is empty. Never waits past the
/// timeout, and holds no more than the limits of what it prints.
ChildResult run_child(const std::string& program, const std::vector<std::string>& args,
                      const std::string& dir, const ChildLimits& limits = {});

}  // namespace scenario
