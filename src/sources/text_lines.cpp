/*
 * Splits a text into its lines without their ends, as views into the text's own bytes, which must
 * outlive the result; a CR goes only before an LF or at the very end.
 */
#include "sources/text_lines.h"

namespace scenario {

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    const bool last = end == std::string_view::npos;
    if (last) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (last) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace scenario
