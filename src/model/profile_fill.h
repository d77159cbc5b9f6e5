#pragma once

#include <algorithm>
#include <cstdint>

namespace scenario {

/// The cells a profile row (gradient, speed, adhesion) writes with the
/// running value, the one of the row before it: [first, end). `end` is the
/// fill index once the row is read.
struct ProfileFill {
  int32_t first;
  int32_t end;
};

/// The fill of a row whose position falls in cell `c`, the fill index at
/// `index`, the index never passing `limit`. The readers write one cell
/// before they test the index against `c`, so a row at or behind the index
/// still writes one cell with the previous value and moves the index on:
/// a row out of order, or a second row in one cell, shifts values by a
/// cell. A row in cell 0 or before writes nothing; its value only takes
/// over the running one.
constexpr ProfileFill profile_fill(int32_t index, int32_t c, int32_t limit) {
  if (c <= 0 || index >= limit) return {index, index};
  return {index, std::max(index + 1, std::min(c, limit))};
}

}  // namespace scenario
