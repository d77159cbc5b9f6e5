#pragma once

#include <ostream>
#include <string>

#include "tools/command.h"
#include "tools/exit_status.h"

namespace scenario::tools {

/// Writes the five texts a packed builder carries into `dir`, with CR LF
/// line ends. Existing texts are replaced only with `force`, read-only ones
/// too. Returns 0, 65 for a builder without a payload or with a damaged
/// one, or a file that is no builder, 66 builder unreadable, 73 a text not
/// writable, already there, or refused (a folder, a pipe or a device in its
/// place).
int run_unpack(const std::string& builder, const std::string& dir, bool force, std::ostream& out,
               std::ostream& err);

/// `unpack BUILDER DIR [--force]`.
Runner add_unpack_command(CLI::App& app, const ToolContext& context);

inline constexpr ExitStatusMeaning kUnpackExitStatuses[] = {
    {kExitClean, "written"},
    {kExitUsage, "usage"},
    {kExitBadData,
     "a file that is no builder, or a builder without scenario data or with damaged data"},
    {kExitNoInput, "the builder cannot be read"},
    {kExitCannotCreate,
     "a text already there without --force, not writable, or refused (a folder, a pipe or a device "
     "in its place)"},
};

}  // namespace scenario::tools
