// What the two fuzz targets of the compile stage share: the file system and
// the workspace kept from one input to the next, and the properties every
// compile's outcome must have. fuzz_input.h takes an input apart.

#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "model/build_state.h"
#include "output/compile_stage.h"
#include "output/file_naming.h"
#include "platform/file_system.h"

namespace fuzz {

[[noreturn]] inline void fail(const char* property, const scenario::BuildState& st) {
  std::fprintf(stderr, "property failed: %s (error_code %d, error_position_m %d)\n", property,
               static_cast<int>(st.error_code), static_cast<int>(st.error_position_m));
  __builtin_trap();
}

#define CHECK_PROPERTY(cond, st)          \
  do {                                    \
    if (!(cond)) ::fuzz::fail(#cond, st); \
  } while (0)

/// Files in memory that outlive one input: a file removed or written again
/// keeps the room of its bytes, so that a long route's plan (20 MB for
/// 1000 km) is not taken anew for every input. Paths are plain keys.
/// Remembers whether the train description was ever opened, that is whether
/// the train reader ran.
class ScratchFileSystem : public scenario::FileSystem {
 public:
  /// Every file gone, nothing read yet; `train_path` is the one watched.
  void start(const std::string& train_path);
  void put(const std::string& path, std::string_view bytes);
  bool has(const std::string& path) const;
  /// The bytes of a file that is there.
  const std::string& bytes(const std::string& path) const;
  bool train_read() const { return train_read_; }

  bool is_regular_file(const std::string& path) override { return has(path); }
  std::string read_file(const std::string& path) override;
  void replace_file(const std::string& path, std::string_view bytes) override { put(path, bytes); }
  void remove_file(const std::string& path) override;

 private:
  struct Entry {
    std::string bytes;
    bool present = false;
  };
  std::map<std::string, Entry, std::less<>> files_;
  std::string train_path_;
  bool train_read_ = false;
};

/// One compile of an input, kept until the next input.
struct Compiled {
  scenario::CompileWorkspace& ws;
  ScratchFileSystem& fs;
  const scenario::ScenarioFiles& files;
  scenario::CompileResult result;
  const scenario::BuildState& st() const { return ws.state; }
};

/// Compiles `in` as the builder does (scenario LORVENA, train KQ3390) in a
/// workspace and a file system kept between inputs, and checks that the
/// stage ends in one of its defined outcomes; traps when it does not.
Compiled compile_and_check(const Input& in);

/// Frees what a compile in `ws` allocated, but for the workspace's room:
/// libFuzzer takes a run that ends with more allocations than frees for a
/// possible leak and runs the input again to look for one, which doubles the
/// cost of most inputs until, after a thousand, it stops looking for leaks.
void end_input(scenario::CompileWorkspace& ws);

/// For the seed check (SCENARIO_FUZZ_REPORT set): which outcome an input
/// reached, as "outcome: code N position M fatal F" on standard error.
void report_outcome(const Compiled& c);

}  // namespace fuzz
