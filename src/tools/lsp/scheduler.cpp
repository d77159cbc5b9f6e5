/*
 * Keeps at most one pending check per pair name, with its due time and the number of its latest
 * change, and hands due pairs out in order. A second map records, per URI, the ticket that last
 * published, so results of checks that started earlier are refused.
 */
#include "tools/lsp/scheduler.h"

#include <algorithm>
#include <utility>

namespace scenario::tools::lsp {

void Scheduler::changed(const std::string& pair, Time now, bool immediate) {
  // changes_ rises with every change, so pairs that fall due together come out in the order of
  // their last change.
  pending_[pair] = {immediate ? now : now + debounce_, ++changes_};
}

std::vector<std::string> Scheduler::take_due(Time now) {
  std::vector<std::pair<Entry, std::string>> due;
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (it->second.due <= now) {
      due.emplace_back(it->second, it->first);
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
    return a.first.due != b.first.due ? a.first.due < b.first.due : a.first.order < b.first.order;
  });
  std::vector<std::string> pairs;
  pairs.reserve(due.size());
  for (auto& d : due) pairs.push_back(std::move(d.second));
  return pairs;
}

std::optional<Time> Scheduler::next_due() const {
  std::optional<Time> next;
  for (const auto& [pair, entry] : pending_) {
    if (!next || entry.due < *next) next = entry.due;
  }
  return next;
}

bool Scheduler::may_publish(const std::string& uri, CheckTicket ticket) {
  uint64_t& last = published_[uri];
  // An unseen URI starts at 0, so its first ticket passes; an equal ticket passes again.
  if (ticket.number < last) return false;
  last = ticket.number;
  return true;
}

}  // namespace scenario::tools::lsp
