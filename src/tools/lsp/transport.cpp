#include "tools/lsp/transport.h"

#include <algorithm>
#include <string>
#include <utility>

namespace scenario::tools::lsp {
namespace {

constexpr std::string_view kLengthName = "content-length";
// What a lost reader looks for to find the next frame.
constexpr std::string_view kResyncMark = "content-length:";

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return lower(x) == lower(y); });
}

bool is_token_char(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Decimal digits only: no sign, no blank inside, no hexadecimal; false when
// the value does not fit.
bool parse_length(std::string_view text, uint64_t& value) {
  if (text.empty()) return false;
  value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    const auto digit = static_cast<uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return false;
    value = value * 10 + digit;
  }
  return true;
}

// Only the charset parameter matters; the media type itself is the
// client's business, and every client in use sends UTF-8.
bool charset_is_utf8(std::string_view content_type) {
  size_t at = content_type.find(';');
  while (at != std::string_view::npos) {
    content_type.remove_prefix(at + 1);
    at = content_type.find(';');
    const std::string_view parameter = content_type.substr(0, at);
    const size_t equals = parameter.find('=');
    if (equals == std::string_view::npos) continue;
    if (!same_name(trimmed(parameter.substr(0, equals)), "charset")) continue;
    std::string_view value = trimmed(parameter.substr(equals + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    if (!same_name(value, "utf-8") && !same_name(value, "utf8")) return false;
  }
  return true;
}

}  // namespace

std::vector<Frame> FrameReader::feed(std::string_view bytes) {
  std::vector<Frame> frames;
  while (!bytes.empty()) {
    if (state_ == State::kBody) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(remaining_, bytes.size()));
      body_.append(bytes.substr(0, n));
      bytes.remove_prefix(n);
      remaining_ -= n;
      if (remaining_ == 0) {
        frames.push_back({Frame::Kind::kMessage, std::move(body_), {}});
        body_ = std::string();
        start_header();
      }
    } else if (state_ == State::kSkip) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(remaining_, bytes.size()));
      bytes.remove_prefix(n);
      remaining_ -= n;
      if (remaining_ == 0) start_header();
    } else {
      take_byte(bytes.front(), frames);
      bytes.remove_prefix(1);
    }
  }
  return frames;
}

bool FrameReader::inside_frame() const {
  switch (state_) {
    case State::kHeader:
      return header_lines_ > 0 || !line_.empty() || line_too_long_;
    case State::kBody:
    case State::kSkip:
      return true;
    case State::kResync:
      break;
  }
  return false;
}

void FrameReader::start_header() {
  state_ = State::kHeader;
  line_.clear();
  line_too_long_ = false;
  header_lines_ = 0;
  has_length_ = false;
  length_ = 0;
  header_fault_.clear();
}

void FrameReader::take_byte(char c, std::vector<Frame>& frames) {
  if (state_ == State::kResync) {
    // No part of the mark recurs inside it, so a mismatch restarts the
    // match at this very character.
    if (lower(c) != kResyncMark[resync_matched_]) resync_matched_ = 0;
    if (lower(c) == kResyncMark[resync_matched_] && ++resync_matched_ == kResyncMark.size()) {
      resync_matched_ = 0;
      start_header();
      line_ = "Content-Length:";
    }
    return;
  }
  if (c == '\n') {
    end_header_line(frames);
    return;
  }
  if (line_too_long_) return;
  if (line_.size() == kMaxHeaderLineBytes) {
    // The rest of the line is dropped; the block is read on to its end, so
    // that a body whose length is known can still be skipped exactly.
    line_too_long_ = true;
    if (header_fault_.empty()) header_fault_ = "a header line longer than 8 KiB";
    line_.clear();
    return;
  }
  line_ += c;
}

void FrameReader::end_header_line(std::vector<Frame>& frames) {
  if (!line_.empty() && line_.back() == '\r') line_.pop_back();
  const bool was_too_long = line_too_long_;
  line_too_long_ = false;
  if (line_.empty() && !was_too_long) {
    // Blank lines before a block are tolerated; after one, the block ends.
    if (header_lines_ > 0) end_header_block(frames);
    return;
  }
  const std::string line = std::exchange(line_, std::string());
  if (++header_lines_ > kMaxHeaderLines && header_fault_.empty()) {
    header_fault_ = "more than 32 header lines";
  }
  if (was_too_long) return;
  const size_t colon = line.find(':');
  const std::string_view name = std::string_view(line).substr(0, colon);
  if (colon == std::string::npos || name.empty() ||
      !std::all_of(name.begin(), name.end(), is_token_char)) {
    if (header_fault_.empty()) header_fault_ = "a line that is no header";
    return;
  }
  const std::string_view value = trimmed(std::string_view(line).substr(colon + 1));
  if (same_name(name, kLengthName)) {
    uint64_t length = 0;
    if (!parse_length(value, length)) {
      if (header_fault_.empty()) header_fault_ = "a Content-Length that is no length";
    } else if (has_length_ && length != length_) {
      if (header_fault_.empty()) header_fault_ = "two different Content-Length headers";
    } else {
      has_length_ = true;
      length_ = length;
    }
  } else if (same_name(name, "content-type") && !charset_is_utf8(value)) {
    if (header_fault_.empty()) header_fault_ = "a charset other than UTF-8";
  }
}

void FrameReader::end_header_block(std::vector<Frame>& frames) {
  if (!has_length_ && header_fault_.empty()) header_fault_ = "no Content-Length header";
  if (!header_fault_.empty()) {
    frames.push_back({Frame::Kind::kBadHeader, {}, header_fault_});
    if (has_length_ && length_ > 0) {
      // The length is known: the body is skipped, and the next frame
      // read where the peer meant it to start.
      state_ = State::kSkip;
      remaining_ = length_;
    } else if (has_length_) {
      start_header();
    } else {
      // Where the body ends is unknown: the next frame is found by its header.
      state_ = State::kResync;
      resync_matched_ = 0;
    }
    return;
  }
  if (length_ > kMaxBodyBytes) {
    frames.push_back({Frame::Kind::kTooLarge, {}, "a body larger than 256 MiB"});
    state_ = State::kSkip;
    remaining_ = length_;
    return;
  }
  if (length_ == 0) {
    frames.push_back({Frame::Kind::kMessage, {}, {}});
    start_header();
    return;
  }
  state_ = State::kBody;
  remaining_ = length_;
}

std::string frame(std::string_view json) {
  std::string out = "Content-Length: " + std::to_string(json.size()) + "\r\n\r\n";
  out += json;
  return out;
}

}  // namespace scenario::tools::lsp
