// libFuzzer entry for the compile stage and check: the builder's compile of
// one input (see compile_harness.h for its layout and the properties of its
// outcome), then check of the same texts, which must survive them, point
// only into them and count what the compile recorded among its errors.
// compile_only_fuzzer.cpp tries the compile alone, many times faster.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/check/builders_record.h"
#include "authoring/check/check.h"
#include "compile_harness.h"
#include "compiler/check_mode.h"
#include "compiler/diagnostic.h"
#include "model/build_state.h"
#include "model/error_code.h"
#include "output/compile_stage.h"
#include "output/file_naming.h"

namespace {

using scenario::BuildState;
using scenario::CompileResult;
using scenario::PositionRule;
using scenario::ScenarioFiles;
using scenario::SourceOrigin;
using scenario::authoring::record_of;
using scenario::authoring::tells;

// Where each line of a text ends, so that a diagnostic's place is tested
// without a scan from the start of the text for each one.
class LineLengths {
 public:
  explicit LineLengths(std::string_view text) {
    size_t start = 0;
    for (;;) {
      const size_t nl = text.find('\n', start);
      const size_t end = nl == std::string_view::npos ? text.size() : nl;
      lengths_.push_back(static_cast<long>(end - start));
      if (nl == std::string_view::npos) break;
      start = nl + 1;
    }
  }
  /// Length of line `line` (1-based) without its line end, or -1 when the
  /// text has no such line.
  long of(int line) const {
    return line >= 1 && static_cast<size_t>(line) <= lengths_.size()
               ? lengths_[static_cast<size_t>(line) - 1]
               : -1;
  }

 private:
  std::vector<long> lengths_;
};

// A place check names must lie inside the text it names: a line that is
// there, a column on it or just past its end.
bool inside(const SourceOrigin& at, const LineLengths& line_text, const LineLengths& train_text) {
  if (at.file == SourceOrigin::File::kNone || at.line == 0) return at.line == 0;
  const LineLengths& text =
      at.file == SourceOrigin::File::kLineDescription ? line_text : train_text;
  const long length = text.of(at.line);
  return at.line > 0 && length >= 0 && at.column >= 1 && at.column <= length + 1;
}

// The compiles of check and of the readers' check mode, one after the other,
// apart from the compile under test, whose state they are compared with.
scenario::CompileWorkspace& check_workspace() {
  static scenario::CompileWorkspace ws;
  return ws;
}

// The readers' check mode alone, without the builder's compile that check
// runs beside it, knows where the builder stops: the code it records at a
// row is among the readers' errors. The finishing pass, which meets the
// objects check mode places after a stop as well, is left to that compile.
void readers_agree(const BuildState& st, const ScenarioFiles& files, std::string_view line_text,
                   std::string_view train_text) {
  if (st.error_code == 0 ||
      scenario::find_error_code(st.error_code)->position == PositionRule::kCell) {
    return;
  }
  scenario::CompileWorkspace& ws = check_workspace();
  ws.state.scenario_name = st.scenario_name;
  ws.state.train_code = st.train_code;
  static fuzz::ScratchFileSystem fs;
  fs.start(files.train_description);
  fs.put(files.line_description, line_text);
  fs.put(files.train_description, train_text);
  scenario::DiagnosticList told;
  scenario::CheckContext context{&told, nullptr};
  scenario::memorizza_percorso(ws, fs, files, st.write_plan, &context,
                               scenario::CompileOutput::kRecordOnly);
  CHECK_PROPERTY(std::any_of(told.items.begin(), told.items.end(),
                             [&](const scenario::Diagnostic& d) {
                               return tells(d, record_of(st, st.error_code));
                             }),
                 st);
}

// check runs the same compile in check mode plus its lint: it must survive
// every input, point only into the texts, and count what compile recorded
// among its errors, at the line compile names and with its position. Check
// always compiles with the line plan, as the builder does; without it the
// curve rows go unread, so the codes are compared only with the plan.
void check_agrees(const BuildState& st, const CompileResult& result, std::string_view line_text,
                  std::string_view train_text) {
  scenario::authoring::CheckRequest req;
  req.line_text_path = "line";
  req.train_text_path = "train";
  req.scenario_name = st.scenario_name;
  req.train_code = st.train_code;
  std::vector<scenario::Diagnostic> ds;
  try {
    ds = scenario::authoring::check_texts(std::string(line_text), std::string(train_text), req,
                                          &check_workspace());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "exception left check: %s\n", e.what());
    __builtin_trap();
  }
  const LineLengths line_lines(line_text), train_lines(train_text);
  for (const scenario::Diagnostic& d : ds) {
    CHECK_PROPERTY(inside(d.at, line_lines, train_lines), st);
    CHECK_PROPERTY(d.end_column == 0 || d.end_column >= d.at.column, st);
    for (const scenario::DiagnosticNote& n : d.notes) {
      CHECK_PROPERTY(inside(n.at, line_lines, train_lines), st);
    }
  }
  if (st.write_plan == 0) return;
  for (const int32_t code : {st.error_code, result.fatal_code}) {
    if (code == 0) continue;
    CHECK_PROPERTY(
        std::any_of(ds.begin(), ds.end(),
                    [&](const scenario::Diagnostic& d) { return tells(d, record_of(st, code)); }),
        st);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::optional<fuzz::Input> in = fuzz::split_input(data, size);
  if (!in) return -1;
  const fuzz::Compiled c = fuzz::compile_and_check(*in);
  if (in->line_given && in->train_given) {
    check_agrees(c.st(), c.result, in->line_text, in->train_text);
    readers_agree(c.st(), c.files, in->line_text, in->train_text);
  }
  fuzz::report_outcome(c);
  fuzz::end_input(c.ws);
  fuzz::end_input(check_workspace());
  return 0;
}
