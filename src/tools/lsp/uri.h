#pragma once

#include <optional>
#include <string>
#include <string_view>

// The client names documents by URI; the tools read files by path. A
// server on Windows gets "file:///c%3A/..." from one client and
// "file:///C:/..." from another for the same file, so documents are
// compared by a normalized path, never by the URI's text. Both path styles
// are pure text work, tested on every host.

namespace scenario::tools::lsp {

enum class PathStyle { kPosix, kWindows };

/// The style of the host's own paths.
PathStyle host_path_style();

/// The UTF-8 path a "file:" URI names, percent-decoding included, or none:
/// another scheme ("untitled:"), a path holding a NUL byte, or on POSIX a
/// file on another host ("file://server/..."). On Windows "/C:/x" and
/// "/c%3A/x" give "C:\x" and "file://server/share/x" gives
/// "\\server\share\x". "localhost" is no other host. A '%' that starts no
/// escape stays as it is.
std::optional<std::string> uri_to_path(std::string_view uri, PathStyle style);

/// The "file:" URI of an absolute UTF-8 path: every byte but the
/// unreserved characters and the separators escaped.
std::string path_to_uri(std::string_view path, PathStyle style);

/// The form two paths of one file share: separators alike; on Windows
/// forward slashes become backslashes and ASCII letters lower case, as its
/// file systems ignore their case.
std::string normalized_path(std::string_view path, PathStyle style);

/// `uri` with its last segment replaced by `name`, escaped: the URI of a
/// file beside it, spelt as the client spells the folder. Query and
/// fragment are dropped.
std::string sibling_uri(std::string_view uri, std::string_view name);

/// `text` with every byte but A-Z a-z 0-9 - . _ ~ as %XX.
std::string percent_encoded(std::string_view text);

}  // namespace scenario::tools::lsp
