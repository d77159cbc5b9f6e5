#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace scenario::test_support {

/// Every byte of the file. A file that cannot be opened fails the test and
/// reads as empty, so that an expected empty file never passes for a
/// missing one.
inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read '" << path.string() << "'";
    return {};
  }
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// Writes `bytes` as the whole file, unchanged (binary: no line-end
/// translation on Windows). A file that cannot be written fails the test.
inline void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) ADD_FAILURE() << "cannot write '" << path.string() << "'";
}

}  // namespace scenario::test_support
