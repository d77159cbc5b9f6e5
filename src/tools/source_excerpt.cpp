#include "tools/source_excerpt.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "tools/text_encoding.h"

namespace scenario::tools {
namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026 in UTF-8
constexpr char kEllipsisCp1252 = '\x85';

std::atomic<size_t> index_builds{0};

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

SourceLines::SourceLines(std::string_view text) : text_(text), starts_{0} {
  ++index_builds;
  for (size_t nl = text.find('\n'); nl != std::string_view::npos; nl = text.find('\n', nl + 1)) {
    starts_.push_back(nl + 1);
  }
}

std::string_view SourceLines::line(int line) const {
  if (line < 1 || static_cast<size_t>(line) > starts_.size()) return {};
  const auto n = static_cast<size_t>(line);
  const size_t start = starts_[n - 1];
  const size_t end = n < starts_.size() ? starts_[n] - 1 : text_.size();
  std::string_view l = text_.substr(start, end - start);
  if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
  return l;
}

size_t SourceLines::builds() { return index_builds; }

std::string_view nth_line(std::string_view text, int line) {
  if (line < 1) return {};
  size_t start = 0;
  for (int n = 1; n < line; ++n) {
    const size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) return {};
    start = nl + 1;
  }
  size_t end = text.find('\n', start);
  if (end == std::string_view::npos) end = text.size();
  std::string_view l = text.substr(start, end - start);
  if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
  return l;
}

std::string source_excerpt(std::string_view line, int column, int end_column) {
  if (line.empty()) return {};
  // Columns count bytes: one byte is one character of code page 1252.
  const auto width = static_cast<int64_t>(line.size());
  const int64_t col = std::clamp<int64_t>(column, 1, width + 1);
  // The shown stretch is columns from + 1 .. to.
  int64_t from = 0;
  int64_t to = width;
  if (width > static_cast<int64_t>(kShownLineWidth)) {
    const auto shown = static_cast<int64_t>(kShownLineWidth);
    from = std::max<int64_t>(0, col - 1 - static_cast<int64_t>(kShownLeadWidth));
    to = std::min(width, from + shown);
    from = std::max<int64_t>(0, to - shown);
  }
  std::string out;
  if (from > 0) out += kEllipsis;
  out += printable_line(line.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
  if (to < width) out += kEllipsis;
  out += '\n';
  if (from > 0) out += ' ';
  // Tabs stay tabs under the line, so that the caret lines up in any
  // terminal.
  for (int64_t i = from + 1; i < col; ++i) {
    out += line[static_cast<size_t>(i - 1)] == '\t' ? '\t' : ' ';
  }
  out += '^';
  const int64_t end = std::min<int64_t>(end_column, width + 1);
  for (int64_t i = col + 1; i < end; ++i) {
    if (i > to) {
      out += kEllipsis;
      break;
    }
    out += '~';
  }
  out += '\n';
  return out;
}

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

}  // namespace scenario::tools
