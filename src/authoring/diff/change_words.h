#pragma once

#include <cstdint>
#include <string>

#include "authoring/diff/scenario_diff.h"

namespace scenario::authoring {

// A change in words, UTF-8, the same for the command line, its JSON and the
// page: "km 19.500 → 19.700 BORGO ALTINO moved +200 m",
// "km 20.750–28.750: 95 → 85 km/h". Places (file:line) are the caller's to
// add: they depend on how the sides were named.

/// Metres as kilometres with three decimals: 19500 → "19.500", -50 →
/// "-0.050".
std::string km_text(int64_t metres);

/// The change as one sentence, without its places.
std::string change_words(const Change& change);

}  // namespace scenario::authoring
