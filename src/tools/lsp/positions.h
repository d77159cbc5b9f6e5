#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

// The one place where positions cross between the client and the tools.
// The client counts lines at LF, CR LF and a lone CR, and characters in
// UTF-16 code units (or UTF-8 bytes when both sides agree on it). The
// tools read the code page 1252 view of the text (utf8_to_cp1252: one byte
// per code point), count lines at LF only and columns in bytes. So byte k
// of a view line is code point k of the same stretch of client text, lone
// CRs included, and only the unit counts differ.

namespace scenario::tools::lsp {

enum class PositionEncoding { kUtf16, kUtf8 };

/// A place as the client names it: 0-based line and character.
struct ClientPosition {
  int line = 0;
  int character = 0;
  friend bool operator==(const ClientPosition&, const ClientPosition&) = default;
};

/// A place in the code page 1252 view as the readers name it: 1-based line
/// counted at LF, 1-based byte column.
struct ViewPlace {
  int line = 1;
  int column = 1;
  friend bool operator==(const ViewPlace&, const ViewPlace&) = default;
};

/// Where each line of a UTF-8 text starts, for both counts. Holds a view of
/// the text, which must outlive it unchanged.
class TextPositions {
 public:
  explicit TextPositions(std::string_view utf8);

  /// The byte offset in the text of `p`. A character inside a code point
  /// (between the halves of a surrogate pair, inside a UTF-8 sequence)
  /// rounds down to its start; past the line's end it is the end of the
  /// line, before its line end; a line past the last is the end of the text.
  size_t offset(ClientPosition p, PositionEncoding encoding) const;

  /// The client position of `place`: a column past its line's end is the
  /// end of the line, before its line end; line 0 (the whole text) is 0:0;
  /// a line past the last is the end of the text.
  ClientPosition to_client(ViewPlace place, PositionEncoding encoding) const;

  /// The view place of `p`, rounded and clamped as offset() does.
  ViewPlace from_client(ClientPosition p, PositionEncoding encoding) const;

  /// Lines as the client counts them (a text ending in a line end has an
  /// empty last line).
  int client_line_count() const { return static_cast<int>(lines_.size()); }

 private:
  struct Line {
    size_t byte_start = 0;
    size_t byte_length = 0;  // without its line end
    size_t cp_start = 0;     // code points of the text before it
    size_t cp_length = 0;
    bool lone_cr = false;  // ends in a lone CR, so the view's line goes on
    bool ascii = true;     // every unit count is the byte count
    bool astral = false;   // holds a code point that takes two UTF-16 units
  };

  // Units of `line` before its code point `k` (at most its length).
  int units_before(const Line& line, size_t k, PositionEncoding encoding) const;
  // Code points of `line` before `units`, rounded down and clamped, and
  // the bytes they take.
  void code_points_before(const Line& line, int units, PositionEncoding encoding, size_t& cps,
                          size_t& bytes) const;
  ClientPosition end_of_text(PositionEncoding encoding) const;

  std::string_view text_;
  std::vector<Line> lines_;
  std::vector<size_t> view_lines_;  // the client line each view line starts with
};

}  // namespace scenario::tools::lsp
