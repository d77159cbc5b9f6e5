#include "tools/check/check_command.h"

#include <algorithm>

#include "authoring/check/check.h"
#include "platform/file_system.h"
#include "tools/diagnostic_output.h"
#include "tools/exit_status.h"
#include "tools/tool_files.h"

namespace scenario::tools {

using authoring::check_texts;
using authoring::CheckRequest;

int run_check(const CheckRequest& req, CheckFormat format, bool werror, std::ostream& out,
              std::ostream& err) {
  CheckedTexts texts{req.line_text_path, {}, req.train_text_path, {}};
  if (const int status =
          read_description("line description", req.line_text_path, &texts.line_text, err);
      status != 0) {
    return status;
  }
  if (const int status =
          read_description("train description", req.train_text_path, &texts.train_text, err);
      status != 0) {
    return status;
  }
  std::vector<Diagnostic> ds;
  try {
    ds = check_texts(texts.line_text, texts.train_text, req);
  } catch (const FileError& e) {
    err << "scenario_tool: the compile stage failed: " << e.what() << "\n";
    return kExitSoftware;
  }
  switch (format) {
    case CheckFormat::kText:
      print_text(ds, texts, out);
      break;
    case CheckFormat::kJson:
      print_json(ds, texts, out);
      break;
    case CheckFormat::kSarif:
      print_sarif(ds, texts, out);
      break;
  }
  const bool failed = std::any_of(ds.begin(), ds.end(), [&](const Diagnostic& d) {
    return d.severity == Severity::kError || werror;
  });
  return failed ? kExitProblem : kExitClean;
}

}  // namespace scenario::tools
