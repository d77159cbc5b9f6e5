/*
 * Ranks candidate words by their case-blind Levenshtein distance to a word and turns the kept ones
 * into a "did you mean" tail. closest_words filters cheaply by difference in length, measures the
 * rest with edit_distance, sorts, removes duplicates and caps the list. quoted_alternatives and
 * did_you_mean then render that list into a message.
 */
#include "authoring/text/spelling.h"

#include <algorithm>

#include "compiler/row_kinds.h"

namespace scenario::authoring {

size_t edit_distance(std::string_view a, std::string_view b) {
  // The table keeps a single row: `diagonal` holds the previous row's value at j - 1 before it is
  // overwritten, so the memory used is the length of b plus 1.
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      const bool same = lower_ascii(a[i - 1]) == lower_ascii(b[j - 1]);
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::vector<std::string> closest_words(std::string_view word,
                                       std::span<const std::string_view> candidates,
                                       size_t max_count, Prefer prefer) {
  struct Scored {
    bool contains;
    size_t distance;
    std::string_view text;
  };
  std::vector<Scored> scored;
  for (const std::string_view c : candidates) {
    const bool contains =
        prefer == Prefer::kContaining && !word.empty() && contains_ignoring_case(c, word);
    // For "stazoine" against "stazione", the longer length is 8, 8 / 3 = 2, and the limit is 2, so
    // their distance of 2 is kept.
    const size_t limit = std::max<size_t>(2, std::max(word.size(), c.size()) / 3);
    // The distance is at least the difference in length: a word far longer
    // than every candidate (a whole line taken for a key) is never measured,
    // so that the cost does not grow with it.
    const size_t apart = word.size() > c.size() ? word.size() - c.size() : c.size() - word.size();
    if (apart > limit && !contains) continue;
    const size_t d = edit_distance(word, c);
    if (d <= limit || contains) scored.push_back({contains, d, c});
  }
  std::stable_sort(scored.begin(), scored.end(), [](const Scored& x, const Scored& y) {
    // Candidates that hold the word come first, then lower distances. The stable sort keeps
    // candidate order among equals.
    return x.contains != y.contains ? x.contains : x.distance < y.distance;
  });
  std::vector<std::string> out;
  for (const Scored& s : scored) {
    if (out.size() == max_count) break;
    // A candidate listed twice gives one suggestion and does not use up a place in max_count.
    if (std::find(out.begin(), out.end(), s.text) == out.end()) out.emplace_back(s.text);
  }
  return out;
}

std::string quoted_alternatives(const std::vector<std::string>& words) {
  std::string out;
  for (size_t i = 0; i < words.size(); ++i) {
    // ", " goes between words, and " or " goes before the last: three words give "a", "b" or "c".
    if (i > 0) out += i + 1 == words.size() ? " or " : ", ";
    out += "\"" + words[i] + "\"";
  }
  return out;
}

std::string did_you_mean(const std::vector<std::string>& near) {
  return near.empty() ? "" : "; did you mean " + quoted_alternatives(near) + "?";
}

}  // namespace scenario::authoring
