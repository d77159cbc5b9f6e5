#pragma once

#include <string>

#include "authoring/timetable/running_model.h"

namespace CLI {
class App;
}

namespace scenario::tools {

/// Gives `cmd` --accel and --brake (m/s², 0.01 to 20; unbounded when not
/// given) and --dwell (s, 0 to 3600), filling `rates`: the same options on
/// every command that judges or shows a fastest run.
void add_running_options(CLI::App* cmd, authoring::RunningRates& rates);

/// The rates in words: "unbounded acceleration and braking, no dwell", or
/// "accelerating at 0.5 m/s², braking at 0.6 m/s², 30 s at each stop".
std::string rates_in_words(const authoring::RunningRates& rates);

}  // namespace scenario::tools
