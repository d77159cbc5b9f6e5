/*
 * Converts between code page 1252 bytes and UTF-8, and rewrites code page 1252 text for terminals,
 * a caret display or XML. Every conversion works one byte or one code point at a time. Going from
 * code page 1252 to UTF-8, code_point turns a byte into a code point and append_utf8 writes it
 * out. Going the other way, next_code_point cuts the UTF-8 and cp1252_byte finds each byte. That
 * keeps byte k of a line equal to code point k, so columns agree between both forms.
 */
#include "authoring/text/text_encoding.h"

#include <cstdint>

namespace scenario::authoring {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// 0x80 .. 0x9F; 0 marks the five bytes the code page leaves undefined.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Bytes below 0x80 and from 0xA0 up are their own code points; only 0x80..0x9F go through the
// table, indexed by byte minus 0x80.
char32_t code_point(unsigned char byte) {
  if (byte < 0x80 || byte >= 0xA0) return byte;
  const char32_t cp = kHighControls[byte - 0x80];
  return cp == 0 ? kReplacement : cp;
}

// Three bytes at most suffice because every code point passed in here comes from code_point or is
// kReplacement, and all of those lie below U+10000.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The byte code page 1252 gives `cp`, or 0 when it holds no such character.
unsigned char cp1252_byte(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<unsigned char>(cp);
  switch (cp) {
    // Undefined in the code page: Windows maps them to these code points
    // and back, so a text that held such a byte keeps it.
    case 0x81:
    case 0x8D:
    case 0x8F:
    case 0x90:
    case 0x9D:
      return static_cast<unsigned char>(cp);
    default:
      break;
  }
  // A linear search over the 32 entries is the only reverse lookup. A zero entry cannot match,
  // because a cp of 0 already returned at the first test.
  for (int i = 0; i < 32; ++i) {
    if (kHighControls[i] == cp) return static_cast<unsigned char>(0x80 + i);
  }
  return 0;
}

}  // namespace

// The caller must keep at below utf8.size(). For example, C3 A9 gives lead 0xC3 and length 2, so
// cp is 0x03, then (0x03 << 6) | 0x29 = 0xE9, and at moves by 2. An overlong E0 80 80 builds cp 0,
// which is below 0x800, so it yields U+FFFD and at moves by only 1.
char32_t next_code_point(std::string_view utf8, size_t& at) {
  const auto lead = static_cast<unsigned char>(utf8[at]);
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  size_t length = 0;
  char32_t cp = 0;
  char32_t least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1F;
    least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0F;
    least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07;
    least = 0x10000;
  }
  // The subtraction cannot wrap, because at is below the size. On any failure only the lead byte
  // is consumed, so the next call starts at the following byte.
  if (length == 0 || utf8.size() - at < length) {
    ++at;
    return kReplacement;
  }
  for (size_t k = 1; k < length; ++k) {
    const auto b = static_cast<unsigned char>(utf8[at + k]);
    if ((b & 0xC0) != 0x80) {
      ++at;
      return kReplacement;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // Sequences that decode but are overlong, beyond U+10FFFF or surrogates are each refused here as
  // one U+FFFD.
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++at;
    return kReplacement;
  }
  at += length;
  return cp;
}

Cp1252Text utf8_to_cp1252(std::string_view utf8) {
  Cp1252Text out;
  out.bytes.reserve(utf8.size());
  int line = 1;
  size_t line_start = 0;
  for (size_t at = 0; at < utf8.size();) {
    const char32_t cp = next_code_point(utf8, at);
    const unsigned char byte = cp1252_byte(cp);
    // U+0000 is held (byte 0); cp1252_byte's 0 means "none" only for others.
    if (byte == 0 && cp != 0) {
      // The column is counted in output bytes since the last LF. Since every code point becomes
      // exactly one byte, this is also its code point column in the UTF-8 line.
      out.unheld.push_back(
          {out.bytes.size(), line, static_cast<int>(out.bytes.size() - line_start) + 1, cp});
      out.bytes += '?';
    } else {
      out.bytes += static_cast<char>(byte);
    }
    // The line count moves on only after the LF's own byte is written, so line_start is the offset
    // of the next line's first byte.
    if (cp == '\n') {
      ++line;
      line_start = out.bytes.size();
    }
  }
  return out;
}

std::string cp1252_to_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) append_utf8(out, code_point(static_cast<unsigned char>(c)));
  return out;
}

namespace {
bool is_control(unsigned char b) { return b < 0x20 || b == 0x7F; }
}  // namespace

// The scan works byte by byte, which is sound because UTF-8 lead and continuation bytes are all
// 0x80 or above and pass untouched. For example, byte 0x1B becomes the four characters \x1b.
std::string escape_controls(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  constexpr char kHex[] = "0123456789abcdef";
  for (const char c : utf8) {
    const auto b = static_cast<unsigned char>(c);
    if (is_control(b)) {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

std::string printable_line(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    // Exactly one code point is emitted per input byte, so each display column matches one byte
    // column of the line.
    append_utf8(out, c != '\t' && is_control(b) ? kReplacement : code_point(b));
  }
  return out;
}

std::string xml_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const char32_t cp = code_point(static_cast<unsigned char>(c));
    switch (cp) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        // Tab, LF and CR are kept; any other control, including 0x7F, becomes U+FFFD.
        if ((cp < 0x20 && cp != '\t' && cp != '\n' && cp != '\r') || cp == 0x7F) {
          append_utf8(out, kReplacement);
        } else {
          append_utf8(out, cp);
        }
    }
  }
  return out;
}

}  // namespace scenario::authoring
