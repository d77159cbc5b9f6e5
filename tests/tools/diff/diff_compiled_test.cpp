/*
 * Runs `diff --compiled` through the command line against the carried scenario and a copy whose
 * first slow-down starts at 67500 m instead of 67000 m. The moved slow-down must show as its
 * warning board moving ten cells, in text and in JSON, with kExitProblem as the status for a
 * change. Other cases check the statuses for no change, pairs of paths, single texts, a rejected
 * scenario name and a missing side.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tools/exit_status.h"
#include "tools/tool_test_support.h"

namespace scenario::tools {
namespace {

namespace fs = std::filesystem;

using Json = nlohmann::json;
using testing::read_file;
using testing::run;
using testing::TempDir;
using testing::ToolRun;
using testing::with;
using testing::write_file;

// `diff --compiled` through the command line: the carried scenario, and a
// copy whose first slow-down starts 500 m later.
class DiffCompiledTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(run({"example", path("ex")}).status, 0);
    ASSERT_EQ(run({"example", path("sd")}).status, 0);
    const std::string train = path("sd/train.txt");
    // The pattern must match the carried train text exactly, spacing included.
    write_file(train, with(read_file(train), "rallentamento,   67000,", "rallentamento,   67500,"));
  }

  std::string path(const char* name) const {
    return (fs::path(dir.path()) / fs::path(name).make_preferred()).string();
  }

  TempDir dir;
};

// Moving the slow-down 500 m moves its board from km 65.850 to 66.350, ten cells on; stderr stays
// empty even though the status reports a change.
TEST_F(DiffCompiledTest, TheMovedSlowDownsWarningBoardGoesFromCell1317To1327) {
  const ToolRun text = run({"diff", "--compiled", path("ex"), path("sd")});
  EXPECT_EQ(text.status, kExitProblem) << text.err;
  EXPECT_EQ(text.err, "");
  EXPECT_NE(text.out.find("\n  slow-down warning board  cell 1317 (km 65.850) → cell 1327 (km "
                          "66.350)  speed_kmh 60, second_speed 0\n"),
            std::string::npos)
      << text.out;

  const ToolRun json = run({"diff", "--compiled", "--format", "json", path("ex"), path("sd")});
  EXPECT_EQ(json.status, kExitProblem) << json.err;
  const Json j = Json::parse(json.out);
  EXPECT_EQ(j["changed"], true);
  ASSERT_EQ(j["compiled"]["runs"].size(), 1u);
  // The board is found by its kind, so other compiled changes in the run do not affect the check.
  const Json* board = nullptr;
  for (const Json& c : j["compiled"]["runs"][0]["changes"]) {
    if (c["kind"] == "slow-down warning board") board = &c;
  }
  ASSERT_NE(board, nullptr);
  EXPECT_EQ((*board)["old_cells"], Json::parse("[1317]"));
  EXPECT_EQ((*board)["new_cells"], Json::parse("[1327]"));
}

// A null err means only the status is checked; otherwise stderr must match in full.
TEST_F(DiffCompiledTest, StatusesAndRefusals) {
  const struct {
    const char* what;
    std::vector<std::string> args;
    int status;
    const char* err;
  } cases[] = {
      {"itself", {path("ex"), path("ex")}, kExitClean, ""},
      {"the two descriptions as paths",
       {path("ex/line.txt"), path("ex/train.txt"), path("sd/line.txt"), path("sd/train.txt")},
       kExitProblem,
       ""},
      {"a single text has no compile",
       {path("ex/train.txt"), path("sd/train.txt")},
       kExitUsage,
       "scenario_tool: OLD has no line description: --compiled compiles both descriptions of "
       "each side\n"},
      {"a name the builder refuses",
       {path("ex"), path("sd"), "--scenario", "a/b"},
       kExitUsage,
       "scenario_tool: --scenario \"a/b\": character 2 (0x2F) is not one of A-Z a-z 0-9 _ -; a "
       "scenario name or train code is 1 to 32 characters from A-Z a-z 0-9 _ -, and not a device "
       "name of Windows (pack and the builder refuse any other)\n"},
      {"a side missing", {path("ex"), path("none")}, kExitNoInput, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {"diff", "--compiled"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ToolRun r = run(args);
    EXPECT_EQ(r.status, c.status) << r.err;
    // The missing-side case leaves its message unchecked.
    if (c.err != nullptr) {
      EXPECT_EQ(r.err, c.err);
    }
  }
}

}  // namespace
}  // namespace scenario::tools
