#include "authoring/text/line_diff.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>

#include "sources/text_lines.h"

namespace scenario::authoring {

namespace {

using Lines = std::vector<std::string_view>;

// The shortest edit script of the middles a and b (as line ids), in the
// greedy forward walk over diagonals k = x - y. Each round's furthest x per
// diagonal is kept, so the way back needs no second search; a round costs
// 2d + 1 ints, which bounds the trace to (max_edits + 1)^2 ints. Writes the
// ops front to back into `ops`; false, with nothing written, when more than
// max_edits edits are needed.
bool shortest_edit(const std::vector<int>& a, const std::vector<int>& b, int max_edits,
                   std::vector<LineEdit::Op>& ops) {
  const int n = static_cast<int>(a.size());
  const int m = static_cast<int>(b.size());
  const int limit = std::min(max_edits, n + m);
  // v[k + offset]: furthest x reached on diagonal k; trace holds round d's
  // v[-d..d] at d * d.
  const int offset = limit + 1;
  std::vector<int> v(static_cast<size_t>(2 * limit + 3), 0);
  std::vector<int> trace;
  int found = -1;
  for (int d = 0; d <= limit && found < 0; ++d) {
    for (int k = -d; k <= d; k += 2) {
      int x;
      if (k == -d || (k != d && v[k - 1 + offset] < v[k + 1 + offset])) {
        x = v[k + 1 + offset];  // down: one line added
      } else {
        x = v[k - 1 + offset] + 1;  // right: one line removed
      }
      int y = x - k;
      while (x < n && y < m && a[x] == b[y]) {
        ++x;
        ++y;
      }
      v[k + offset] = x;
      if (x >= n && y >= m) found = d;
    }
    trace.insert(trace.end(), v.begin() + (offset - d), v.begin() + (offset + d + 1));
  }
  if (found < 0) return false;

  // Back from (n, m): each round undoes one edit and the run of equal lines
  // that followed it. Collected back to front.
  std::vector<LineEdit::Op> back;
  int x = n;
  int y = m;
  for (int d = found; d > 0; --d) {
    const int* prev = trace.data() + static_cast<ptrdiff_t>(d - 1) * (d - 1);  // v[-(d-1)..d-1]
    auto prev_v = [&](int k) { return prev[k + (d - 1)]; };
    const int k = x - y;
    const bool down = k == -d || (k != d && prev_v(k - 1) < prev_v(k + 1));
    const int prev_k = down ? k + 1 : k - 1;
    const int prev_x = prev_v(prev_k);
    const int start_x = down ? prev_x : prev_x + 1;
    while (x > start_x) {
      back.push_back(LineEdit::kKeep);
      --x;
      --y;
    }
    back.push_back(down ? LineEdit::kAdd : LineEdit::kRemove);
    x = prev_x;
    y = prev_x - prev_k;
  }
  while (x > 0) {
    back.push_back(LineEdit::kKeep);
    --x;
  }
  ops.assign(back.rbegin(), back.rend());
  return true;
}

}  // namespace

LineDiff diff_lines(std::string_view old_text, std::string_view new_text, int max_edits) {
  const Lines old_lines = split_lines(old_text);
  const Lines new_lines = split_lines(new_text);
  const size_t n = old_lines.size();
  const size_t m = new_lines.size();
  size_t head = 0;
  while (head < n && head < m && old_lines[head] == new_lines[head]) ++head;
  size_t tail = 0;
  while (tail < n - head && tail < m - head && old_lines[n - 1 - tail] == new_lines[m - 1 - tail]) {
    ++tail;
  }

  // The middles as ids, so that the walk compares ints, not lines.
  std::unordered_map<std::string_view, int> ids;
  auto id_of = [&ids](std::string_view line) {
    return ids.try_emplace(line, static_cast<int>(ids.size())).first->second;
  };
  std::vector<int> a;
  std::vector<int> b;
  a.reserve(n - head - tail);
  b.reserve(m - head - tail);
  for (size_t i = head; i < n - tail; ++i) a.push_back(id_of(old_lines[i]));
  for (size_t j = head; j < m - tail; ++j) b.push_back(id_of(new_lines[j]));

  LineDiff diff;
  std::vector<LineEdit::Op> ops(head, LineEdit::kKeep);
  std::vector<LineEdit::Op> middle;
  if (!shortest_edit(a, b, std::max(max_edits, 0), middle)) {
    diff.gave_up = true;
    middle.assign(a.size(), LineEdit::kRemove);
    middle.insert(middle.end(), b.size(), LineEdit::kAdd);
  }
  ops.insert(ops.end(), middle.begin(), middle.end());
  ops.insert(ops.end(), tail, LineEdit::kKeep);

  // Between two kept lines the order of removals and additions is free: the
  // removals go first, as readers of a unified diff expect.
  for (size_t i = 0; i < ops.size();) {
    if (ops[i] == LineEdit::kKeep) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < ops.size() && ops[j] != LineEdit::kKeep) ++j;
    const auto removed = std::count(ops.begin() + static_cast<ptrdiff_t>(i),
                                    ops.begin() + static_cast<ptrdiff_t>(j), LineEdit::kRemove);
    const auto added = static_cast<ptrdiff_t>(j - i) - removed;
    std::fill_n(ops.begin() + static_cast<ptrdiff_t>(i), removed, LineEdit::kRemove);
    std::fill_n(ops.begin() + static_cast<ptrdiff_t>(i) + removed, added, LineEdit::kAdd);
    diff.changed += static_cast<int>(std::max(removed, added));
    i = j;
  }

  diff.edits.reserve(ops.size());
  int old_line = 0;
  int new_line = 0;
  for (LineEdit::Op op : ops) {
    LineEdit e;
    e.op = op;
    if (op == LineEdit::kKeep) {
      e.old_line = ++old_line;
      e.new_line = ++new_line;
      e.text = old_lines[static_cast<size_t>(old_line - 1)];
    } else if (op == LineEdit::kRemove) {
      e.old_line = ++old_line;
      e.new_line = new_line;
      e.text = old_lines[static_cast<size_t>(old_line - 1)];
    } else {
      e.old_line = old_line;
      e.new_line = ++new_line;
      e.text = new_lines[static_cast<size_t>(new_line - 1)];
    }
    diff.edits.push_back(e);
  }
  return diff;
}

std::vector<std::vector<LineEdit>> hunks(const LineDiff& diff, int context) {
  context = std::max(context, 0);
  const auto& edits = diff.edits;
  const ptrdiff_t size = static_cast<ptrdiff_t>(edits.size());
  std::vector<std::vector<LineEdit>> out;
  ptrdiff_t i = 0;
  while (i < size) {
    if (edits[static_cast<size_t>(i)].op == LineEdit::kKeep) {
      ++i;
      continue;
    }
    // [first, last] the changes of one group: the next change joins while
    // no more than 2 x context kept lines stand between.
    const ptrdiff_t first = i;
    ptrdiff_t last = i;
    for (ptrdiff_t j = i + 1; j < size && j - last - 1 <= 2 * context; ++j) {
      if (edits[static_cast<size_t>(j)].op != LineEdit::kKeep) last = j;
    }
    const ptrdiff_t begin = std::max<ptrdiff_t>(first - context, 0);
    const ptrdiff_t end = std::min<ptrdiff_t>(last + context + 1, size);
    out.emplace_back(edits.begin() + begin, edits.begin() + end);
    i = last + 1;
  }
  return out;
}

HunkRange hunk_range(std::span<const LineEdit> hunk) {
  HunkRange r;
  if (hunk.empty()) return r;
  bool old_seen = false;
  bool new_seen = false;
  for (const LineEdit& e : hunk) {
    if (e.op != LineEdit::kAdd) {
      if (!old_seen) r.old_start = e.old_line;
      old_seen = true;
      ++r.old_count;
    }
    if (e.op != LineEdit::kRemove) {
      if (!new_seen) r.new_start = e.new_line;
      new_seen = true;
      ++r.new_count;
    }
  }
  // A side with no line in the group: the line the group follows there,
  // which the first edit carries.
  if (!old_seen) r.old_start = hunk.front().old_line;
  if (!new_seen) r.new_start = hunk.front().new_line;
  return r;
}

std::string hunk_header(const HunkRange& range) {
  auto side = [](int start, int count) {
    std::string s = std::to_string(start);
    if (count != 1) s += "," + std::to_string(count);
    return s;
  };
  return "@@ -" + side(range.old_start, range.old_count) + " +" +
         side(range.new_start, range.new_count) + " @@";
}

}  // namespace scenario::authoring
