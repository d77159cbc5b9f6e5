#include "authoring/diff/object_matching.h"

#include <algorithm>
#include <map>
#include <optional>

namespace scenario::authoring {
namespace {

int64_t distance(int64_t a, int64_t b) { return a > b ? a - b : b - a; }

/// Objects at one place with the same identity (and name), paired as two
/// sorted lists merge; several at one place pair in order.
void pair_unchanged(std::span<const MatchItem> olds, std::span<const MatchItem> news,
                    std::vector<bool>& old_used, std::vector<bool>& new_used, Matching& m) {
  size_t i = 0;
  size_t j = 0;
  while (i < olds.size() && j < news.size()) {
    if (olds[i].at < news[j].at) {
      ++i;
    } else if (news[j].at < olds[i].at) {
      ++j;
    } else {
      const int64_t at = olds[i].at;
      size_t i_end = i;
      size_t j_end = j;
      while (i_end < olds.size() && olds[i_end].at == at) ++i_end;
      while (j_end < news.size() && news[j_end].at == at) ++j_end;
      for (size_t a = i; a < i_end; ++a) {
        for (size_t b = j; b < j_end; ++b) {
          if (new_used[b] || news[b].identity != olds[a].identity || news[b].name != olds[a].name)
            continue;
          old_used[a] = new_used[b] = true;
          m.pairs.emplace_back(a, b);
          break;
        }
      }
      i = i_end;
      j = j_end;
    }
  }
}

/// A name found once among all the old objects and once among all the new
/// ones pairs those two, wherever they stand, unless either is paired
/// already. A name that repeats identifies nothing: its objects go by
/// position.
void pair_by_name(std::span<const MatchItem> olds, std::span<const MatchItem> news,
                  std::vector<bool>& old_used, std::vector<bool>& new_used, Matching& m) {
  struct Seen {
    int old_count = 0;
    int new_count = 0;
    size_t old_index = 0;
    size_t new_index = 0;
  };
  std::map<std::string_view, Seen> names;
  for (size_t a = 0; a < olds.size(); ++a) {
    if (olds[a].name.empty()) continue;
    Seen& s = names[olds[a].name];
    ++s.old_count;
    s.old_index = a;
  }
  for (size_t b = 0; b < news.size(); ++b) {
    if (news[b].name.empty()) continue;
    auto it = names.find(news[b].name);
    if (it == names.end()) continue;
    ++it->second.new_count;
    it->second.new_index = b;
  }
  for (const auto& [name, s] : names) {
    if (s.old_count != 1 || s.new_count != 1 || old_used[s.old_index] || new_used[s.new_index])
      continue;
    old_used[s.old_index] = new_used[s.new_index] = true;
    m.pairs.emplace_back(s.old_index, s.new_index);
  }
}

/// One cluster of leftovers, old indices `a` and new `b` (each in route
/// order), aligned without crossings at the least cost. Costs are kept as
/// what pairing saves over leaving both unpaired, 2 * (within + 1) minus
/// the pair's own cost, which is always positive: the alignment then
/// maximises the saving, and a state past an object's reach inherits its
/// neighbour's value instead of being stored.
void align_cluster(std::span<const MatchItem> olds, std::span<const MatchItem> news,
                   const std::vector<size_t>& a, const std::vector<size_t>& b, int64_t within,
                   Matching& m) {
  const size_t n = a.size();
  const size_t k = b.size();
  if (n == 0 || k == 0) return;
  // reach[i]: the new objects a[i] may pair with, [lo, hi).
  std::vector<size_t> lo(n);
  std::vector<size_t> hi(n);
  size_t widest = 0;
  for (size_t i = 0, l = 0, h = 0; i < n; ++i) {
    const int64_t at = olds[a[i]].at;
    while (l < k && news[b[l]].at < at - within) ++l;
    if (h < l) h = l;
    while (h < k && news[b[h]].at <= at + within) ++h;
    lo[i] = l;
    hi[i] = h;
    widest = std::max(widest, h - l);
  }
  if (widest > kWidestMatchBand) {
    // Thousands of rows at one place: k-th with k-th, in route order, where
    // the two are within reach of each other.
    for (size_t i = 0; i < std::min(n, k); ++i) {
      if (distance(olds[a[i]].at, news[b[i]].at) <= within) m.pairs.emplace_back(a[i], b[i]);
    }
    return;
  }
  const auto saving = [&](size_t i, size_t j) {
    const MatchItem& o = olds[a[i]];
    const MatchItem& w = news[b[j]];
    const int64_t cost = distance(o.at, w.at) + (o.identity != w.identity ? 1 : 0);
    return 2 * (within + 1) - cost;
  };

  // State (i, j): the first i old and the first j new objects aligned. Row i
  // stores j in [first[i], first[i] + width[i]); past its end the value holds,
  // since no earlier old object reaches those new ones. Before its start it
  // is never asked for: the reach only moves on.
  enum Step : uint8_t { kOldGap, kNewGap, kPair };
  std::vector<size_t> first(n + 1, 0);
  std::vector<size_t> width(n + 1, 1);
  std::vector<size_t> offset(n + 2, 0);
  for (size_t i = 1; i <= n; ++i) {
    first[i] = lo[i - 1] == 0 ? 0 : lo[i - 1] - 1;
    width[i] = hi[i - 1] + 1 - first[i];
  }
  for (size_t i = 0; i <= n; ++i) offset[i + 1] = offset[i] + width[i];
  std::vector<int64_t> value(offset[n + 1], 0);
  std::vector<uint8_t> step(offset[n + 1], kNewGap);
  const auto get = [&](size_t i, size_t j) {
    if (i == 0) return int64_t{0};
    const size_t last = first[i] + width[i] - 1;
    return value[offset[i] + std::min(j, last) - first[i]];
  };
  for (size_t i = 1; i <= n; ++i) {
    for (size_t j = first[i]; j < first[i] + width[i]; ++j) {
      const size_t at = offset[i] + j - first[i];
      // Equal savings go to the earlier objects: leaving the later new
      // one out is tried first, the pair last, and only a strict gain
      // replaces a choice.
      int64_t best = -1;
      uint8_t choice = kOldGap;
      if (j > first[i]) {
        best = value[at - 1];
        choice = kNewGap;
      }
      const int64_t old_gap = get(i - 1, j);
      if (old_gap > best) {
        best = old_gap;
        choice = kOldGap;
      }
      if (j > 0 && j - 1 >= lo[i - 1] && j - 1 < hi[i - 1]) {
        const int64_t pair = get(i - 1, j - 1) + saving(i - 1, j - 1);
        if (pair > best) {
          best = pair;
          choice = kPair;
        }
      }
      value[at] = best;
      step[at] = choice;
    }
  }
  // Back from (n, k): a state past a row's stored end was reached by new
  // gaps from that end.
  size_t i = n;
  size_t j = k;
  while (i > 0) {
    const size_t last = first[i] + width[i] - 1;
    if (j > last) {
      j = last;
      continue;
    }
    const uint8_t s = step[offset[i] + j - first[i]];
    if (s == kPair) {
      m.pairs.emplace_back(a[i - 1], b[j - 1]);
      --i;
      --j;
    } else if (s == kOldGap) {
      --i;
    } else {
      --j;
    }
  }
}

}  // namespace

Matching match_objects(std::span<const MatchItem> old_items, std::span<const MatchItem> new_items,
                       int64_t within, bool by_name) {
  Matching m;
  within = std::max<int64_t>(within, 0);
  std::vector<bool> old_used(old_items.size(), false);
  std::vector<bool> new_used(new_items.size(), false);
  pair_unchanged(old_items, new_items, old_used, new_used, m);
  if (by_name) pair_by_name(old_items, new_items, old_used, new_used, m);

  // The leftovers of both sides in route order, cut into clusters wherever
  // two neighbours lie farther apart than `within`: no pair can span a cut.
  std::vector<size_t> a;
  std::vector<size_t> b;
  size_t i = 0;
  size_t j = 0;
  std::optional<int64_t> last_at;
  const auto flush = [&] {
    align_cluster(old_items, new_items, a, b, within, m);
    a.clear();
    b.clear();
  };
  while (true) {
    while (i < old_items.size() && old_used[i]) ++i;
    while (j < new_items.size() && new_used[j]) ++j;
    const bool take_old =
        i < old_items.size() && (j >= new_items.size() || old_items[i].at <= new_items[j].at);
    if (!take_old && j >= new_items.size()) break;
    const int64_t at = take_old ? old_items[i].at : new_items[j].at;
    if (last_at && at - *last_at > within) flush();
    last_at = at;
    if (take_old) {
      a.push_back(i++);
    } else {
      b.push_back(j++);
    }
  }
  flush();

  std::sort(m.pairs.begin(), m.pairs.end());
  std::vector<bool> old_paired(old_items.size(), false);
  std::vector<bool> new_paired(new_items.size(), false);
  for (const auto& [o, w] : m.pairs) old_paired[o] = new_paired[w] = true;
  for (size_t k = 0; k < old_items.size(); ++k)
    if (!old_paired[k]) m.removed.push_back(k);
  for (size_t k = 0; k < new_items.size(); ++k)
    if (!new_paired[k]) m.added.push_back(k);
  return m;
}

}  // namespace scenario::authoring
