#include "authoring/text/shown_text.h"

#include <algorithm>

#include "authoring/text/text_encoding.h"

namespace scenario::authoring {
namespace {

constexpr char kEllipsisCp1252 = '\x85';

bool continues_character(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

size_t characters(std::string_view utf8) {
  return static_cast<size_t>(
      std::count_if(utf8.begin(), utf8.end(), [](char c) { return !continues_character(c); }));
}

/// Byte offset just past the first `n` characters of `utf8`.
size_t after_characters(std::string_view utf8, size_t n) {
  size_t i = 0;
  for (size_t seen = 0; i < utf8.size(); ++i) {
    if (!continues_character(utf8[i]) && seen++ == n) break;
  }
  return i;
}

/// Byte offset where the last `n` characters of `utf8` begin.
size_t before_last_characters(std::string_view utf8, size_t n) {
  size_t i = utf8.size();
  for (size_t seen = 0; i > 0 && seen < n;) {
    --i;
    if (!continues_character(utf8[i])) ++seen;
  }
  return i;
}

/// `utf8` in at most `width` characters: two thirds of them from its start,
/// the rest from its end, "…" between.
std::string cut_middle(std::string_view utf8, size_t width) {
  const size_t head = (width - 1) * 2 / 3;
  const size_t tail = width - 1 - head;
  std::string out(utf8.substr(0, after_characters(utf8, head)));
  out += kEllipsis;
  out += utf8.substr(before_last_characters(utf8, tail));
  return out;
}

}  // namespace

std::string clipped_item(std::string_view cp1252) {
  if (cp1252.size() <= kShownItemWidth) return std::string(cp1252);
  // One byte is one character here.
  const size_t head = (kShownItemWidth - 1) * 2 / 3;
  const size_t tail = kShownItemWidth - 1 - head;
  std::string out(cp1252.substr(0, head));
  out += kEllipsisCp1252;
  out += cp1252.substr(cp1252.size() - tail);
  return out;
}

std::string shown_item(std::string_view cp1252) { return cp1252_to_utf8(clipped_item(cp1252)); }

std::string shown_message(std::string_view utf8) {
  // No quoted stretch can be too wide in a short message.
  if (utf8.size() <= kShownItemWidth + 2) return std::string(utf8);
  std::string out;
  out.reserve(std::min(utf8.size(), kShownMessageWidth * 4));
  size_t start = 0;
  for (bool quoted = false;; quoted = !quoted) {
    const size_t quote = utf8.find('"', start);
    const std::string_view part = utf8.substr(
        start, quote == std::string_view::npos ? std::string_view::npos : quote - start);
    if (quoted && characters(part) > kShownItemWidth) {
      out += cut_middle(part, kShownItemWidth);
    } else {
      out += part;
    }
    if (quote == std::string_view::npos) break;
    out += '"';
    start = quote + 1;
  }
  if (characters(out) > kShownMessageWidth) return cut_middle(out, kShownMessageWidth);
  return out;
}

}  // namespace scenario::authoring
