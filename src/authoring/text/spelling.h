#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace scenario::authoring {

/// Levenshtein distance, ASCII case ignored: "Stazoine" is two edits from
/// "stazione".
size_t edit_distance(std::string_view a, std::string_view b);

/// Which candidates come first.
enum class Prefer {
  kNearest,     // the nearest
  kContaining,  // those that hold `word` (case ignored), at any distance, then the nearest
};

/// The candidates nearest to `word`, at most `max_count`, nearest first and
/// in candidate order among equals; only those within a third of the
/// longer word's length (at least 2 edits), so that a word with no near
/// neighbour gets no suggestion rather than a random one. With
/// Prefer::kContaining a candidate that holds the word needs no nearness:
/// "ripetizione" finds "ripetizione segnali 4 codici".
std::vector<std::string> closest_words(std::string_view word,
                                       std::span<const std::string_view> candidates,
                                       size_t max_count = 3, Prefer prefer = Prefer::kNearest);

/// "a", "a or b", "a, b or c", each in double quotes.
std::string quoted_alternatives(const std::vector<std::string>& words);

/// "; did you mean \"a\" or \"b\"?", or nothing when `near` is empty.
std::string did_you_mean(const std::vector<std::string>& near);

}  // namespace scenario::authoring
