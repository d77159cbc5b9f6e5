#pragma once

#include <array>
#include <string_view>

namespace scenario::authoring {

/// The texts' own names in a scenario folder, in the order the build writes
/// them: line description, train description, notes, slow-down order,
/// timetable sheet. `pack` reads these; `unpack` and `example` write them.
inline constexpr std::array<std::string_view, 5> kPackTextNames = {
    "line.txt", "train.txt", "notes.txt", "slowdown_order.txt", "timetable_sheet.txt",
};

}  // namespace scenario::authoring
