/*
 * Tests the LSP scheduler: debounced checks of a named pair of texts, due checks taken earliest
 * first, and tickets that stop an older check from publishing over a newer one. The play helper
 * drives a Scheduler the way a server loop would. Before each event it runs every check already
 * due, then applies the event and marks the pair changed, runs anything due at once, and at the
 * end drains what is left. Each check takes a ticket and publishes only the open texts that ticket
 * may still publish, so the log shows which versions each check would report.
 */
#include "tools/lsp/scheduler.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace scenario::tools::lsp {
namespace {

// Turns a count of Duration{ms} units into a Time counted from Time's default value; play converts
// back by dividing by Duration{1}, so at(450) is logged as 450.
Time at(int ms) { return Time{} + Duration{ms}; }

// A server reduced to what the scheduler decides: the two texts of one
// scenario, each open with a version, checked when due and published with
// the versions the check read.
struct Event {
  int ms;
  const char* what;  // "open", "change", "save", "close", "shutdown"
  const char* text;  // "line" or "train"
};

std::vector<std::string> play(const std::vector<Event>& events) {
  Scheduler scheduler;
  // An open or a change raises a text's version, a save leaves it alone, and a close erases it;
  // std::map iterates by name, so "line" is always published before "train".
  std::map<std::string, int> versions;  // the open texts
  std::vector<std::string> log;
  const auto run_due = [&](Time now, int ms) {
    for (const std::string& pair : scheduler.take_due(now)) {
      // The ticket is taken before the versions are read, as a check would take it before reading
      // the texts.
      const CheckTicket ticket = scheduler.start_check();
      std::string published = std::to_string(ms) + " " + pair + ":";
      for (const auto& [text, version] : versions) {
        if (scheduler.may_publish(text, ticket)) {
          published += " " + text + " v" + std::to_string(version);
        }
      }
      log.push_back(published);
    }
  };
  for (const Event& e : events) {
    // The server waits for the next message or the next due check.
    while (scheduler.next_due() && *scheduler.next_due() <= at(e.ms)) {
      const Time due = *scheduler.next_due();
      run_due(due, static_cast<int>((due - Time{}) / Duration{1}));
    }
    const std::string what = e.what;
    // Clearing drops the pending debounced check, so nothing runs after a shutdown.
    if (what == "shutdown") {
      scheduler.clear();
      continue;
    }
    // Closing tells the scheduler, so no earlier ticket may publish that text again. When the last
    // text closes, the pair's pending check is forgotten and no change is marked, so nothing more
    // runs for it.
    if (what == "close") {
      versions.erase(e.text);
      scheduler.closed(e.text);
      log.push_back(std::to_string(e.ms) + " " + e.text + " cleared");
      if (versions.empty()) {
        scheduler.forget("pair");
        continue;
      }
    } else if (what != "save") {
      // operator[] starts a new text at 0, so an open gives v1.
      ++versions[e.text];
    }
    // Every event but a change makes the check due at once; a change waits for the default pause.
    // For example, changes at 10, 100 and 250 push the single check to 450, and a lone change at
    // 10 is due at 210.
    scheduler.changed("pair", at(e.ms), what != "change");
    // An immediate check runs here, at the event's own time, which is why both opens are logged at
    // 0.
    run_due(at(e.ms), e.ms);
  }
  // What is still pending after the last event runs at its due time.
  while (scheduler.next_due()) {
    const Time due = *scheduler.next_due();
    run_due(due, static_cast<int>((due - Time{}) / Duration{1}));
  }
  return log;
}

TEST(Scheduler, ChecksFollowTheEditsOnceThePauseEnds) {
  const std::vector<Event> opened = {{0, "open", "line"}, {0, "open", "train"}};
  const auto with = [&](std::vector<Event> more) {
    std::vector<Event> all = opened;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  struct Case {
    const char* what;
    std::vector<Event> events;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"opening is checked at once", opened, {"0 pair: line v1", "0 pair: line v1 train v1"}},
      {"edits within the pause: one check, of the last",
       with({{10, "change", "line"}, {100, "change", "line"}, {250, "change", "line"}}),
       {"0 pair: line v1", "0 pair: line v1 train v1", "450 pair: line v4 train v1"}},
      {"edits a pause apart: each checked, in order",
       with({{10, "change", "line"}, {300, "change", "line"}}),
       {"0 pair: line v1", "0 pair: line v1 train v1", "210 pair: line v2 train v1",
        "500 pair: line v3 train v1"}},
      {"a partner's edit publishes both, with their versions",
       with({{10, "change", "train"}}),
       {"0 pair: line v1", "0 pair: line v1 train v1", "210 pair: line v1 train v2"}},
      {"a save is checked at once",
       with({{10, "change", "line"}, {50, "save", "line"}}),
       {"0 pair: line v1", "0 pair: line v1 train v1", "50 pair: line v2 train v1"}},
      {"closing one text checks the other again",
       with({{10, "change", "line"}, {20, "close", "train"}}),
       {"0 pair: line v1", "0 pair: line v1 train v1", "20 train cleared", "20 pair: line v2"}},
      {"closing both drops the pending check",
       with({{10, "change", "line"}, {20, "close", "train"}, {20, "close", "line"}}),
       {"0 pair: line v1", "0 pair: line v1 train v1", "20 train cleared", "20 pair: line v2",
        "20 line cleared"}},
      {"nothing pending runs after shutdown",
       with({{10, "change", "line"}, {20, "shutdown", ""}}),
       {"0 pair: line v1", "0 pair: line v1 train v1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(play(c.events), c.expected);
  }
}

// With a pause of 100, "b" is due at once at 50, "a" and "c" at 100, and "d" at 190. take_due(100)
// returns the three due by then, earliest first and ties in the order they changed.
TEST(Scheduler, DuePairsComeEarliestFirstThenInTheOrderTheyChanged) {
  Scheduler scheduler(Duration{100});
  scheduler.changed("a", at(0), false);
  scheduler.changed("b", at(50), true);
  scheduler.changed("c", at(0), false);
  scheduler.changed("d", at(90), false);
  EXPECT_EQ(scheduler.next_due(), at(50));
  EXPECT_EQ(scheduler.take_due(at(49)), std::vector<std::string>{});
  EXPECT_EQ(scheduler.take_due(at(100)), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(scheduler.next_due(), at(190));
  EXPECT_TRUE(scheduler.pending("d"));
  scheduler.forget("d");
  EXPECT_EQ(scheduler.next_due(), std::nullopt);

  // A negative pause acts as none: a change at 7 is due at 7, not at 2.
  scheduler.set_debounce(Duration{-5});
  scheduler.changed("e", at(7), false);
  EXPECT_EQ(scheduler.next_due(), at(7));
}

// Publishing a text with a ticket bars every older ticket from that text only. "train", never
// published by newer, is still open to older. closed resets this, so only a ticket started after
// the close may publish the text.
TEST(Scheduler, AnOlderCheckNeverPublishesOverANewerOne) {
  Scheduler scheduler;
  const CheckTicket older = scheduler.start_check();
  const CheckTicket newer = scheduler.start_check();
  EXPECT_TRUE(scheduler.may_publish("line", newer));
  EXPECT_FALSE(scheduler.may_publish("line", older));
  EXPECT_TRUE(scheduler.may_publish("line", newer));
  EXPECT_TRUE(scheduler.may_publish("train", older));
  // Cleared on close: no check that read the text before may publish it.
  scheduler.closed("train");
  EXPECT_FALSE(scheduler.may_publish("train", newer));
  EXPECT_TRUE(scheduler.may_publish("train", scheduler.start_check()));
}

}  // namespace
}  // namespace scenario::tools::lsp
