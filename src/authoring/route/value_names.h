#pragma once

#include <span>
#include <string_view>

namespace scenario::authoring {

/// One name that `inspect` prints (a JSON key, a CSV column, a word of the
/// text output), with where it appears and what it means. The names are the
/// value names of the description rows wherever a field holds such a value.
struct InspectName {
  std::string_view name;
  std::string_view applies_to;
  std::string_view meaning;
};

/// A cell grid: the names of a cell's values by kind, the approach parts and
/// the profiles, in CSV column order.
std::span<const InspectName> cell_names();
/// A train file: the names of a slot's values by role, in CSV column order.
std::span<const InspectName> slot_names();
/// A line plan: the keys of its JSON summary.
std::span<const InspectName> plan_names();

}  // namespace scenario::authoring
