#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// When the texts of a scenario are checked again, and which results may
// still be published. Pure: the time is handed in, so that tests and the
// fuzz target drive it with a clock of their own.

namespace scenario::tools::lsp {

using Time = std::chrono::steady_clock::time_point;
using Duration = std::chrono::milliseconds;

/// How long typing must pause before a check, by default.
inline constexpr Duration kDefaultDebounce{200};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Time now() const = 0;
};

class SteadyClock final : public Clock {
 public:
  Time now() const override { return std::chrono::steady_clock::now(); }
};

/// A check as it starts: a later check has a larger number.
struct CheckTicket {
  uint64_t number = 0;
};

class Scheduler {
 public:
  explicit Scheduler(Duration debounce = kDefaultDebounce) { set_debounce(debounce); }

  /// A negative pause counts as none.
  void set_debounce(Duration debounce) {
    debounce_ = debounce < Duration{0} ? Duration{0} : debounce;
  }

  /// A text of `pair` changed at `now`. Checked at once when `immediate`
  /// (opened, saved, a partner found or changed on disk), else once the
  /// typing pauses. A pair has one pending check at most: each change sets
  /// its time anew, so a run of edits is checked once, after the last.
  void changed(const std::string& pair, Time now, bool immediate);

  /// Drops the pending check of `pair` (its texts were closed).
  void forget(const std::string& pair) { pending_.erase(pair); }

  /// Drops every pending check: after shutdown nothing more is checked.
  void clear() { pending_.clear(); }

  /// The pairs due by `now`, earliest first (in the order they were changed
  /// when due together); they are no longer pending.
  std::vector<std::string> take_due(Time now);

  /// When the next check falls due; none when nothing is pending.
  std::optional<Time> next_due() const;

  bool pending(const std::string& pair) const { return pending_.count(pair) > 0; }

  /// Taken when a check reads its texts.
  CheckTicket start_check() { return {++checks_started_}; }

  /// Whether diagnostics of the text at `uri` from the check `ticket` may be
  /// published: false when a check that started later has published for it
  /// already, as an older result must never replace a newer one. Records the
  /// publication when true.
  bool may_publish(const std::string& uri, CheckTicket ticket);

  /// The text at `uri` was closed and its diagnostics cleared: a check that
  /// started before may not publish for it any more.
  void closed(const std::string& uri) { published_[uri] = checks_started_ + 1; }

 private:
  struct Entry {
    Time due;
    uint64_t order = 0;
  };

  Duration debounce_{};
  uint64_t changes_ = 0;
  uint64_t checks_started_ = 0;
  std::map<std::string, Entry> pending_;
  std::map<std::string, uint64_t> published_;  // the ticket that last published, per URI
};

}  // namespace scenario::tools::lsp
