#pragma once

#include <ostream>
#include <string>

#include "authoring/timetable/running_model.h"
#include "tools/command.h"
#include "tools/exit_status.h"

namespace scenario::tools {

enum class TimesFormat { kText, kJson };

/// Reads both texts and prints each leg between two stations where the
/// train stops: its distance, scheduled time, fastest run at `rates` and
/// slack. Returns 0 when every judged leg has slack (0 s included), 1 when
/// one is too fast (as check warns), 66 when a text cannot be read, 65 when
/// it is above the size the tools read.
int run_times(const std::string& line_text_path, const std::string& train_text_path,
              const authoring::RunningRates& rates, TimesFormat format, std::ostream& out,
              std::ostream& err);

/// `times DIR|LINE_TEXT TRAIN_TEXT [--format F] [--accel A] [--brake B] [--dwell S]`.
Runner add_times_command(CLI::App& app, const ToolContext& context);

inline constexpr ExitStatusMeaning kTimesExitStatuses[] = {
    {kExitClean, "every leg judged has slack (0 s included)"},
    {kExitProblem, "a leg is too fast, where check warns"},
    {kExitUsage,
     "usage: a rate outside 0.01 to 20 m/s^2 or no number, a dwell outside 0 to 3600 s"},
    {kExitBadData, "a text above the size the tools read"},
    {kExitNoInput, "a text that cannot be read"},
};

}  // namespace scenario::tools
