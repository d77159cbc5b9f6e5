#include "model/profile_fill.h"

#include <gtest/gtest.h>

namespace scenario {
namespace {

TEST(ProfileFill, WritesAtLeastOneCellAndNeverPassesTheLimit) {
  struct Row {
    int32_t index, c, limit;
    ProfileFill fill;
  };
  const Row rows[] = {
      {240, 640, 1000, {240, 640}},      // in order: the cells up to the row's own
      {640, 640, 1000, {640, 641}},      // a second row in the same cell: one cell, shifted
      {640, 240, 1000, {640, 641}},      // out of order: one cell with the previous value
      {10, 0, 1000, {10, 10}},           // at 0 m: nothing written
      {10, -4, 1000, {10, 10}},          // before the start: nothing written
      {998, 1200, 1000, {998, 1000}},    // stops at the limit
      {1000, 1200, 1000, {1000, 1000}},  // at the limit: nothing
      {0, 1, 1000, {0, 1}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.index << ", " << r.c << ", " << r.limit);
    const ProfileFill f = profile_fill(r.index, r.c, r.limit);
    EXPECT_EQ(f.first, r.fill.first);
    EXPECT_EQ(f.end, r.fill.end);
  }
}

}  // namespace
}  // namespace scenario
