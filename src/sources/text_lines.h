#pragma once

#include <string_view>
#include <vector>

namespace scenario {

/// The lines of a text without their ends: element k is line k + 1. A line
/// ends at LF, and a CR just before that LF (or at the very end of the text)
/// belongs to the line end. An empty text has no line; a final line end
/// opens no further line.
std::vector<std::string_view> split_lines(std::string_view text);

}  // namespace scenario
