#pragma once

#include <cstdint>
#include <string>

namespace scenario::authoring {

/// Seconds of the day as "hh:mm:ss".
std::string clock_text(int64_t seconds);

/// A station's time as its labels show it: "hh:mm", or "hh:mm:ss" off the
/// whole minute; "" for a station without a time (0).
std::string station_time_label(int32_t seconds);

}  // namespace scenario::authoring
