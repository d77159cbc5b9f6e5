#include "authoring/diff/object_matching.h"

#include <gtest/gtest.h>

#include <string>

namespace scenario::authoring {
namespace {

/// A matching written out: "0-0 1-2 -1 +0" pairs old 0 with new 0 and old
/// 1 with new 2, removes old 1 and adds new 0.
std::string shown(const Matching& m) {
  std::string s;
  const auto add = [&](const std::string& part) { s += (s.empty() ? "" : " ") + part; };
  for (const auto& [o, w] : m.pairs) add(std::to_string(o) + "-" + std::to_string(w));
  for (size_t o : m.removed) add("-" + std::to_string(o));
  for (size_t w : m.added) add("+" + std::to_string(w));
  return s;
}

struct MatchCase {
  const char* name;
  std::vector<MatchItem> olds;
  std::vector<MatchItem> news;
  int64_t within;
  bool by_name;
  const char* expected;
};

TEST(MatchObjects, PairsAMoveAsAMove) {
  const MatchCase cases[] = {
      // An unchanged object never reads as moved, nor lets a neighbour take
      // its place.
      {"unchanged beats moved",
       {{1000, 1, "", 1}},
       {{1000, 1, "", 1}, {1100, 1, "", 2}},
       1000,
       false,
       "0-0 +1"},
      {"unchanged at one place, the moved one after",
       {{1000, 1, "", 1}, {1500, 2, "", 2}},
       {{1000, 1, "", 1}, {1100, 2, "", 2}},
       1000,
       false,
       "0-0 1-1"},
      // The distance is inclusive.
      {"at the distance", {{1000, 1, "", 1}}, {{2000, 1, "", 1}}, 1000, false, "0-0"},
      {"past the distance", {{1000, 1, "", 1}}, {{2001, 1, "", 1}}, 1000, false, "-0 +0"},
      // With no distance, two objects at one place with other values still
      // pair: a changed pair costs 1, two unpaired objects 2.
      {"within 0, changed in place", {{1000, 1, "", 1}}, {{1000, 2, "", 1}}, 0, false, "0-0"},
      {"within 0, moved", {{1000, 1, "", 1}}, {{1001, 1, "", 1}}, 0, false, "-0 +0"},
      {"a negative distance is 0", {{1000, 1, "", 1}}, {{1000, 2, "", 1}}, -5, false, "0-0"},
      // Three points shifted by 10 cells pair as three moves; nearest first
      // would pair 1336 with 1333 and leave two unpaired.
      {"shifted together",
       {{1323, 1, "", 1}, {1330, 1, "", 2}, {1336, 1, "", 3}},
       {{1333, 1, "", 1}, {1340, 1, "", 2}, {1346, 1, "", 3}},
       20,
       false,
       "0-0 1-1 2-2"},
      // Equal cost: the earlier object is paired.
      {"tie among new",
       {{1000, 1, "", 1}},
       {{900, 1, "", 1}, {1100, 1, "", 2}},
       1000,
       false,
       "0-0 +1"},
      {"tie among old",
       {{900, 1, "", 1}, {1100, 1, "", 2}},
       {{1000, 1, "", 1}},
       1000,
       false,
       "0-0 -1"},
      {"duplicates at one place",
       {{1000, 1, "", 5}, {1000, 1, "", 9}},
       {{1000, 1, "", 5}},
       1000,
       false,
       "0-0 -1"},
      // The known limit: an object moved past its neighbour reads as the two
      // having changed places, and changed.
      {"moved past its neighbour",
       {{1000, 1, "", 1}, {1500, 2, "", 2}},
       {{900, 2, "", 1}, {1600, 1, "", 2}},
       1000,
       false,
       "0-0 1-1"},
      // Stations: a name found once on each side pairs however far.
      {"station by name", {{5000, 1, "X", 1}}, {{9000, 1, "X", 1}}, 1000, true, "0-0"},
      {"names are not compared without by_name",
       {{5000, 1, "X", 1}},
       {{9000, 1, "X", 1}},
       1000,
       false,
       "-0 +0"},
      {"renamed in place", {{5000, 1, "X", 1}}, {{5000, 2, "Y", 1}}, 1000, true, "0-0"},
      {"renamed and moved", {{5000, 1, "X", 1}}, {{5500, 2, "Y", 1}}, 1000, true, "0-0"},
      {"repeated names by position",
       {{1000, 1, "BIVIO", 1}, {8000, 1, "BIVIO", 2}},
       {{1000, 1, "BIVIO", 1}, {8200, 1, "BIVIO", 2}},
       1000,
       true,
       "0-0 1-1"},
      {"a repeated name does not pair from afar",
       {{1000, 1, "BIVIO", 1}, {8000, 1, "BIVIO", 2}},
       {{3000, 1, "BIVIO", 1}, {8000, 1, "BIVIO", 2}},
       1000,
       true,
       "1-1 -0 +0"},
      {"nothing on one side", {}, {{10, 1, "", 1}, {20, 1, "", 2}}, 1000, false, "+0 +1"},
      // Clusters apart pair on their own, each by its least cost.
      {"far clusters",
       {{1000, 1, "", 1}, {50000, 1, "", 2}},
       {{1200, 1, "", 1}, {50300, 1, "", 2}},
       1000,
       false,
       "0-0 1-1"},
  };
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shown(match_objects(c.olds, c.news, c.within, c.by_name)), c.expected);
  }
}

// A long chain of objects within reach of each other, each moved by a
// little: every one pairs with its own, in order, at a cost that grows with
// the chain, not with its square.
TEST(MatchObjects, LongChainsPairInOrder) {
  std::vector<MatchItem> olds;
  std::vector<MatchItem> news;
  for (int k = 0; k < 20000; ++k) {
    olds.push_back({int64_t{k} * 100, 1, "", k});
    news.push_back({int64_t{k} * 100 + 30, 1, "", k});
  }
  const Matching m = match_objects(olds, news, 1000, false);
  ASSERT_EQ(m.pairs.size(), olds.size());
  for (size_t k = 0; k < m.pairs.size(); ++k) {
    ASSERT_EQ(m.pairs[k], std::make_pair(k, k));
  }
  EXPECT_TRUE(m.removed.empty());
  EXPECT_TRUE(m.added.empty());
}

// Thousands of objects at one place, every value changed: the band is too
// wide to align, so they pair k-th with k-th; the extra ones are added.
TEST(MatchObjects, AWideBandPairsInOrder) {
  std::vector<MatchItem> olds;
  std::vector<MatchItem> news;
  for (int k = 0; k < 5000; ++k) olds.push_back({1000, uint64_t(k), "", k});
  for (int k = 0; k < 5001; ++k) news.push_back({1000, uint64_t(k) + 100000, "", k});
  const Matching m = match_objects(olds, news, 1000, false);
  ASSERT_EQ(m.pairs.size(), 5000u);
  EXPECT_EQ(m.pairs.back(), std::make_pair(size_t{4999}, size_t{4999}));
  EXPECT_EQ(m.added, std::vector<size_t>{5000});
  EXPECT_TRUE(m.removed.empty());
}

}  // namespace
}  // namespace scenario::authoring
