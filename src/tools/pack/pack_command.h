#pragma once

#include <ostream>
#include <string>

#include "tools/command.h"
#include "tools/exit_status.h"

namespace scenario::tools {

struct PackRequest {
  std::string dir;
  std::string scenario_name;
  std::string train_code;
  std::string output;
  /// Empty: the builder beside the running tool.
  std::string template_path;
  /// Pack even when check finds an error, and replace a read-only output.
  bool force = false;
};

/// Writes req.output: the template builder without any payload it had
/// (whole or damaged: its record tells where its program ends), its record
/// stamped with where the new payload lies, then the scenario of req.dir as
/// payload; executable. Returns 0 packed, 1 check finds an error, 2 one of
/// them a reserved slot taken (both only without --force; warnings never
/// block), 64 bad usage, 65 a name or text the builder would refuse, or a
/// template that is no builder (it lacks the builder's mark) or whose
/// program's end cannot be told (a damaged record, a program cut short, a
/// damaged footer that no record accounts for), 66 a text or the template
/// unreadable, 70 a fault of the compile itself, 73 the output refused (a
/// folder, a pipe, a device; a read-only file without --force) or not
/// writable. A notes, slow-down order or timetable sheet text saved as
/// UTF-8 is only warned about, with its file and line.
int run_pack(const PackRequest& req, std::ostream& out, std::ostream& err);

/// `pack DIR --scenario S --train T -o BUILDER [--template B] [--force]`.
Runner add_pack_command(CLI::App& app, const ToolContext& context);

inline constexpr ExitStatusMeaning kPackExitStatuses[] = {
    {kExitClean, "packed"},
    {kExitProblem, "check finds an error (without --force; warnings never block)"},
    {kExitFatal, "check finds a reserved slot taken, 1250 or 1251 (without --force)"},
    {kExitUsage, "usage"},
    {kExitBadData,
     "a name or text the builder would refuse, or a template that is no builder or whose program's "
     "end cannot be told"},
    {kExitNoInput, "a text or the template that cannot be read"},
    {kExitSoftware, "a fault of the compile itself (a fault of the tool)"},
    {kExitCannotCreate,
     "the output cannot be written, or is refused (a folder, a pipe or a device in its place; a "
     "read-only file without --force)"},
};

}  // namespace scenario::tools
