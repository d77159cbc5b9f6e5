#include "compiler/item_stream.h"

#include <limits>

#include "compiler/item_scan.h"
#include "model/run_failure.h"

namespace scenario {

ItemStream::ItemStream(std::string text) : text_(std::move(text)) {}

bool ItemStream::at_end() const {
  for (size_t i = pos_; i < text_.size(); ++i) {
    if (!is_space(text_[i])) return false;
  }
  return true;
}

void ItemStream::advance(size_t to) {
  for (; pos_ < to; ++pos_) {
    const char c = text_[pos_];
    // Lines are counted at LF only (CR LF being one line end), as check,
    // its source excerpts and the rule for carried texts count them: a
    // lone CR still ends an item, but numbering lines there too would put
    // every later diagnostic on another line than the one shown.
    if (c == '\n') {
      ++line_;
      line_start_ = pos_ + 1;
      line_starts_.push_back(line_start_);
    }
  }
}

std::string_view ItemStream::line_text(int line) const {
  if (line < 1 || static_cast<size_t>(line) > line_starts_.size()) return {};
  const size_t start = line_starts_[static_cast<size_t>(line) - 1];
  size_t end = text_.find('\n', start);
  if (end == std::string::npos) end = text_.size();
  if (end > start && text_[end - 1] == '\r') --end;
  return std::string_view(text_).substr(start, end - start);
}

void ItemStream::skip_to_line(int line) {
  while (line_ < line && pos_ < text_.size()) advance(pos_ + 1);
}

void ItemStream::fail(const std::string& what) const {
  throw RunFailure("line " + std::to_string(last_line_) + ", column " +
                       std::to_string(last_column_) + ": " + what,
                   last_line_, last_column_, last_item_);
}

void ItemStream::begin_item() {
  // Line ends are skipped with the blanks: a blank line carries no item, and
  // a line end right after a comma does not make an extra empty item.
  advance(skip_space(text_, pos_));
  last_line_ = line_;
  last_column_ = static_cast<int>(pos_ - line_start_) + 1;
  last_item_.clear();
  if (pos_ >= text_.size()) fail("read past the end of the text");
}

void ItemStream::consume_separator() { advance(after_separator(text_, pos_)); }

std::string ItemStream::read_text() {
  begin_item();
  const size_t start = pos_;
  const ItemSpan span = text_item(text_, pos_);
  if (span.unterminated_quote) {
    last_item_ = text_.substr(start);
    fail("a quoted item has no closing quote");
  }
  std::string item(text_value(text_, span));
  advance(span.stop);
  last_item_ = text_.substr(start, pos_ - start);
  while (!last_item_.empty() && is_blank(last_item_.back())) last_item_.pop_back();
  consume_separator();
  if (item.size() > kMaxTextItem) fail("a text item longer than 32767 characters");
  note_item();
  return item;
}

int64_t ItemStream::read_number(int64_t lo, int64_t hi, const char* type) {
  begin_item();
  // An item at a comma is empty, and reads as 0.
  const ItemSpan span = number_item(text_, pos_);
  last_item_ = text_.substr(span.begin, span.end - span.begin);
  advance(span.stop);
  consume_separator();
  const WholeNumber n = whole_number(last_item_);
  if (n.form == NumberForm::kNotWhole) fail("\"" + last_item_ + "\" is not a whole number");
  if (n.form == NumberForm::kTooLong || n.value < lo || n.value > hi) {
    fail("\"" + last_item_ + "\" is out of the " + type + " range");
  }
  note_item();
  return n.value;
}

int32_t ItemStream::read_long() {
  return static_cast<int32_t>(read_number(std::numeric_limits<int32_t>::min(),
                                          std::numeric_limits<int32_t>::max(), "long"));
}

int16_t ItemStream::read_integer() {
  return static_cast<int16_t>(read_number(std::numeric_limits<int16_t>::min(),
                                          std::numeric_limits<int16_t>::max(), "integer"));
}

uint8_t ItemStream::read_byte() { return static_cast<uint8_t>(read_number(0, 255, "byte")); }

}  // namespace scenario
