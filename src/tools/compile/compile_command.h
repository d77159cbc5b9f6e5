#pragma once

#include <ostream>

#include "authoring/check/compile_run.h"
#include "tools/command.h"
#include "tools/exit_status.h"

namespace scenario::tools {

/// What `compile` is asked: the compile, and how its files are written and
/// its report printed.
struct CompileCommand {
  authoring::CompileRequest compile;
  /// Write nothing when any code is recorded.
  bool strict = false;
  /// Replace read-only output files too.
  bool force = false;
  /// Print the report as one JSON object.
  bool json = false;
};

/// Reads both texts, compiles and writes the binary files into
/// req.out_dir (created when missing). The three files of the names it
/// writes are removed first, so that no older file outlives a run that
/// writes fewer. Prints the report as text (with the source line under the
/// message) or JSON and returns the exit status: 0 nothing recorded, 1 a
/// code recorded, 2 reserved slot taken, 64 bad names or none given where
/// the texts' names imply none (names_for), 66 a text
/// unreadable, 73 an output file not writable or not removable, or refused
/// before anything is removed (a folder, a pipe or a device in its place, a
/// read-only file without req.force).
int run_compile(const CompileCommand& cmd, std::ostream& out, std::ostream& err);

/// `compile DIR|LINE_TEXT TRAIN_TEXT [--scenario S] [--train T] --out DIR [--no-plan]
/// [--json] [--strict] [--force]`.
Runner add_compile_command(CLI::App& app, const ToolContext& context);

inline constexpr ExitStatusMeaning kCompileExitStatuses[] = {
    {kExitClean, "no code recorded"},
    {kExitProblem, "a code recorded (the files are written, unless --strict)"},
    {kExitFatal,
     "a reserved slot taken (1250, 1251): the builder would stop with its error box and write no "
     "file"},
    {kExitUsage, "usage: a name the rule refuses, or no names where the texts' names give none"},
    {kExitBadData, "a text above the size the tools read"},
    {kExitNoInput, "a text that cannot be read"},
    {kExitSoftware, "a file fault inside the compile (a fault of the tool)"},
    {kExitCannotCreate,
     "an output that cannot be written or removed, or that is refused (a folder, a pipe or a "
     "device in its place; a read-only file without --force)"},
};

}  // namespace scenario::tools
