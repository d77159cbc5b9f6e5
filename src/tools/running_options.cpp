/*
 * Turns running rates into the phrase that messages show. An infinite acceleration or braking rate
 * reads as unbounded, and both infinite together collapse into one phrase; the dwell part follows
 * either way.
 */
#include "tools/running_options.h"

#include <fmt/format.h>

#include <cmath>

namespace scenario::tools {

std::string rates_in_words(const authoring::RunningRates& rates) {
  const bool accel = !std::isinf(rates.accel_mps2), brake = !std::isinf(rates.brake_mps2);
  std::string out;
  if (!accel && !brake) {
    out = "unbounded acceleration and braking";
  } else {
    out = accel ? fmt::format("accelerating at {} m/s²", rates.accel_mps2)
                : std::string("unbounded acceleration");
    out += brake ? fmt::format(", braking at {} m/s²", rates.brake_mps2)
                 : std::string(", unbounded braking");
  }
  // A dwell of zero or less reads as "no dwell".
  out += rates.dwell_s > 0 ? fmt::format(", {} s at each stop", rates.dwell_s) : ", no dwell";
  return out;
}

}  // namespace scenario::tools
