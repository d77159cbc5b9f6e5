#include "tools/reference/examples.h"

#include <filesystem>
#include <random>
#include <sstream>
#include <vector>

#include "platform/host_path.h"
#include "tools/command_line.h"
#include "tools/tool_files.h"
#include "tools/tool_output.h"

namespace scenario::tools {

namespace {

/// One change to a text of new's scenario: the first `from` becomes `to`.
struct Edit {
  std::string_view file;
  std::string_view from;
  std::string_view to;
};

struct Example {
  std::string_view id;
  std::vector<Edit> edits;
  /// Each a command line, "mine" standing for the scenario's folder.
  std::vector<std::vector<std::string_view>> commands;
};

// The guide shows what each step prints; the edits are the mistakes an
// author makes there. Each one must still match new's texts: a find that
// fails makes the block fail, never a block of the unchanged starter.
const std::vector<Example>& examples() {
  static const std::vector<Example> kExamples = {
      {"new", {}, {{"new", "mine"}}},
      {"check-mistakes",
       {{"train.txt", "velocita, 7000,  80", "velocita, 7000,  82.5"},
        {"train.txt", "segnale,  5300, 2, 4, 1, 0, 0, 0, 0, 0, 0,   0\r\n",
         "segnale,  5300, 2, 4, 1, 0, 0, 0, 0, 0, 0,   0\r\n"
         "segnale,  5320, 2, 4, 1, 0, 0, 0, 0, 0, 0,   0\r\n"},
        {"train.txt", "segnale, 10900,", "segnal, 10900,"}},
       {{"check", "mine"}}},
      {"times-too-fast",
       {{"train.txt", "30, 7, 36, 0, VALMORA", "30, 7, 35, 0, VALMORA"}},
       {{"times", "mine", "--accel", "0.5", "--brake", "0.6", "--dwell", "30"}}},
      {"documents-drift",
       {{"train.txt", "30, 7, 36, 0, VALMORA", "30, 7, 37, 0, VALMORA"}},
       {{"check", "mine"}, {"documents", "mine", "--force"}}},
      {"pack-refused",
       {{"train.txt", "velocita, 7000,  80", "velocita, 7000,  82.5"}},
       {{"pack", "mine", "--scenario", "MINE", "--train", "T1", "-o", "MINE.exe"}}},
  };
  return kExamples;
}

/// A fresh scratch folder, removed with what it holds when the object goes.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::random_device random;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      const std::filesystem::path candidate =
          base / ("scenario_example_" + std::to_string(random()));
      if (std::filesystem::create_directory(candidate)) path_ = candidate.string();
    }
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

void replace_all(std::string* text, std::string_view from, std::string_view to) {
  for (size_t at = text->find(from); at != std::string::npos;
       at = text->find(from, at + to.size())) {
    text->replace(at, from.size(), to);
  }
}

}  // namespace

std::optional<std::string> example_block(std::string_view id, const ScenarioData& carried) {
  const Example* example = nullptr;
  for (const Example& e : examples()) {
    if (e.id == id) example = &e;
  }
  if (example == nullptr) return std::nullopt;
  ScratchFolder scratch;
  if (scratch.path().empty()) return std::string("the scratch folder could not be made\n");
  const std::string prefix = (std::filesystem::path(scratch.path()) / "").string();
  const std::string folder = prefix + "mine";
  std::ostringstream ignored;
  if (example->commands.front().front() != "new" &&
      run_tool({"new", folder}, ignored, ignored, carried) != 0) {
    return std::string("new failed\n");
  }
  for (const Edit& edit : example->edits) {
    const std::string path = (std::filesystem::path(folder) / edit.file).string();
    std::string text;
    if (read_input("text", path, kMaxDescriptionBytes, &text, ignored) != 0) {
      return "cannot read " + std::string(edit.file) + "\n";
    }
    const size_t at = text.find(edit.from);
    if (at == std::string::npos) {
      return "new's " + std::string(edit.file) + " holds no \"" + std::string(edit.from) + "\"\n";
    }
    text.replace(at, edit.from.size(), edit.to);
    if (!write_tool_output(path, text, true, ignored)) return "cannot write " + path + "\n";
  }
  std::string block = "```text\n";
  for (const std::vector<std::string_view>& command : example->commands) {
    std::vector<std::string> args;
    block += "> scenario_tool";
    for (const std::string_view a : command) {
      block += " " + std::string(a);
      args.push_back(a == "mine" || a == "MINE.exe" ? prefix + std::string(a) : std::string(a));
    }
    block += "\n";
    std::ostringstream out, err;
    run_tool(args, out, err, carried);
    std::string printed = out.str() + err.str();
    replace_all(&printed, prefix, "");
    // The page is the same wherever it is made: the host's separator after
    // the folder reads as the forge and the site show paths.
    if (const char sep = host_path_separator(); sep != '/') {
      replace_all(&printed, std::string("mine") + sep, "mine/");
    }
    block += printed;
    if (!printed.empty() && printed.back() != '\n') block += "\n";
  }
  return block + "```\n";
}

}  // namespace scenario::tools
