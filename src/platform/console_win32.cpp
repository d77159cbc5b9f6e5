#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// After windows.h, which shellapi.h needs.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <climits>
#include <cstdio>

#include "platform/console.h"
#include "platform/wide_text_win32.h"

namespace scenario {

std::vector<std::string> program_arguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) {
    // Cannot happen short of memory exhaustion; the narrow copy is still
    // right for every name within the code page.
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{};
  }
  std::vector<std::string> args;
  for (int i = 1; i < count; ++i) args.push_back(to_utf8(wide[i]));
  ::LocalFree(wide);
  return args;
}

void use_utf8_console() {
  // Only the console window reads this; output into a pipe or a file is
  // the bytes as written, UTF-8 already.
  ::SetConsoleOutputCP(CP_UTF8);
}

void use_binary_stdio() {
  ::_setmode(::_fileno(stdin), _O_BINARY);
  ::_setmode(::_fileno(stdout), _O_BINARY);
}

size_t read_available(std::FILE* in, char* buffer, size_t size) {
  // ReadFile under _read returns what a pipe holds once it holds anything.
  const unsigned int want = size > INT_MAX ? INT_MAX : static_cast<unsigned int>(size);
  const int n = ::_read(::_fileno(in), buffer, want);
  return n > 0 ? static_cast<size_t>(n) : 0;
}

}  // namespace scenario
