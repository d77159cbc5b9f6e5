#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "compiler/diagnostic.h"
#include "compiler/row_kinds.h"

namespace scenario::authoring {

// The rows of a description text as an author sees them: one row per line,
// its items cut by the readers' own rule (compiler/item_scan.h), each with
// its place. The readers take items, not lines; what a line says as a row
// is for the tools that show a text to its author.

/// One item of a line: its text as written (a quoted item with its quotes),
/// its first column and the column past its end, both counted from 1 in
/// bytes.
struct RowItem {
  std::string_view text;
  int column = 0;
  int end_column = 0;
};

/// The items of one line (its line end stripped), one at a time, as the
/// item stream would read them there. A lone CR inside the line ends an
/// item and stands before the next one as a line end would; an unclosed
/// quote runs to the line's end.
class LineItems {
 public:
  explicit LineItems(std::string_view line) : line_(line) {}

  /// True when nothing but blanks is left.
  bool at_end();
  /// The column where the next item starts, once at_end() has been asked.
  int column() const { return static_cast<int>(pos_) + 1; }
  /// A text item, up to its separator; the separator is passed over.
  RowItem text();
  /// A number item: to a blank, a comma or a line end; the blanks and one
  /// separator after it are passed over.
  RowItem number();

 private:
  std::string_view line_;
  size_t pos_ = 0;
};

/// What a line is to the readers.
enum class RowRole {
  kPreamble,   // before the text's first "[generale]": nothing of it is read
  kStart,      // the item with "[generale]" that starts the reading
  kHeader,     // an item with "[" and "]" ("[curve]", "[fine]")
  kSeparator,  // an item with a hyphen, passed over in key position
  kRow,        // a key and its values
};

/// One line that holds an item.
struct TextRow {
  int line = 0;
  /// The whole line, without its line end.
  std::string_view text;
  RowRole role = RowRole::kPreamble;
  /// The zone the line stands in; none in the preamble. A header that ends
  /// the line description's general section is already in the features.
  std::optional<Zone> zone;
  /// The line's first item.
  RowItem key;
  /// kRow only: the first kind of the zone whose key test the key passes, or
  /// nullptr (no key word matches, or the key is longer than any item the
  /// readers take).
  const RowKind* kind = nullptr;
  /// With a kind: its values as the line holds them, each read as its type,
  /// as many as the line has up to the kind's count.
  std::vector<RowItem> values;
  /// With a kind: the items past its values, each read as a text.
  std::vector<RowItem> extra;
};

/// Whether an item is a header to the readers: a "[" and a "]" in it, and
/// no hyphen in front.
bool looks_like_header(std::string_view item);

/// Reads line `line_no` (its line end stripped) as a row, the zone before
/// it given in `zone` and moved on past it when the line starts or changes
/// one: what TextRowReader does for each line, for a reader that starts at
/// any line. False, and nothing changed, when the line holds no item.
bool read_line_row(std::string_view line, int line_no, bool line_text, std::optional<Zone>& zone,
                   TextRow& row);

/// The rows of one text, line by line, without keeping them: a long text
/// costs one row at a time.
class TextRowReader {
 public:
  /// `text` must outlive the reader and every row it gives.
  TextRowReader(SourceOrigin::File file, std::string_view text);

  /// The next line that holds an item, or false past the last.
  bool next(TextRow& row);
  /// The text's lines, as split_lines cuts them: element k is line k + 1.
  const std::vector<std::string_view>& lines() const { return lines_; }

 private:
  bool line_text_;
  std::vector<std::string_view> lines_;
  size_t next_line_ = 0;
  std::optional<Zone> zone_;
};

/// Every row of a text; the next row of rows[i] is rows[i + 1]. The rows
/// point into `text`.
std::vector<TextRow> text_rows(SourceOrigin::File file, std::string_view text);

/// The first item of the first line after line `line` that holds one, and
/// that line's number; nothing when no later line holds an item.
struct LineKey {
  int line = 0;
  RowItem key;
};
std::optional<LineKey> next_key(const std::vector<std::string_view>& lines, int line);

}  // namespace scenario::authoring
