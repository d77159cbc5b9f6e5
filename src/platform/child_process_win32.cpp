/*
 * Runs a program until it ends or hits a limit, and collects its output. run_child builds one
 * command line with append_argument. It gives the child two inheritable pipe write ends, plus the
 * NUL device as input, and then polls. drain empties each pipe without blocking, and the loop
 * stops when the child exits, when standard output grows too large or at the deadline. A child
 * stopped early is terminated. Handle owns every Win32 handle, so each early return closes
 * whatever was already opened.
 */
#include <algorithm>

#include "platform/child_process.h"
#include "platform/wide_text_win32.h"

namespace scenario {
namespace {

using Clock = std::chrono::steady_clock;

// Owns one handle; null and INVALID_HANDLE_VALUE both count as empty, because CreateFileW reports
// failure with the latter.
class Handle {
 public:
  Handle() = default;
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { reset(); }
  HANDLE* out() { return &h_; }
  HANDLE get() const { return h_; }
  void reset() {
    if (h_ != nullptr && h_ != INVALID_HANDLE_VALUE) ::CloseHandle(h_);
    h_ = nullptr;
  }

 private:
  HANDLE h_ = nullptr;
};

/// One argument as the C runtime's command-line parser reads it back:
/// quotes around it when it holds a blank or a quote, a quote escaped, and
/// the backslashes before a quote (or the closing one) doubled.
void append_argument(std::wstring& line, const std::wstring& arg) {
  if (!line.empty()) line += L' ';
  // An empty argument takes the quoted path, giving a pair of quotes so that it survives as an
  // argument.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += arg;
    return;
  }
  line += L'"';
  size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') {
      // For the argument a\"b, the single backslash before the quote becomes three backslashes
      // plus the quote, which the parser reads back as one backslash and a literal quote.
      line.append(backslashes * 2 + 1, L'\\');
    } else {
      line.append(backslashes, L'\\');
    }
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

// Reads GetLastError, so it must run before any other call that could reset it.
std::string last_error_text() {
  return "error " + std::to_string(static_cast<unsigned long>(::GetLastError()));
}

ChildResult not_started(std::string why) {
  ChildResult r;
  r.outcome = ChildResult::Outcome::kNotStarted;
  r.why = std::move(why);
  return r;
}

/// Reads what the pipe holds now without waiting; false once it is closed.
bool drain(HANDLE pipe, std::string& into, size_t limit, bool& over) {
  DWORD available = 0;
  if (!::PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) return false;
  char buffer[65536];
  while (available > 0) {
    DWORD got = 0;
    const DWORD want = std::min<DWORD>(available, sizeof buffer);
    // A zero-byte read is taken to mean the pipe has closed.
    if (!::ReadFile(pipe, buffer, want, &got, nullptr) || got == 0) return false;
    available -= got;
    // Bytes past the limit are still read and then discarded, so the pipe keeps emptying; with
    // limit 10, 8 already held and 5 read, 2 are kept and over is set.
    const size_t room = into.size() < limit ? limit - into.size() : 0;
    into.append(buffer, std::min<size_t>(room, got));
    if (got > room) over = true;
  }
  return true;
}

}  // namespace

ChildResult run_child(const std::string& program, const std::vector<std::string>& args,
                      const std::string& dir, const ChildLimits& limits) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  Handle out_read, out_write, err_read, err_write, null_in;
  if (!::CreatePipe(out_read.out(), out_write.out(), &inherit, 0) ||
      !::CreatePipe(err_read.out(), err_write.out(), &inherit, 0)) {
    return not_started("no pipe: " + last_error_text());
  }
  // The parent's ends stay with the parent.
  ::SetHandleInformation(out_read.get(), HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(err_read.get(), HANDLE_FLAG_INHERIT, 0);
  *null_in.out() = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                 OPEN_EXISTING, 0, nullptr);

  const std::wstring folder = to_wide(dir);
  if (!folder.empty()) {
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      return not_started("cannot enter the folder " + dir);
    }
  }
  std::wstring line;
  append_argument(line, to_wide(program));
  for (const std::string& a : args) append_argument(line, to_wide(a));

  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = null_in.get();
  si.hStdOutput = out_write.get();
  si.hStdError = err_write.get();
  PROCESS_INFORMATION pi{};
  // The program is looked up on the search path, as a command line would.
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &si, &pi)) {
    return not_started("cannot start " + program + ": " + last_error_text());
  }
  Handle process, thread;
  *process.out() = pi.hProcess;
  *thread.out() = pi.hThread;
  // The parent's copies of the write ends are closed so that, once the child ends, no writer
  // remains and drain sees the pipes close.
  out_write.reset();
  err_write.reset();
  null_in.reset();

  ChildResult r;
  r.outcome = ChildResult::Outcome::kExited;
  const Clock::time_point deadline = Clock::now() + limits.timeout;
  bool out_open = true, err_open = true;
  for (;;) {
    bool over = false, dropped = false;
    if (out_open) out_open = drain(out_read.get(), r.output, limits.max_output, over);
    // Standard error beyond max_error is cut off silently; only standard output can turn the
    // outcome into kTooLarge.
    if (err_open) err_open = drain(err_read.get(), r.error, limits.max_error, dropped);
    if (over) {
      r.outcome = ChildResult::Outcome::kTooLarge;
      break;
    }
    const bool exited = ::WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0;
    if (exited && !out_open && !err_open) break;
    // One more drain runs after the exit, and then the loop ends even if a pipe is still open.
    if (exited) {
      // What it wrote before it ended is still in the pipes.
      bool more = false;
      if (out_open) out_open = drain(out_read.get(), r.output, limits.max_output, more);
      if (err_open) err_open = drain(err_read.get(), r.error, limits.max_error, dropped);
      if (more) r.outcome = ChildResult::Outcome::kTooLarge;
      break;
    }
    if (Clock::now() >= deadline) {
      r.outcome = ChildResult::Outcome::kTimedOut;
      break;
    }
    ::Sleep(1);
  }
  // A child stopped this way leaves exit_code untouched.
  if (r.outcome != ChildResult::Outcome::kExited) {
    ::TerminateProcess(process.get(), 1);
    ::WaitForSingleObject(process.get(), INFINITE);
    return r;
  }
  DWORD code = 0;
  ::GetExitCodeProcess(process.get(), &code);
  r.exit_code = static_cast<int>(code);
  return r;
}

}  // namespace scenario
