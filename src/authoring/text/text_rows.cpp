/*
 * Reads a description text line by line as rows, cutting each line into items with the readers'
 * own scan functions. read_line_row does the work for one line, carrying a zone from line to line:
 * it stays empty until a "[generale]" item appears, then headers may move it on. TextRowReader
 * feeds read_line_row its lines in order, keeping the zone between calls. text_rows collects every
 * row, and next_key looks ahead for the first later line that holds an item.
 */
#include "authoring/text/text_rows.h"

#include "compiler/item_scan.h"
#include "compiler/item_stream.h"
#include "sources/text_lines.h"

namespace scenario::authoring {

// This moves pos_ past the blanks as well as testing, so text() and number() call it first to
// stand at an item's start.
bool LineItems::at_end() {
  pos_ = skip_space(line_, pos_);
  return pos_ >= line_.size();
}

namespace {

// Offsets become 1-based columns, so an item spanning bytes 4..7 gets column 5 and end_column 8.
RowItem row_item(std::string_view line, const ItemSpan& span) {
  return {line.substr(span.begin, span.end - span.begin), static_cast<int>(span.begin) + 1,
          static_cast<int>(span.end) + 1};
}

}  // namespace

RowItem LineItems::text() {
  at_end();
  const ItemSpan span = text_item(line_, pos_);
  pos_ = after_separator(line_, span.stop);
  return row_item(line_, span);
}

RowItem LineItems::number() {
  at_end();
  const ItemSpan span = number_item(line_, pos_);
  pos_ = after_separator(line_, span.stop);
  return row_item(line_, span);
}

bool looks_like_header(std::string_view item) {
  return item.find('[') != std::string_view::npos && item.find(']') != std::string_view::npos &&
         !item.starts_with("-");
}

TextRowReader::TextRowReader(SourceOrigin::File file, std::string_view text)
    : line_text_(file == SourceOrigin::File::kLineDescription), lines_(split_lines(text)) {}

bool read_line_row(std::string_view line, int line_no, bool line_text, std::optional<Zone>& zone,
                   TextRow& row) {
  LineItems items(line);
  if (items.at_end()) return false;
  row.line = line_no;
  row.text = line;
  row.key = items.text();
  row.kind = nullptr;
  row.values.clear();
  row.extra.clear();
  const std::string_view key = row.key.text;
  if (!zone) {
    row.role = RowRole::kPreamble;
    // The match ignores case and accepts the text anywhere in the key, so any key containing it
    // starts the reading.
    if (contains_ignoring_case(key, "[generale]")) {
      row.role = RowRole::kStart;
      zone = line_text ? Zone::kLineGeneral : Zone::kTrain;
    }
    row.zone = zone;
    return true;
  }
  // A hyphen anywhere in the key makes a separator, so it is tested before the header test.
  if (key.find('-') != std::string_view::npos) {
    row.role = RowRole::kSeparator;
  } else if (looks_like_header(key)) {
    row.role = RowRole::kHeader;
    // Only the first header after the general section changes the zone; later headers in the
    // feature zone leave it as it is.
    if (zone == Zone::kLineGeneral) zone = Zone::kLineFeature;
  } else {
    row.role = RowRole::kRow;
  }
  row.zone = zone;
  // An item the readers refuse to read (its quotes aside) stops the text
  // there: matching it against every key word would only cost time that
  // grows with it.
  if (row.role != RowRole::kRow || key.size() > ItemStream::kMaxTextItem + 2) return true;
  for (const RowKind& k : row_kinds(*zone)) {
    if (key_matches(k, key)) {
      row.kind = &k;
      break;
    }
  }
  if (row.kind == nullptr) return true;
  // Each value is read with its kind's type, so a number stops at a blank or comma while a text
  // runs to its separator. A short line leaves fewer values, and whatever follows the expected
  // values goes to extra.
  for (const RowValue& expected : row.kind->values) {
    if (items.at_end()) break;
    row.values.push_back(expected.type == ValueType::kText ? items.text() : items.number());
  }
  while (!items.at_end()) row.extra.push_back(items.text());
  return true;
}

bool TextRowReader::next(TextRow& row) {
  while (next_line_ < lines_.size()) {
    const std::string_view line = lines_[next_line_++];
    // next_line_ has already moved on, so it is the 1-based number of the line just read.
    if (read_line_row(line, static_cast<int>(next_line_), line_text_, zone_, row)) return true;
  }
  return false;
}

std::vector<TextRow> text_rows(SourceOrigin::File file, std::string_view text) {
  std::vector<TextRow> rows;
  TextRowReader reader(file, text);
  TextRow row;
  while (reader.next(row)) rows.push_back(row);
  return rows;
}

std::optional<LineKey> next_key(const std::vector<std::string_view>& lines, int line) {
  // The 1-based line number is also the index of the line after it, so the search starts one line
  // past line.
  for (size_t n = static_cast<size_t>(line); n < lines.size(); ++n) {
    LineItems items(lines[n]);
    if (!items.at_end()) return LineKey{static_cast<int>(n) + 1, items.text()};
  }
  return std::nullopt;
}

}  // namespace scenario::authoring
