/*
 * Converts between "file:" URIs and host paths as pure text, for either path style on any host.
 * uri_to_path strips the scheme and any query or fragment, splits off the authority, then
 * percent-decodes and reshapes the rest for the chosen style. path_to_uri runs the other way,
 * using encoded_except to escape every byte that is neither unreserved nor a separator.
 * normalized_path gives two spellings of one path the same text so they can be compared.
 * sibling_uri swaps the last segment of a URI in place.
 */
#include "tools/lsp/uri.h"

#include "platform/host_path.h"

namespace scenario::tools::lsp {
namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool is_unreserved(char c) {
  return is_letter(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string percent_decoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // `i + 2 < text.size()` checks that both hex digits exist, so a trailing "%4" or "%" is copied
    // through unchanged.
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
        hex_value(text[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool same_ascii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string with_backslashes(std::string text) {
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
  return text;
}

// Escapes all but the unreserved characters and `keep`.
std::string encoded_except(std::string_view text, std::string_view keep) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (is_unreserved(c) || keep.find(c) != std::string_view::npos) {
      out += c;
    } else {
      // The cast to unsigned char keeps bytes at or above 0x80 from going negative, so the UTF-8
      // byte 0xC3 becomes "%C3".
      const auto b = static_cast<unsigned char>(c);
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
    }
  }
  return out;
}

}  // namespace

PathStyle host_path_style() {
  return host_path_separator() == '\\' ? PathStyle::kWindows : PathStyle::kPosix;
}

std::optional<std::string> uri_to_path(std::string_view uri, PathStyle style) {
  constexpr std::string_view kScheme = "file:";
  if (uri.size() < kScheme.size() || !same_ascii(uri.substr(0, kScheme.size()), kScheme)) {
    return std::nullopt;
  }
  std::string_view rest = uri.substr(kScheme.size());
  // The query and fragment are cut before decoding, so an escaped "%3F" stays part of the path.
  rest = rest.substr(0, rest.find_first_of("?#"));
  std::string authority;
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    const size_t slash = rest.find('/');
    authority = percent_decoded(rest.substr(0, slash));
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    if (same_ascii(authority, "localhost")) authority.clear();
  }
  const std::string path = percent_decoded(rest);
  // A NUL would cut the path short in every file function.
  if (path.find('\0') != std::string::npos || authority.find('\0') != std::string::npos) {
    return std::nullopt;
  }
  if (style == PathStyle::kPosix) {
    if (!authority.empty() || path.empty() || path.front() != '/') return std::nullopt;
    return path;
  }
  if (!authority.empty()) return "\\\\" + authority + with_backslashes(path);
  if (path.empty() || path.front() != '/') return std::nullopt;
  // Decoding has already turned "/c%3A/x" into "/c:/x", so both spellings reach this test, and
  // either one gives "C:\x".
  if (path.size() >= 3 && is_letter(path[1]) && path[2] == ':' &&
      (path.size() == 3 || path[3] == '/' || path[3] == '\\')) {
    std::string drive = {upper(path[1]), ':'};
    // A bare "/C:" becomes "C:\", which names the drive's root rather than its current folder.
    return drive + (path.size() == 3 ? "\\" : with_backslashes(path.substr(3)));
  }
  return with_backslashes(path);
}

std::string path_to_uri(std::string_view path, PathStyle style) {
  if (style == PathStyle::kPosix) return "file://" + encoded_except(path, "/");
  std::string slashed(path);
  for (char& c : slashed) {
    if (c == '\\') c = '/';
  }
  if (slashed.substr(0, 2) == "//") {
    const std::string_view rest = std::string_view(slashed).substr(2);
    const size_t slash = rest.find('/');
    return "file://" + encoded_except(rest.substr(0, slash), "") +
           (slash == std::string_view::npos ? "" : encoded_except(rest.substr(slash), "/"));
  }
  if (slashed.size() >= 2 && is_letter(slashed[0]) && slashed[1] == ':') {
    return "file:///" + std::string{upper(slashed[0]), ':'} +
           encoded_except(std::string_view(slashed).substr(2), "/");
  }
  return "file://" + encoded_except(slashed, "/");
}

std::string normalized_path(std::string_view path, PathStyle style) {
  std::string out;
  out.reserve(path.size());
  const char separator = style == PathStyle::kWindows ? '\\' : '/';
  for (size_t i = 0; i < path.size(); ++i) {
    char c = path[i];
    if (style == PathStyle::kWindows) {
      if (c == '/') c = '\\';
      c = lower(c);
    }
    // A doubled separator names the same folder, but a UNC path's leading
    // pair is its own.
    if (c == separator && !out.empty() && out.back() == separator && i > 1) continue;
    out += c;
  }
  return out;
}

std::string sibling_uri(std::string_view uri, std::string_view name) {
  uri = uri.substr(0, uri.find_first_of("?#"));
  size_t cut = uri.rfind('/');
  if (cut == std::string_view::npos) cut = uri.find(':');
  return std::string(uri.substr(0, cut == std::string_view::npos ? 0 : cut + 1)) +
         percent_encoded(name);
}

std::string percent_encoded(std::string_view text) { return encoded_except(text, ""); }

}  // namespace scenario::tools::lsp
