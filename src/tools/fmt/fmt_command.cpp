/*
 * Lays out line and train description texts in columns for the fmt subcommand. run_fmt works in
 * three passes. First it turns each path into a text and its kind: a folder gives its line and
 * train text, and a file is classified by text_kind_of. Then it reads and lays out every text.
 * Last, it lists or writes only those whose layout differs. Because the passes run in that order,
 * a misnamed file, an unreadable text or an oversized layout stops the command before anything is
 * written.
 */
#include "tools/fmt/fmt_command.h"

#include <CLI/CLI.hpp>
#include <memory>

#include "authoring/text/shown_text.h"
#include "authoring/text/text_encoding.h"
#include "authoring/text/text_format.h"
#include "compiler/row_kinds.h"
#include "platform/host_path.h"
#include "tools/exit_status.h"
#include "tools/text_inputs.h"
#include "tools/tool_files.h"
#include "tools/tool_output.h"

namespace scenario::tools {
namespace {

using File = SourceOrigin::File;

std::string lowered(std::string s) {
  // Only ASCII letters are lowered, so the name tests ignore ASCII case and nothing else.
  for (char& c : s) c = lower_ascii(c);
  return s;
}

std::string shown(const std::string& path) {
  return authoring::escape_controls(authoring::shown_message(path));
}

struct Text {
  std::string path;
  File kind = File::kNone;
  std::string bytes;
  std::string laid_out;
};

}  // namespace

std::optional<File> text_kind_of(const std::string& path) {
  // Both '/' and the host separator end a folder part. When they differ, whichever comes later in
  // the path wins.
  size_t slash = path.find_last_of('/');
  if (host_path_separator() != '/') {
    const size_t host = path.find_last_of(host_path_separator());
    if (host != std::string::npos && (slash == std::string::npos || host > slash)) slash = host;
  }
  const std::string name = lowered(slash == std::string::npos ? path : path.substr(slash + 1));
  // The NAME part must not be empty: "_linea.txt" alone is 10 characters and fails. For a train
  // text, "a_B-.txt" passes (first '_' at 1, and 2 < 8 - 5), while "a_-.txt" fails because no
  // train code stands between '_' and "-.txt".
  if (name == "line.txt" || (name.size() > 10 && name.ends_with("_linea.txt")))
    return File::kLineDescription;
  // The builder's train text is NAME_TRAIN-.txt: a scenario name, a train
  // code, and the hyphen.
  if (name == "train.txt" || (name.ends_with("-.txt") && name.find('_') != std::string::npos &&
                              name.find('_') > 0 && name.find('_') + 1 < name.size() - 5))
    return File::kTrainDescription;
  return std::nullopt;
}

int run_fmt(const FmtRequest& req, std::ostream& out, std::ostream& err) {
  std::vector<Text> texts;
  for (const std::string& p : req.paths) {
    if (!p.empty() && host_entry(p) == HostEntry::kDirectory) {
      const std::string folder = without_trailing_separators(p);
      // A folder's two texts get their kind set directly, without text_kind_of. Whether they exist
      // is left to read_description in the next pass.
      texts.push_back({text_path(folder, 0), File::kLineDescription, {}, {}});
      texts.push_back({text_path(folder, 1), File::kTrainDescription, {}, {}});
      continue;
    }
    const std::optional<File> kind = text_kind_of(p);
    if (!kind) {
      err << "scenario_tool: '" << shown(p)
          << "' is named neither as a line description (line.txt, NAME_linea.txt) nor as a train "
             "description (train.txt, NAME_TRAIN-.txt); fmt lays a text out by what it is\n";
      return kExitUsage;
    }
    texts.push_back({p, *kind, {}, {}});
  }
  for (Text& t : texts) {
    const char* what = t.kind == File::kLineDescription ? "line description" : "train description";
    if (const int status = read_description(what, t.path, &t.bytes, err); status != 0)
      return status;
    t.laid_out = authoring::formatted(t.kind, t.bytes);
    // The laid-out text is held to the same limit the tools read with. The shift by 20 prints that
    // limit in MiB.
    if (t.laid_out.size() > kMaxDescriptionBytes) {
      err << "scenario_tool: '" << shown(t.path) << "' laid out would pass "
          << (kMaxDescriptionBytes >> 20) << " MiB, the most the tools read; left as it is\n";
      return kExitBadData;
    }
  }
  std::vector<std::string> changed;
  for (const Text& t : texts) {
    // Compared byte for byte. An unchanged text is neither listed nor written.
    if (t.laid_out != t.bytes) changed.push_back(t.path);
  }
  if (req.check) {
    for (const std::string& p : changed) out << shown(p) << "\n";
    return changed.empty() ? kExitClean : kExitProblem;
  }
  // Every changed path is checked for writing before the first write, so that one read-only text
  // stops the command with nothing written.
  if (!tool_outputs_writable(changed, req.force, err)) return kExitCannotCreate;
  for (const Text& t : texts) {
    if (t.laid_out == t.bytes) continue;
    if (!write_tool_output(t.path, t.laid_out, req.force, err)) return kExitCannotCreate;
    out << shown(t.path) << "\n";
  }
  return kExitClean;
}

Runner add_fmt_command(CLI::App& app, const ToolContext& context) {
  const auto req = std::make_shared<FmtRequest>();
  CLI::App* cmd = app.add_subcommand(
      "fmt", "Lay out the values of a line or train description in columns, changing only blanks");
  cmd->add_option("PATHS", req->paths,
                  "Scenario folders (line.txt, train.txt) and texts (line.txt, train.txt, "
                  "NAME_linea.txt, NAME_TRAIN-.txt)")
      ->required();
  cmd->add_flag("--check", req->check,
                "Write nothing; list the texts that would change, status 1 if any");
  cmd->add_flag("--force", req->force, "Write over a read-only text");
  return [req, context] { return run_fmt(*req, context.out, context.err); };
}

}  // namespace scenario::tools
