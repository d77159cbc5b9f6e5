#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "model/station_table.h"
#include "model/track_cell.h"
#include "output/binary_readers.h"
#include "tools/command.h"
#include "tools/exit_status.h"

namespace scenario::tools {

enum class OutputStyle { kText, kJson, kCsv };

/// Reads `path`, picks its format by name and prints it. Returns 0, or
/// kExitUsage when the name fits no format, kExitNoInput when the file cannot
/// be read, kExitBadData when its content is refused (message on `err`).
int inspect_file(const std::string& path, OutputStyle style, std::ostream& out, std::ostream& err);

/// The cells in use with their named values, then the speed, gradient, adhesion
/// and montagna profiles as runs. CSV lists every cell.
void print_cell_grid(std::string_view name, const std::vector<TrackCell>& cells, OutputStyle style,
                     std::ostream& out);
/// Every slot in use with its named values.
void print_train_file(std::string_view name, const StationTable& table, OutputStyle style,
                      std::ostream& out);
/// Point count, extent and final heading; CSV lists every point.
void print_line_plan(std::string_view name, const PlanFile& plan, OutputStyle style,
                     std::ostream& out);

/// `inspect FILE [--json | --csv]`.
Runner add_inspect_command(CLI::App& app, const ToolContext& context);

inline constexpr ExitStatusMeaning kInspectExitStatuses[] = {
    {kExitClean, "printed"},
    {kExitUsage, "usage, or a file name that fits none of the three files"},
    {kExitBadData, "a file whose content is refused: damaged, or above the size the tools read"},
    {kExitNoInput, "a file that cannot be read"},
};

}  // namespace scenario::tools
