/*
 * Compares the train text's stations and slow-downs with the player's timetable sheet and
 * slow-down order form, and reports each difference as a document-drift warning.
 * lint_document_drift gathers the complete station and slow-down rows of the linted train text and
 * parses each document it is given. It hands both to a Drift, which appends to one output vector.
 * Document lines not read as rows are warned about first. The sheet's rows are then indexed by
 * kilometre and by folded name, and the order's by start, so each train row costs a map search. A
 * warning about a train row points into the document and carries a note at that row.
 */
#include "authoring/check/document_drift.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <map>
#include <set>
#include <utility>

#include "authoring/check/lint_parts.h"
#include "authoring/documents/slowdown_order.h"
#include "authoring/documents/timetable_sheet.h"
#include "authoring/text/clock_text.h"
#include "authoring/text/shown_text.h"
#include "compiler/item_scan.h"

namespace scenario::authoring {
namespace {

using File = SourceOrigin::File;
using lint_parts::item_value;
using lint_parts::make;
using lint_parts::value_index;

// Columns (1-based, end past the item) of the cells a drift points at, in
// the layouts the documents command writes.
constexpr int kKmColumn = 15, kKmEnd = 25;
constexpr int kOrarioColumn = 61, kOrarioEnd = 77;
constexpr int kSingleColumn = 66, kSingleEnd = 71;
constexpr int kDepartureColumn = 70, kDepartureEnd = 75;
constexpr int kOrderKmColumn = 36, kOrderKmEnd = 48;
constexpr int kOrderSpeedColumn = 49, kOrderSpeedEnd = 59;
constexpr int kOrderLengthColumn = 60, kOrderLengthEnd = 69;

// The value of the row's item with this name, found through value_index. A name the row's kind
// lacks, or a row holding fewer values, gives nullopt; otherwise the result is whatever item_value
// reads from the item's text.
std::optional<int64_t> named(const LintedRow& r, std::string_view name) {
  const int k = value_index(r.kind, name);
  if (k < 0 || static_cast<size_t>(k) >= r.values.size()) return std::nullopt;
  return item_value(r.values[static_cast<size_t>(k)].text);
}

struct Station {
  const LintedRow* row;
  int64_t m;
  // Left empty when hours, minutes and seconds are all zero. Drift takes such a station as passed
  // without a stop.
  std::optional<int64_t> time_s;
  std::string name;   // quoted, UTF-8, for messages
  std::string plain;  // as the text holds it, for matching a row's name
};

struct SlowDown {
  const LintedRow* row;
  int64_t start_m, speed, length_m;
};

// Keeps only complete station rows whose position and three clock parts all read. For example,
// hours 1, minutes 5, seconds 30 give time_s (1*60+5)*60+30 = 3930.
std::vector<Station> stations_of(const std::vector<LintedRow>& rows) {
  std::vector<Station> out;
  for (const LintedRow& r : rows) {
    if (r.kind != RowId::kStation || !r.complete) continue;
    const auto p = named(r, "position_m");
    const auto h = named(r, "hours"), m = named(r, "minutes"), s = named(r, "seconds");
    if (!p || !h || !m || !s) continue;
    Station st{&r, *p, std::nullopt, {}, {}};
    if (*h != 0 || *m != 0 || *s != 0) st.time_s = (*h * 60 + *m) * 60 + *s;
    const int n = value_index(r.kind, "name");
    if (n >= 0 && static_cast<size_t>(n) < r.values.size()) {
      const std::string_view item = r.values[static_cast<size_t>(n)].text;
      st.plain = std::string(text_value(item, text_item(item, 0)));
    }
    st.name = fmt::format("\"{}\"", shown_item(st.plain));
    out.push_back(std::move(st));
  }
  return out;
}

// A complete slow-down row is kept only when its start, speed and length all read.
std::vector<SlowDown> slowdowns_of(const std::vector<LintedRow>& rows) {
  std::vector<SlowDown> out;
  for (const LintedRow& r : rows) {
    if (r.kind != RowId::kSlowDown || !r.complete) continue;
    const auto x = named(r, "start_m"), v = named(r, "speed_kmh"), l = named(r, "length_m");
    if (x && v && l) out.push_back({&r, *x, *v, *l});
  }
  return out;
}

/// The minute of the day a sheet shows for a time.
int64_t shown_minute(int64_t s) {
  // Adding a day before the second modulo keeps negative times in range. -90 s gives -1 % 1440 =
  // -1, then (-1 + 1440) % 1440 = 1439. 90000 s gives 1500 % 1440 = 60.
  constexpr int64_t kMinutesPerDay = 24 * 60;
  return ((s / 60) % kMinutesPerDay + kMinutesPerDay) % kMinutesPerDay;
}

/// "hh:mm" of the train text's time, as the sheet would compare it.
std::string text_time(int64_t s) { return clock_text(s).substr(0, 5); }

// Lowercases and drops spaces and tabs, so "North Gate" and "northgate" compare equal.
std::string folded(std::string_view name) {
  std::string out;
  for (const char c : name) {
    if (c != ' ' && c != '\t')
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

// Appends warnings to the caller's vector. warn returns a reference to the element just pushed,
// which holds only until the next push. Each caller therefore adds its note before warning again.
class Drift {
 public:
  explicit Drift(std::vector<Diagnostic>& out) : out_(out) {}

  void sheet(const std::vector<Station>& stations, const ParsedSheet& s);
  void order(const std::vector<SlowDown>& slows, const ParsedOrder& o);

 private:
  Diagnostic& warn(File file, int line, int column, int end_column, std::string message,
                   std::optional<int64_t> position_m) {
    Diagnostic d = make(Severity::kWarning, "document-drift", file, line, column, end_column,
                        std::move(message));
    if (position_m) d.position_m = static_cast<int32_t>(*position_m);
    out_.push_back(std::move(d));
    return out_.back();
  }
  // The note points at column 1 of the train text's row.
  static void note_row(Diagnostic& d, const LintedRow& r, std::string message) {
    d.notes.push_back({{File::kTrainDescription, r.line, 1, {}}, std::move(message)});
  }
  void times(const Station& st, const SheetRow& row, bool first, bool last);

  std::vector<Diagnostic>& out_;
};

void Drift::sheet(const std::vector<Station>& stations, const ParsedSheet& s) {
  // The unread lines also stop a missing station from being told again when one of them lies
  // between its neighbouring rows.
  std::set<int> unread;  // told once, as not read
  for (const SheetProblem& p : s.unread) {
    warn(File::kTimetableSheet, p.line, 1, 0,
         fmt::format("line {} of the timetable sheet's table is not read as a row: {}", p.line,
                     shown_item(p.what)),
         std::nullopt);
    unread.insert(p.line);
  }
  for (const SheetProblem& p : s.out_of_layout) {
    if (unread.contains(p.line)) continue;
    warn(File::kTimetableSheet, p.line, 1, 0,
         fmt::format("line {} is not a row of the timetable sheet's table: {}", p.line, p.what),
         std::nullopt);
  }
  // A sheet of another form altogether is the author's own: nothing to
  // compare.
  if (!s.has_table) return;
  // The indices of the first and last timed stations; stations.size() means none is timed. With
  // times at stations 1 and 4 of six, only stations 1 to 4 are compared for times.
  size_t first_timed = stations.size(), last_timed = stations.size();
  for (size_t k = 0; k < stations.size(); ++k) {
    if (!stations[k].time_s) continue;
    if (first_timed == stations.size()) first_timed = k;
    last_timed = k;
  }
  // The rows by kilometre and by name, so that a long text costs a search
  // per station rather than a walk through the sheet.
  std::map<int64_t, const SheetRow*> at_km;
  std::map<std::string, int64_t> km_of_name;
  for (const SheetRow& r : s.rows) {
    // At one kilometre, the first row that is no board's.
    const SheetRow*& here = at_km[r.km_m];
    // A row whose folded name is "cartelloindicatore" holds the slot only until the next row at
    // that kilometre takes it.
    if (here == nullptr || folded(here->name) == "cartelloindicatore") here = &r;
    // emplace keeps the first kilometre seen for a repeated name.
    km_of_name.emplace(folded(r.name), r.km_m);
  }
  for (size_t k = 0; k < stations.size(); ++k) {
    const Station& st = stations[k];
    const auto found = at_km.find(st.m);
    const SheetRow* row = found == at_km.end() ? nullptr : found->second;
    if (row == nullptr) {
      // Where its row would stand: at the next kilometre's, else the foot.
      const auto next = at_km.upper_bound(st.m);
      const int line = next == at_km.end() ? s.foot_line : next->second->line;
      // A line not read between the rows around it is most likely its row,
      // told already.
      const int before = next == at_km.begin() ? 0 : std::prev(next)->second->line;
      const auto between = unread.upper_bound(std::min(before, line));
      if (between != unread.end() && *between < std::max(before, line)) continue;
      std::string elsewhere;
      // The sheet's kilometre for the station's name is added only for a non-empty name.
      if (const auto named = km_of_name.find(folded(st.plain));
          !st.plain.empty() && named != km_of_name.end()) {
        elsewhere = fmt::format(": the sheet gives it at {}", sheet_kilometre(named->second));
      }
      Diagnostic& d = warn(File::kTimetableSheet, line, kKmColumn, kKmEnd,
                           fmt::format("the timetable sheet has no row at {} for {} of the "
                                       "train text{}",
                                       sheet_kilometre(st.m), st.name, elsewhere),
                           st.m);
      note_row(d, *st.row, fmt::format("the train text's row of {} is here", st.name));
      continue;
    }
    // A station outside the timed run gets no time comparison, and neither does any station when
    // none is timed.
    if (first_timed == stations.size() || k < first_timed || k > last_timed) continue;
    if (st.time_s) {
      // last excludes first, so a lone timed station is compared as the origin.
      times(st, *row, k == first_timed, k == last_timed && k != first_timed);
    } else if (row->arrival_s || row->departure_s) {
      Diagnostic& d = warn(File::kTimetableSheet, row->line, kOrarioColumn, kOrarioEnd,
                           fmt::format("the train text passes {} without stopping; the timetable "
                                       "sheet shows {}, as for a stop",
                                       st.name,
                                       row->arrival_s && row->departure_s ? "an arrival and a "
                                                                            "departure"
                                       : row->departure_s                 ? "a departure"
                                                                          : "an arrival"),
                           st.m);
      note_row(d, *st.row, fmt::format("the train text's row of {} is here", st.name));
    }
  }
}

// Picks one comparison per station, so at most one warning is given. Only the minute of the day is
// compared, so a text time of 08:15:40 matches a sheet's 08:15.
void Drift::times(const Station& st, const SheetRow& row, bool first, bool last) {
  const int64_t t = *st.time_s;
  Diagnostic* d = nullptr;
  if (last) {
    // The run ends here: its time is the arrival, one time in the middle.
    const std::optional<int64_t> shown = row.single_s ? row.single_s : row.arrival_s;
    if (!shown) {
      d = &warn(File::kTimetableSheet, row.line, kOrarioColumn, kOrarioEnd,
                fmt::format("the timetable sheet shows no arrival at {}, which the train text "
                            "reaches at {}",
                            st.name, text_time(t)),
                st.m);
    } else if (shown_minute(*shown) != shown_minute(t)) {
      d = &warn(File::kTimetableSheet, row.line, kSingleColumn, kSingleEnd,
                fmt::format("{} is reached at {} on the timetable sheet, but at {} in the train "
                            "text",
                            st.name, sheet_time(*shown), text_time(t)),
                st.m);
    }
  } else if (row.departure_s) {
    if (shown_minute(*row.departure_s) != shown_minute(t)) {
      d = &warn(File::kTimetableSheet, row.line, kDepartureColumn, kDepartureEnd,
                fmt::format("{} departs at {} on the timetable sheet, but at {} in the train text",
                            st.name, sheet_time(*row.departure_s), text_time(t)),
                st.m);
    }
  } else if (row.single_s && !first) {
    d = &warn(File::kTimetableSheet, row.line, kOrarioColumn, kOrarioEnd,
              fmt::format("the train text stops at {} (departs {}); the timetable sheet shows one "
                          "time, as for a station passed",
                          st.name, text_time(t)),
              st.m);
  } else if (row.single_s) {
    // The origin shown with one time: what counts is its minute.
    if (shown_minute(*row.single_s) != shown_minute(t)) {
      d = &warn(File::kTimetableSheet, row.line, kSingleColumn, kSingleEnd,
                fmt::format("{} departs at {} on the timetable sheet, but at {} in the train text",
                            st.name, sheet_time(*row.single_s), text_time(t)),
                st.m);
    }
  } else {
    d = &warn(File::kTimetableSheet, row.line, kOrarioColumn, kOrarioEnd,
              fmt::format("the timetable sheet shows no departure from {}, which departs at {} in "
                          "the train text",
                          st.name, text_time(t)),
              st.m);
  }
  if (d != nullptr)
    note_row(*d, *st.row, fmt::format("the train text's row of {} is here", st.name));
}

// Matches in two passes. First, each slow-down takes an unused row at its start with the same
// speed and length. Each slow-down still unmatched then takes any unused row at its start and is
// told what differs. Rows left unused are told as missing from the train text.
void Drift::order(const std::vector<SlowDown>& slows, const ParsedOrder& o) {
  std::set<int> unread;
  for (const OrderProblem& p : o.unread) {
    warn(File::kSlowdownOrder, p.line, 1, 0,
         fmt::format("line {} of the slow-down order form's table is not read as a row: {}", p.line,
                     p.what),
         std::nullopt);
    unread.insert(p.line);
  }
  for (const OrderProblem& p : o.out_of_layout) {
    if (unread.contains(p.line)) continue;
    warn(
        File::kSlowdownOrder, p.line, 1, 0,
        fmt::format("line {} is not a row of the slow-down order form's table: {}", p.line, p.what),
        std::nullopt);
  }
  if (!o.has_table) return;
  // The form's rows by the start they name (a whole kilometre by its
  // post): a slow-down's candidates are found by a search, not a walk.
  std::map<std::pair<int64_t, bool>, std::vector<size_t>> by_start;
  for (size_t j = 0; j < o.rows.size(); ++j) {
    by_start[{o.rows[j].start_m, o.rows[j].whole_km}].push_back(j);
  }
  std::vector<bool> row_used(o.rows.size(), false), slow_used(slows.size(), false);
  // The unused row of the same start that `fits`, in the form's order of
  // the exact start's rows, then the post's.
  const auto candidate = [&](const SlowDown& s, const auto& fits) -> std::optional<size_t> {
    // Rounds down toward minus infinity to a whole kilometre: 2350 gives 2000, and -350 gives
    // -((350+999)/1000)*1000 = -1000.
    const int64_t post =
        s.start_m >= 0 ? s.start_m / 1000 * 1000 : -((-s.start_m + 999) / 1000) * 1000;
    for (const std::pair<int64_t, bool>& key :
         {std::pair{s.start_m, false}, std::pair{post, true}}) {
      const auto at = by_start.find(key);
      if (at == by_start.end()) continue;
      for (const size_t j : at->second) {
        if (!row_used[j] && fits(o.rows[j])) return j;
      }
    }
    return std::nullopt;
  };
  // Exact matches are all settled first, so a near match can never take a row that another
  // slow-down matches exactly.
  for (size_t k = 0; k < slows.size(); ++k) {
    const SlowDown& s = slows[k];
    const auto j = candidate(
        s, [&](const OrderRow& r) { return r.speed == s.speed && r.length_m == s.length_m; });
    if (j) row_used[*j] = slow_used[k] = true;
  }
  const auto note_slow = [](Diagnostic& d, const SlowDown& s) {
    note_row(d, *s.row, "the train text's slow-down is here");
  };
  for (size_t k = 0; k < slows.size(); ++k) {
    if (slow_used[k]) continue;
    const SlowDown& s = slows[k];
    // Any unused row at the same start is taken here, and only its speed or length is told.
    const std::optional<size_t> same = candidate(s, [](const OrderRow&) { return true; });
    if (!same) {
      // With no row to point at, the warning goes to the form's first free line when it has one,
      // else to its foot.
      const int line = o.first_free_line > 0 ? o.first_free_line : o.foot_line;
      Diagnostic& d = warn(File::kSlowdownOrder, line, 1, 0,
                           fmt::format("the slow-down order form has no row for the slow-down at "
                                       "{} of the train text ({} km/h over {} m)",
                                       sheet_kilometre(s.start_m), s.speed, s.length_m),
                           s.start_m);
      note_slow(d, s);
      continue;
    }
    row_used[*same] = true;
    const OrderRow& r = o.rows[*same];
    const std::string which = fmt::format("slow-down {} at km {}", r.number, order_kilometre(r));
    std::string message;
    // The speed column is used unless only the length differs.
    int column = kOrderSpeedColumn, end = kOrderSpeedEnd;
    if (r.speed != s.speed && r.length_m != s.length_m) {
      message = fmt::format(
          "{} runs at {} km/h over {} m on the order form, at {} km/h over {} m "
          "in the train text",
          which, r.speed, r.length_m, s.speed, s.length_m);
    } else if (r.speed != s.speed) {
      message = fmt::format("{} runs at {} km/h on the order form, at {} km/h in the train text",
                            which, r.speed, s.speed);
    } else {
      message = fmt::format("{} is {} m long on the order form, {} m in the train text", which,
                            r.length_m, s.length_m);
      column = kOrderLengthColumn;
      end = kOrderLengthEnd;
    }
    note_slow(warn(File::kSlowdownOrder, r.line, column, end, std::move(message), s.start_m), s);
  }
  // A row no slow-down took, in either pass, is not in the train text.
  for (size_t j = 0; j < o.rows.size(); ++j) {
    if (row_used[j]) continue;
    const OrderRow& r = o.rows[j];
    warn(File::kSlowdownOrder, r.line, kOrderKmColumn, kOrderKmEnd,
         fmt::format("slow-down {} at km {} of the order form ({} km/h over {} m) is not in the "
                     "train text",
                     r.number, order_kilometre(r), r.speed, r.length_m),
         r.start_m);
  }
}

}  // namespace

// A document not given is skipped. The sheet's warnings come before the order's, and neither set
// is sorted here.
std::vector<Diagnostic> lint_document_drift(const LintResult& train,
                                            const std::optional<std::string>& sheet,
                                            const std::optional<std::string>& order) {
  std::vector<Diagnostic> out;
  Drift drift(out);
  if (sheet) drift.sheet(stations_of(train.rows), read_sheet(*sheet));
  if (order) drift.order(slowdowns_of(train.rows), read_order(*order));
  return out;
}

}  // namespace scenario::authoring
