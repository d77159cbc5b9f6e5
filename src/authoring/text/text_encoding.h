#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace scenario::authoring {

/// The compiled files and source texts hold one byte per character in code
/// page 1252; JSON and SVG want UTF-8. Bytes that code page leaves undefined
/// become U+FFFD. Control characters pass through unchanged.
std::string cp1252_to_utf8(std::string_view text);

/// UTF-8 text with every control character (below 0x20, and 0x7F) written
/// as \xNN: a message quotes the author's items, and a raw escape or form
/// feed would reach the terminal.
std::string escape_controls(std::string_view utf8);

/// cp1252_to_utf8 for one line shown as it is: control characters other
/// than a tab become U+FFFD, one column each, so that a caret under the
/// line still lines up.
std::string printable_line(std::string_view text);

/// cp1252_to_utf8, then escaped for XML character data and attribute
/// values. Control characters that XML 1.0 forbids become U+FFFD.
std::string xml_text(std::string_view text);

/// The code point of the UTF-8 sequence at `at`, and `at` moved past it. A
/// byte that starts no well-formed sequence (a stray continuation, a cut or
/// overlong sequence, a surrogate, anything past U+10FFFF) is one code point
/// of its own, U+FFFD, so that every byte belongs to exactly one code point
/// and any text, well formed or not, is walked the same way everywhere.
char32_t next_code_point(std::string_view utf8, size_t& at);

/// A character of UTF-8 text that code page 1252 cannot hold.
struct UnheldCharacter {
  size_t offset = 0;  ///< byte offset in the converted text, where "?" stands
  int line = 0;       ///< 1-based, lines counted at LF as the readers count them
  int column = 0;     ///< 1-based byte column in that line
  char32_t code_point = 0;
};

struct Cp1252Text {
  std::string bytes;
  std::vector<UnheldCharacter> unheld;
};

/// UTF-8 text as code page 1252 bytes, exactly one byte per code point, so
/// that byte k of a line is code point k of the UTF-8 line. The code points
/// of the five bytes the code page leaves undefined (U+0081, U+008D, U+008F,
/// U+0090, U+009D) become those bytes, as Windows converts them both ways;
/// every other code point the code page cannot hold becomes "?" and is
/// listed in `unheld` with its place.
Cp1252Text utf8_to_cp1252(std::string_view utf8);

}  // namespace scenario::authoring
