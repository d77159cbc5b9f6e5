/*
 * Writes a tool's output through write_file_safely and turns its refusals into one line on `err`,
 * adding the --force hint when a read-only file stands in the way. tool_outputs_writable lets a
 * command check all its targets before writing any of them.
 */
#include "tools/tool_output.h"

#include "platform/safe_write.h"

namespace scenario::tools {
namespace {

void tell(const std::string& message, TargetRefusal refusal, std::ostream& err) {
  err << "scenario_tool: " << message
      << (refusal == TargetRefusal::kReadOnly ? "; --force replaces it" : "") << "\n";
}

}  // namespace

bool write_tool_output(const std::string& path, std::string_view bytes, bool force,
                       std::ostream& err, bool executable) {
  SafeWriteOptions options;
  options.replace_read_only = force;
  options.executable = executable;
  const SafeWriteResult r = write_file_safely(path, bytes, options);
  if (r.written()) return true;
  tell(r.error, r.refusal, err);
  return false;
}

bool tool_outputs_writable(const std::vector<std::string>& paths, bool force, std::ostream& err) {
  for (const std::string& path : paths) {
    const TargetRefusal r = target_refusal(path, force);
    // The first refusal ends the loop, and later paths go unchecked.
    if (r == TargetRefusal::kNone) continue;
    tell(refusal_message(path, r), r, err);
    return false;
  }
  return true;
}

}  // namespace scenario::tools
