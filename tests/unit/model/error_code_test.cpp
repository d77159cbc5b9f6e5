/*
 * Checks the error-code table through error_code_meaning and each ErrorCodeInfo row. Every
 * recorded code must have its own non-empty meaning, code 0 must give the empty string, and nearby
 * unrecorded codes must read as unknown. Fatality must match writing no files.
 */
#include "model/error_code.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace scenario {
namespace {

TEST(ErrorCodes, EveryRecordedCodeHasItsOwnMeaningAndOthersAreUnknown) {
  // Spelt out rather than taken from the table: a row lost from it must fail.
  const int32_t recorded[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10,  11,  12,  13,   15,  16,
                              17, 18, 19, 20, 21, 22, 24, 25, 26, 101, 102, 103, 1250, 1251};
  std::set<std::string> seen;
  for (int32_t code : recorded) {
    SCOPED_TRACE(code);
    const std::string meaning(error_code_meaning(code));
    EXPECT_NE(meaning, "");
    EXPECT_NE(meaning, "unknown code");
    EXPECT_TRUE(seen.insert(meaning).second) << "shared with another code: " << meaning;
  }
  EXPECT_EQ(error_code_meaning(0), "");
  for (int32_t code : {14, 23, 27, 100, 104, 1252, -1}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(error_code_meaning(code), "unknown code");
  }
  // The 29 codes listed above plus exactly one further row make up the whole table.
  EXPECT_EQ(std::size(recorded) + 1, kErrorCodes.size());
}

TEST(ErrorCodes, OnlyTheReservedSlotCodesAreFatal) {
  for (const ErrorCodeInfo& info : kErrorCodes) {
    SCOPED_TRACE(info.code);
    // The two conditions tie fatality to both the code pair and FilesWritten::kNone, so either one
    // changing alone fails.
    EXPECT_EQ(info.fatal(), info.code == 1250 || info.code == 1251);
    EXPECT_EQ(info.fatal(), info.files == FilesWritten::kNone);
  }
}

}  // namespace
}  // namespace scenario
