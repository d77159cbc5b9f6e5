/*
 * The POSIX side has nothing to convert: arguments pass through as bytes, the console setup calls
 * do nothing, and read_available is a single read that is retried when a signal interrupts it.
 */
#include <unistd.h>

#include <cerrno>

#include "platform/console.h"

namespace scenario {

std::vector<std::string> program_arguments(int argc, char** argv) {
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{};
}

void use_utf8_console() {}

void use_binary_stdio() {}

size_t read_available(std::FILE* in, char* buffer, size_t size) {
  while (true) {
    const ssize_t n = ::read(::fileno(in), buffer, size);
    if (n >= 0) return static_cast<size_t>(n);
    if (errno != EINTR) return 0;
  }
}

}  // namespace scenario
