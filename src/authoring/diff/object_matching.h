#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace scenario::authoring {

// Pairing the old and new objects of one kind so that a move reads as a move,
// not as a removal and an addition. Used for text rows (positions in metres)
// and for compiled cells (positions in cells) alike.
//
// 1. Objects at the same place with the same identity pair first, as two
//    sorted lists merge; several at one place pair in order.
// 2. With by_name, a name found once among the old objects and once among
//    the new pairs those two, however far apart, unless either is paired.
// 3. The rest pair by nearest position within `within`, keeping route order
//    (no two pairs cross), at the least cost: a pair costs its distance,
//    plus 1 when its identities differ; an object left unpaired costs
//    within + 1. On equal cost the earlier new object is paired.
// 4. The leftovers are removed (old) and added (new).

struct MatchItem {
  /// Metres (texts) or cell index (cells).
  int64_t at = 0;
  /// A hash of the values that must agree for "unchanged".
  uint64_t identity = 0;
  /// Stations: their name (code page 1252, case counting); else empty.
  std::string_view name;
  /// Text line or cell, for ties.
  int order = 0;
};

struct Matching {
  /// (old index, new index), in route order.
  std::vector<std::pair<size_t, size_t>> pairs;
  /// Indices in route order.
  std::vector<size_t> removed;
  std::vector<size_t> added;
};

/// A cluster of leftovers whose band (the most objects of one side within
/// `within` of one place) is wider than this is paired k-th with k-th in
/// route order: a text with thousands of rows at one place costs no
/// quadratic work.
inline constexpr size_t kWidestMatchBand = 64;

/// Old and new items of one kind, each sorted by (at, order).
Matching match_objects(std::span<const MatchItem> old_items, std::span<const MatchItem> new_items,
                       int64_t within, bool by_name);

}  // namespace scenario::authoring
