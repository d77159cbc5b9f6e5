/*
 * Runs synthesize for a 200000 m route, checks that the line text states that length and that
 * compile accepts both texts it wrote.
 */
#include <gtest/gtest.h>

#include <string>

#include "tools/tool_test_support.h"

namespace scenario::tools {
namespace {

using testing::read_file;
using testing::run;
using testing::TempDir;

TEST(SyntheticRoute, TheToolWritesTextsThatItsCompileAccepts) {
  TempDir dir;
  const auto made = run({"synthesize", dir / "texts", "--length", "200000"});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_NE(read_file(dir / "texts/line.txt").find("lunghezza percorso,    200000"),
            std::string::npos);
  const auto compiled = run({"compile", dir / "texts/line.txt", dir / "texts/train.txt",
                             "--scenario", "SINTESI", "--train", "T1", "--out", dir / "out"});
  EXPECT_EQ(compiled.status, 0) << compiled.out << compiled.err;

  // A length of 1500 m is refused with status 64, and the message names the accepted range.
  const auto refused = run({"synthesize", dir / "other", "--length", "1500"});
  EXPECT_EQ(refused.status, 64);
  EXPECT_NE(refused.err.find("100000 to 1000000 m"), std::string::npos) << refused.err;
}

}  // namespace
}  // namespace scenario::tools
