#include "output/compile_stage.h"

#include <utility>

#include "compiler/memorizza_dati.h"
#include "output/binary_files.h"
#include "output/finishing_pass.h"
#include "output/sealing.h"

namespace scenario {
namespace {

CompileResult compile(BuildState& st, FileSystem& fs, const ScenarioFiles& files, int32_t j,
                      CheckContext* check, CompileWorkspace* ws, CompileOutput output) {
  CompileResult result;
  // Nothing of an earlier compile survives: not its grid, nor its plan.
  st.clear_for_compile();
  st.write_plan = j;
  memorizza_dati(st, fs, files.line_description, files.train_description, check);

  // Without a grid (the line reader stopped before the route length, or on
  // it) there is nothing to finish, seal or write; the code stays recorded.
  if (!st.grid.exists()) return result;

  finishing_pass(st, check);
  result.fatal_code = seal(st);
  if (result.fatal_code != 0) return result;

  // Each file's bytes are laid out in the workspace's block for it, which
  // keeps them for the next compile; without a workspace (the builder's
  // single run) they go as soon as they are written.
  const auto file = [&](const std::string& path, FileBytes CompileWorkspace::*block, auto make) {
    if (output == CompileOutput::kFiles) {
      FileBytes bytes = make(ws != nullptr ? std::move(ws->*block) : FileBytes{});
      fs.replace_file(path, bytes);
      if (ws != nullptr) ws->*block = std::move(bytes);
    }
    result.files_written.push_back(path);
  };
  if (st.write_plan != 0 && st.line_plan.exists()) {
    file(files.line_plan, &CompileWorkspace::line_plan,
         [&](FileBytes block) { return line_plan_bytes(st.line_plan, std::move(block)); });
  }
  file(files.train_file, &CompileWorkspace::train_file,
       [&](FileBytes block) { return train_file_bytes(st.stations, std::move(block)); });
  file(files.cell_grid, &CompileWorkspace::cell_grid,
       [&](FileBytes block) { return cell_grid_bytes(st.grid, std::move(block)); });
  return result;
}

}  // namespace

CompileResult memorizza_percorso(BuildState& st, FileSystem& fs, const ScenarioFiles& files,
                                 int32_t j, CheckContext* check) {
  return compile(st, fs, files, j, check, nullptr, CompileOutput::kFiles);
}

CompileResult memorizza_percorso(CompileWorkspace& ws, FileSystem& fs, const ScenarioFiles& files,
                                 int32_t j, CheckContext* check, CompileOutput output) {
  return compile(ws.state, fs, files, j, check, &ws, output);
}

}  // namespace scenario
