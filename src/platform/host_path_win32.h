#pragma once

#include <string>

// For the *_win32 units alone.

namespace scenario {

/// `path` as the wide Win32 functions take it, with the extended-length
/// prefix when it is too long for the plain form (a long relative path made
/// absolute first).
std::wstring wide_host_path(const std::string& path);

}  // namespace scenario
