#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "authoring/documents/documents.h"
#include "tools/command.h"
#include "tools/exit_status.h"

namespace scenario::tools {

struct DocumentsRequest {
  TextArguments texts;
  /// Where the documents go, and where the older ones are read; empty: the
  /// scenario folder.
  std::string out_dir;
  authoring::DocumentOptions options;
  bool force = false;
};

/// Writes the timetable sheet and the slow-down order form made from the
/// train text. Returns 0; 1 when the train text cannot give them (the row
/// named); 64 for two texts without --out; 65 and 66 as for check; 73 when
/// a document is there and `force` is not given, or cannot be written
/// (neither is written then).
int run_documents(const DocumentsRequest& req, std::ostream& out, std::ostream& err);

/// `documents DIR|LINE_TEXT TRAIN_TEXT [--out DIR] [--number N] [--category C]
/// [--blocked-mass M] [--speed-class S] [--dwell S] [--accel A] [--brake B] [--force]`.
Runner add_documents_command(CLI::App& app, const ToolContext& context);

inline constexpr ExitStatusMeaning kDocumentsExitStatuses[] = {
    {kExitClean, "written"},
    {kExitProblem, "the train text cannot give them: a row is named, and nothing is written"},
    {kExitUsage, "usage: two texts without --out, a rate or a dwell out of range"},
    {kExitBadData, "a text above the size the tools read"},
    {kExitNoInput, "a text that cannot be read"},
    {kExitCannotCreate,
     "a document there without --force, or one that cannot be written (then neither is written)"},
};

}  // namespace scenario::tools
