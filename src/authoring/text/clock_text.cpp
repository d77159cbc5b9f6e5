/*
 * Formats seconds as "hh:mm:ss", with hours not wrapped at 24. A station label drops ":ss" on a
 * whole minute, so 23400 gives "06:30".
 */
#include "authoring/text/clock_text.h"

#include <fmt/format.h>

namespace scenario::authoring {

std::string clock_text(int64_t seconds) {
  return fmt::format("{:02}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

std::string station_time_label(int32_t seconds) {
  if (seconds <= 0) return "";
  std::string text = clock_text(seconds);
  if (seconds % 60 == 0) text.resize(text.size() - 3);
  return text;
}

}  // namespace scenario::authoring
