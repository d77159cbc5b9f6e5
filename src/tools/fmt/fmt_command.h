#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "compiler/diagnostic.h"
#include "tools/command.h"
#include "tools/exit_status.h"

namespace scenario::tools {

struct FmtRequest {
  /// Scenario folders (their line.txt and train.txt) and texts, as given.
  std::vector<std::string> paths;
  /// Write nothing; tell which texts would change.
  bool check = false;
  /// Write over a read-only text.
  bool force = false;
};

/// Which text a file name is: line.txt or NAME_linea.txt a line
/// description, train.txt or NAME_TRAIN-.txt a train description (ASCII
/// case ignored); nothing for any other name.
std::optional<SourceOrigin::File> text_kind_of(const std::string& path);

/// Lays out every text; prints the path of each that changes (or would,
/// with `check`). Returns 0; 1 with `check` when a text would change; 64
/// for a file of another name or a path that is neither a folder nor a
/// file; 65 for a text above the tools' limits, or one its layout would
/// push past them; 66 for a text that cannot be read; 73 when a text
/// cannot be written. Nothing is written unless every text was read and
/// can be written.
int run_fmt(const FmtRequest& req, std::ostream& out, std::ostream& err);

/// `fmt [--check] [--force] DIR|TEXT...`.
Runner add_fmt_command(CLI::App& app, const ToolContext& context);

inline constexpr ExitStatusMeaning kFmtExitStatuses[] = {
    {kExitClean, "done, or with --check nothing to change"},
    {kExitProblem, "with --check, a text would change (each is listed)"},
    {kExitUsage,
     "usage, or a file of another name than a description text's, or a path that is neither a "
     "folder nor a file"},
    {kExitBadData, "a text above the tools' limits, or one its layout would push past them"},
    {kExitNoInput, "a text that cannot be read"},
    {kExitCannotCreate, "a text that cannot be written (then none is written)"},
};

}  // namespace scenario::tools
