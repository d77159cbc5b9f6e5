#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "tools/command.h"
#include "tools/exit_status.h"

namespace scenario::tools {

/// Writes a generated route of `length_m` metres as DIR/line.txt and
/// DIR/train.txt. Returns 0, 64 for a length the generator refuses, or 73
/// when a file cannot be written or is refused (a folder, a pipe or a
/// device in its place, a read-only file without `force`).
int write_synthetic(int32_t length_m, const std::string& dir, bool force, std::ostream& out,
                    std::ostream& err);

/// `synthesize DIR [--length M] [--force]`.
Runner add_synthesize_command(CLI::App& app, const ToolContext& context);

inline constexpr ExitStatusMeaning kSynthesizeExitStatuses[] = {
    {kExitClean, "written"},
    {kExitUsage, "usage, or a length the generator refuses"},
    {kExitCannotCreate,
     "a text that cannot be written, or is refused (a folder, a pipe or a device in its place; a "
     "read-only file without --force)"},
};

}  // namespace scenario::tools
