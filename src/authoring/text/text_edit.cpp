/*
 * Applies a batch of edits, given as line and column ranges, to a text in one pass. Each range end
 * becomes a byte offset through the table of line starts. The cuts are sorted by their start, and
 * the text between them is copied with each replacement put in its place.
 */
#include "authoring/text/text_edit.h"

#include <algorithm>

namespace scenario::authoring {
namespace {

/// Byte offsets of the line starts, line 1 first.
std::vector<size_t> line_starts(const std::string& text) {
  std::vector<size_t> starts{0};
  for (size_t k = 0; k < text.size(); ++k) {
    if (text[k] == '\n') starts.push_back(k + 1);
  }
  return starts;
}

size_t offset(const std::string& text, const std::vector<size_t>& starts, TextPlace p) {
  if (p.line < 1) return 0;
  if (static_cast<size_t>(p.line) > starts.size()) return text.size();
  const size_t from = starts[static_cast<size_t>(p.line - 1)];
  // The line's end: before its LF, and before a CR that ends it.
  size_t end = static_cast<size_t>(p.line) < starts.size() ? starts[static_cast<size_t>(p.line)] - 1
                                                           : text.size();
  if (end > from && end < text.size() && text[end - 1] == '\r') --end;
  return std::min(from + static_cast<size_t>(std::max(p.column, 1) - 1), end);
}

}  // namespace

std::string applied(const std::string& text, std::vector<TextEdit> edits) {
  const std::vector<size_t> starts = line_starts(text);
  struct Cut {
    size_t from, to;
    const std::string* with;
  };
  std::vector<Cut> cuts;
  for (const TextEdit& e : edits) {
    const size_t a = offset(text, starts, e.range.start);
    const size_t b = offset(text, starts, e.range.end);
    // A range given end first is swapped, not rejected.
    cuts.push_back({std::min(a, b), std::max(a, b), &e.new_text});
  }
  // The stable sort keeps edits that share a start in the given order, so two insertions at one
  // place come out in edit order.
  std::stable_sort(cuts.begin(), cuts.end(),
                   [](const Cut& x, const Cut& y) { return x.from < y.from; });
  std::string out;
  out.reserve(text.size());
  size_t at = 0;
  for (const Cut& c : cuts) {
    // A cut starting inside text an earlier cut already replaced begins at that cut's end instead,
    // so `at` never moves back and no byte is copied twice.
    const size_t from = std::max(c.from, at);
    out.append(text, at, from - at);
    out += *c.with;
    at = std::max(c.to, from);
  }
  out.append(text, at, std::string::npos);
  return out;
}

}  // namespace scenario::authoring
