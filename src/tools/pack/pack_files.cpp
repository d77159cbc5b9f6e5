/*
 * Helpers that pack, unpack, example and new share: reading a whole ordinary file, taking the
 * folder part of a path, writing a scenario's five texts into a folder, and forming the command
 * line that packs them again. write_texts creates the folder and checks every one of the five
 * paths before it writes any. It then writes each text with CR LF ends and lists what it wrote.
 */
#include "tools/pack/pack_files.h"

#include "platform/file_system.h"
#include "platform/host_path.h"
#include "sources/scenario_validity.h"
#include "tools/exit_status.h"
#include "tools/tool_files.h"
#include "tools/tool_output.h"

namespace scenario::tools {

std::optional<std::string> read_whole(const std::string& path) {
  // Only an ordinary file is read; a folder, pipe, device or missing path gives nothing before any
  // read is tried.
  if (host_entry(path) != HostEntry::kFile) return std::nullopt;
  try {
    return DiskFileSystem().read_file(path);
  } catch (const FileError&) {
    return std::nullopt;
  }
}

std::string folder_of(const std::string& path) {
  // Where the separator is '/', a backslash is an ordinary name character; elsewhere either
  // character splits.
  const std::size_t slash = path.find_last_of(host_path_separator() == '/' ? "/" : "/\\");
  if (slash == std::string::npos) return {};
  // "/x" has its slash at 0 and keeps "/"; "a/b" gives "a"; "b" gives the empty working folder.
  return path.substr(0, slash == 0 ? 1 : slash);
}

int write_texts(const std::string& dir, const ScenarioTexts& texts, bool force, std::ostream& out,
                std::ostream& err) {
  if (!create_directory(dir, err)) return kExitCannotCreate;
  std::vector<std::string> paths;
  for (std::size_t k = 0; k < kTextCount; ++k) paths.push_back(text_path(dir, k));
  // All five paths are checked before any text is written, so a refused path leaves none of them
  // replaced.
  if (!tool_outputs_writable(paths, force, err)) return kExitCannotCreate;
  if (!force) {
    for (const std::string& path : paths) {
      if (host_entry(path) != HostEntry::kNone) {
        err << "scenario_tool: '" << path
            << "' exists; choose another folder or add --force to replace it\n";
        return kExitCannotCreate;
      }
    }
  }
  for (std::size_t k = 0; k < kTextCount; ++k) {
    if (!write_tool_output(paths[k], crlf_text(texts.texts[k]), force, err)) {
      return kExitCannotCreate;
    }
  }
  for (const std::string& path : paths) out << "wrote " << path << "\n";
  return 0;
}

std::string pack_command(const std::string& dir, const ScenarioTexts& texts) {
  return "scenario_tool pack " + dir + " --scenario " + texts.scenario_name + " --train " +
         texts.train_code + " -o BUILDER";
}

}  // namespace scenario::tools
