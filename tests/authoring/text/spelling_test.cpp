/*
 * Pins down spelling suggestions. closest_words ranks candidates by edit distance, ignoring case,
 * and keeps those within a third of the longer word's length, up to max_count, with ties in
 * candidate order. Prefer::kContaining puts candidates that hold the word ahead of the rest.
 * did_you_mean turns such a list into the tail of a message.
 */
#include "authoring/text/spelling.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace scenario::authoring {
namespace {

std::string joined(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : "|") + w;
  return out;
}

TEST(Spelling, ClosestWordsWithinAThirdOfTheLongerWord) {
  const std::vector<std::string_view> keys = {"segnale", "ripetizione segnali 4 codici", "stazione",
                                              "sabbia"};
  struct Case {
    const char* what;
    std::string_view word;
    std::vector<std::string_view> candidates;
    size_t max_count;
    Prefer prefer;
    const char* expected;
  };
  // In the tie case [furea] is one edit away, while [fine] and [curve] are two each, so a
  // max_count of 2 keeps [fine] because it comes before [curve].
  const Case cases[] = {
      {"two edits, case ignored", "Stazoine", keys, 3, Prefer::kNearest, "stazione"},
      {"a word held by a long key is no slip of it", "segnal", keys, 3, Prefer::kNearest,
       "segnale"},
      {"unless words that hold it come first", "segnal", keys, 3, Prefer::kContaining,
       "segnale|ripetizione segnali 4 codici"},
      {"held, whatever its case", "RIPETIZIONE", keys, 3, Prefer::kContaining,
       "ripetizione segnali 4 codici"},
      {"an empty word is held by nothing", "", keys, 3, Prefer::kContaining, ""},
      // Three edits: within a third of the longer word (9), not of the
      // typed one (6).
      {"the longer word sets the limit", "abcdef", {"abcdefghi"}, 3, Prefer::kNearest, "abcdefghi"},
      {"four edits in ten are too many", "abcdef", {"abcdefghij"}, 3, Prefer::kNearest, ""},
      {"nearest first, ties in order",
       "[fure]",
       {"[fine]", "[curve]", "[furea]"},
       2,
       Prefer::kNearest,
       "[furea]|[fine]"},
      {"a word with no neighbour gets nothing", "xyz", keys, 3, Prefer::kNearest, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(joined(closest_words(c.word, c.candidates, c.max_count, c.prefer)), c.expected);
  }
}

TEST(Spelling, DidYouMeanListsAlternatives) {
  // An empty list gives an empty string, so appending the result then changes nothing.
  EXPECT_EQ(did_you_mean({}), "");
  EXPECT_EQ(did_you_mean({"a"}), "; did you mean \"a\"?");
  EXPECT_EQ(did_you_mean({"a", "b", "c"}), "; did you mean \"a\", \"b\" or \"c\"?");
}

}  // namespace
}  // namespace scenario::authoring
