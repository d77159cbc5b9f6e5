// libFuzzer entry for the formatter: both texts of an input (fuzz_input.h)
// laid out, then compiled before and after. Layout must keep what the
// builder reads (the same code, position, fatal code and files, byte for
// byte), change nothing but blanks and tabs, keep the number of lines, and
// change nothing more when applied again.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "authoring/check/compile_run.h"
#include "authoring/text/text_format.h"
#include "fuzz_input.h"
#include "platform/memory_file_system.h"

namespace {

using scenario::SourceOrigin;
using scenario::authoring::CompileReport;
using scenario::authoring::CompileRequest;
using scenario::authoring::formatted;

[[noreturn]] void fail(const char* property) {
  std::fprintf(stderr, "property failed: %s\n", property);
  __builtin_trap();
}

#define FORMAT_PROPERTY(cond) \
  do {                        \
    if (!(cond)) fail(#cond); \
  } while (0)

/// The outcome and every file written, as one string to compare.
std::string compiled(const std::string& line, const std::string& train, bool write_plan) {
  CompileRequest req;
  req.line_text_path = "line.txt";
  req.train_text_path = "train.txt";
  req.scenario_name = "LORVENA";
  req.train_code = "KQ3390";
  req.out_dir = "out";
  req.write_plan = write_plan;
  scenario::MemoryFileSystem mem;
  const CompileReport r = scenario::authoring::compile_in_memory(line, train, req, mem);
  std::string out = std::to_string(r.error_code) + " " + std::to_string(r.error_position_m) + " " +
                    std::to_string(r.fatal) + "\n";
  for (const std::string& f : r.files) out += f + "\n" + mem.read_file(f) + "\n";
  return out;
}

std::string without_blanks(std::string s) {
  s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t'; }),
          s.end());
  return s;
}

void holds(SourceOrigin::File file, const std::string& before, const std::string& after) {
  FORMAT_PROPERTY(formatted(file, after) == after);
  FORMAT_PROPERTY(without_blanks(after) == without_blanks(before));
  FORMAT_PROPERTY(std::count(after.begin(), after.end(), '\n') ==
                  std::count(before.begin(), before.end(), '\n'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::optional<fuzz::Input> in = fuzz::split_input(data, size);
  if (!in) return -1;
  const std::string line(in->line_text);
  const std::string train(in->train_text);
  const std::string line_after = formatted(SourceOrigin::File::kLineDescription, line);
  const std::string train_after = formatted(SourceOrigin::File::kTrainDescription, train);
  holds(SourceOrigin::File::kLineDescription, line, line_after);
  holds(SourceOrigin::File::kTrainDescription, train, train_after);
  if (line_after != line || train_after != train) {
    const bool plan = in->write_plan != 0;
    FORMAT_PROPERTY(compiled(line_after, train_after, plan) == compiled(line, train, plan));
  }
  return 0;
}
