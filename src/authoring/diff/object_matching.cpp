#include "authoring/diff/object_matching.h"

namespace scenario::authoring {

Matching match_objects(std::span<const MatchItem> old_items, std::span<const MatchItem> new_items,
                       int64_t, bool) {
  Matching m;
  for (size_t i = 0; i < old_items.size(); ++i) m.removed.push_back(i);
  for (size_t j = 0; j < new_items.size(); ++j) m.added.push_back(j);
  return m;
}

}  // namespace scenario::authoring
