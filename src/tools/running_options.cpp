#include "tools/running_options.h"

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <cmath>

namespace scenario::tools {

namespace {

/// A rate in m/s², finite: CLI::Range alone would let "nan" through, as no
/// comparison with it fails.
CLI::Validator rate_range() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        double v = 0;
        if (!CLI::detail::lexical_cast(text, v) || !std::isfinite(v) || v < 0.01 || v > 20.0) {
          return "Value " + text + " not in range 0.01 to 20";
        }
        return {};
      },
      "FLOAT in [0.01 - 20]");
}

}  // namespace

void add_running_options(CLI::App* cmd, authoring::RunningRates& rates) {
  cmd->add_option("--accel", rates.accel_mps2,
                  "Acceleration of the fastest run in m/s^2 (default: unbounded)")
      ->check(rate_range());
  cmd->add_option("--brake", rates.brake_mps2,
                  "Braking of the fastest run in m/s^2 (default: unbounded)")
      ->check(rate_range());
  cmd->add_option("--dwell", rates.dwell_s,
                  "Seconds at each stop before its departure time (default: 0)")
      ->check(CLI::Range(0, 3600));
}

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
  out += rates.dwell_s > 0 ? fmt::format(", {} s at each stop", rates.dwell_s) : ", no dwell";
  return out;
}

}  // namespace scenario::tools
