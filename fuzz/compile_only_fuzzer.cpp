// libFuzzer entry for the compile stage alone: the builder's compile of one
// input (see compile_harness.h for its layout), and the properties of its
// outcome. Without check beside it, an input costs about what the builder's
// own compile costs, so that many more inputs are tried per second than by
// the check target (compile_fuzzer.cpp), which compiles each input several
// times over.

#include <cstddef>
#include <cstdint>

#include "compile_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::optional<fuzz::Input> in = fuzz::split_input(data, size);
  if (!in) return -1;
  const fuzz::Compiled c = fuzz::compile_and_check(*in);
  fuzz::report_outcome(c);
  fuzz::end_input(c.ws);
  return 0;
}
