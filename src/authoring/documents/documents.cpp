/*
 * Builds the two player documents, the timetable sheet and the slow-down order form, from a linted
 * train text, carrying over what an older sheet or order form already holds. make_documents drives
 * one Maker in a fixed order: read_rows gathers stations, speed limits, slow-downs and the braked
 * weight, and may refuse; read_old parses the older documents; make_sheet builds the header and
 * rows and times them through place_times; make_order lists the slow-downs. make_sheet must run
 * before make_order, which reuses the number and category it settled. Every note and the refusal
 * land in the caller's DocumentSet.
 */
#include "authoring/documents/documents.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <initializer_list>
#include <map>
#include <string_view>

#include "authoring/check/lint_parts.h"
#include "authoring/documents/layout_text.h"
#include "authoring/documents/slowdown_order.h"
#include "authoring/documents/timetable_sheet.h"
#include "authoring/timetable/schedule.h"
#include "compiler/item_scan.h"
#include "model/cell_geometry.h"
#include "model/track_cell.h"
#include "sources/scenario_validity.h"

namespace scenario::authoring {
namespace {

using lint_parts::item_value;
using lint_parts::value_index;

// The value's index comes from the row's kind; none when the kind has no such value or the row
// ends before it, otherwise item_value's reading of the item.
std::optional<int64_t> named(const LintedRow& r, std::string_view name) {
  const int k = value_index(r.kind, name);
  if (k < 0 || static_cast<size_t>(k) >= r.values.size()) return std::nullopt;
  return item_value(r.values[static_cast<size_t>(k)].text);
}

/// A value of a complete row, which has every value readable.
int64_t value_of(const LintedRow& r, std::string_view name) { return named(r, name).value_or(0); }

/// A text value as the builder reads it: between its quotes when quoted.
std::string text_named(const LintedRow& r, std::string_view name) {
  // Same lookup as named; an empty string when the kind lacks the value or the row stops short of
  // it.
  const int k = value_index(r.kind, name);
  if (k < 0 || static_cast<size_t>(k) >= r.values.size()) return {};
  const std::string_view item = r.values[static_cast<size_t>(k)].text;
  return std::string(text_value(item, text_item(item, 0)));
}

// `row` points into the LintResult's rows, which must outlive the Maker; `time_s` stays empty for
// a station the train passes (written 0:00:00).
struct Station {
  const LintedRow* row;
  int64_t m;
  std::optional<int64_t> time_s;
  std::string name;
};

struct SlowDown {
  int64_t start_m, speed, length_m;
};

// Byte by byte; the cast to unsigned char keeps tolower defined for code page 1252 bytes above
// 127.
std::string lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

/// The rows the sheet makes again from the speed rows.
bool is_board(std::string_view name) {
  // Trimmed and lowered first, so " Cartello Indicatore " is a board too.
  return lowered(layout_text::trimmed(name)) == "cartello indicatore";
}

/// Whether an older sheet's `shown` is the train text's `name`, or that
/// name with words shortened to a stem and a full stop ("S. GREVIO" for
/// "SAN GREVIO"): a player's abbreviation stays, a renamed station does not.
bool abbreviates(std::string_view shown, std::string_view name) {
  // Splits on runs of spaces and lowers each word: "S.  GREVIO" gives "s." and "grevio".
  const auto words = [](std::string_view s) {
    std::vector<std::string> w;
    size_t i = 0;
    while (i < s.size()) {
      const size_t from = s.find_first_not_of(' ', i);
      if (from == std::string_view::npos) break;
      const size_t to = std::min(s.find(' ', from), s.size());
      w.push_back(lowered(s.substr(from, to - from)));
      i = to;
    }
    return w;
  };
  const std::vector<std::string> a = words(shown), b = words(name);
  // Word counts must agree word for word, so an added or dropped word is a rename; an empty
  // `shown` never abbreviates.
  if (a.size() != b.size() || a.empty()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    if (a[k] == b[k]) continue;
    // The stem is the word less its last character: "s." gives "s", which "san" starts with. A
    // lone "." leaves an empty stem and fails.
    const std::string_view stem = std::string_view(a[k]).substr(0, a[k].size() - 1);
    if (a[k].back() != '.' || stem.empty() || b[k].compare(0, stem.size(), stem) != 0) {
      return false;
    }
  }
  return true;
}

// Whole minutes rounded down, also below zero: 59 s gives 0, -1 s and -60 s give -1, -61 s gives
// -2.
int64_t minute_of(int64_t s) { return s >= 0 ? s / 60 : -((-s + 59) / 60); }

/// Nearest whole minute, halves up.
int64_t nearest_minute_s(double s) { return static_cast<int64_t>(std::floor(s / 60 + 0.5)) * 60; }

/// seconds_to for many metres of one run: the time to each knot is summed
/// once, piece by piece, so that a metre costs a search rather than a walk
/// along every knot before it.
class KnotClock {
 public:
  // at_[i] is the time from the first knot to knot i, summed piece by piece; at_[0] is 0. The
  // search below needs knots in metre order.
  explicit KnotClock(FastestRun run) : run_(std::move(run)), at_(run_.knots.size(), 0.0) {
    for (size_t i = 1; i < run_.knots.size(); ++i) at_[i] = at_[i - 1] + piece(i, run_.knots[i].m);
  }

  double run_s() const { return static_cast<double>(run_.seconds); }

  double seconds_to(double m) const {
    const auto& k = run_.knots;
    // The first knot past `m`. With knots at 0, 100 and 300 m, m = 150 finds the one at 300 (i =
    // 2) and returns at_[1] plus the piece from 100 to 150 m.
    const auto after = std::upper_bound(k.begin(), k.end(), m,
                                        [](double x, const Knot& knot) { return x < knot.m; });
    if (after == k.begin()) return 0;
    if (after == k.end()) return at_.back();
    const auto i = static_cast<size_t>(after - k.begin());
    return at_[i - 1] + piece(i, m);
  }

 private:
  /// From knot i - 1 to `m`, at most knot i.
  double piece(size_t i, double m) const {
    // A run of just the two knots, so seconds_to walks only this piece.
    FastestRun two;
    two.knots = {run_.knots[i - 1], run_.knots[i]};
    return authoring::seconds_to(two, m);
  }

  FastestRun run_;
  std::vector<double> at_;
};

// Gathers the train text's rows once, then writes the documents into `out_`; `o_` and `out_` are
// borrowed and must outlive it.
class Maker {
 public:
  Maker(const DocumentOptions& o, DocumentSet& out) : o_(o), out_(out) {}

  bool read_rows(const LintResult& train);
  void read_old(const std::optional<std::string>& sheet, const std::optional<std::string>& order);
  void make_sheet();
  void make_order();

 private:
  // Only one refusal is kept: read_rows returns false right after each call.
  void refuse(int line, std::string why) {
    out_.refused = std::move(why);
    out_.refused_line = line;
  }
  void note(std::string n) { out_.notes.push_back(std::move(n)); }
  std::string header_value(const std::optional<std::string>& option,
                           std::initializer_list<const std::string*> old, std::string_view what,
                           std::string_view placeholder, std::string_view option_name);
  std::string cut(std::string value, size_t width, std::string_view what);
  const SheetRow* old_row_at(int64_t m) const;
  bool is_station(int64_t m) const;
  void place_times(std::vector<SheetRow>& rows);

  const DocumentOptions& o_;
  DocumentSet& out_;
  const std::vector<LintedRow>* rows_ = nullptr;
  std::vector<Station> stations_;
  std::map<int64_t, int> speeds_;  // stored speed by the metre its cell starts
  std::vector<SlowDown> slows_;
  // Empty when the train text has no braked-weight row or its value does not read.
  std::optional<int64_t> braked_;
  std::optional<ParsedSheet> sheet_;
  // The older sheet's rows by kilometre, in its order.
  std::map<int64_t, std::vector<const SheetRow*>> old_by_km_;
  std::optional<ParsedOrder> order_;
  // Settled by make_sheet and written again on the slow-down order form.
  std::string number_, category_;
};

bool Maker::read_rows(const LintResult& train) {
  rows_ = &train.rows;
  for (const LintedRow& r : train.rows) {
    const bool judged =
        r.kind == RowId::kStation || r.kind == RowId::kSpeedLimit || r.kind == RowId::kSlowDown;
    if (judged && !r.complete) {
      refuse(r.line, fmt::format("the \"{}\" row does not read as written (scenario_tool check "
                                 "tells why): the documents would show what the train does not do",
                                 row_kind(r.kind).key));
      return false;
    }
    switch (r.kind) {
      case RowId::kBrakedWeight:
        braked_ = named(r, "braked_weight_percent");
        break;
      case RowId::kSpeedLimit: {
        const int64_t p = value_of(r, "position_m");
        const int64_t v = value_of(r, "speed_kmh");
        // Keyed by the metre where the position's cell starts; a later speed row in the same cell
        // overwrites an earlier one.
        speeds_[cell_start_m(cell_below(static_cast<double>(p)))] =
            5 * speed_code(static_cast<int32_t>(v));
        break;
      }
      case RowId::kSlowDown:
        slows_.push_back(
            {value_of(r, "start_m"), value_of(r, "speed_kmh"), value_of(r, "length_m")});
        break;
      case RowId::kStation: {
        Station s{&r, value_of(r, "position_m"), std::nullopt, text_named(r, "name")};
        // 1:02:03 gives (1 * 60 + 2) * 60 + 3 = 3723 s.
        const int64_t h = value_of(r, "hours"), m = value_of(r, "minutes");
        const int64_t sec = value_of(r, "seconds");
        // 0:00:00 marks a station the train passes.
        if (h != 0 || m != 0 || sec != 0) s.time_s = (h * 60 + m) * 60 + sec;
        // Positions must rise strictly, equal ones too are refused; is_station and place_times
        // search stations_ on this order.
        if (!stations_.empty() && s.m <= stations_.back().m) {
          refuse(r.line, fmt::format("\"{}\" at {} m comes after \"{}\" at {} m in the text but "
                                     "not along the route: list the stations in route order",
                                     s.name, s.m, stations_.back().name, stations_.back().m));
          return false;
        }
        stations_.push_back(std::move(s));
        break;
      }
      default:
        break;
    }
  }
  if (stations_.empty()) {
    refuse(0, "the train text has no station row: the documents list the train's stations");
    return false;
  }
  return true;
}

// old_by_km_ holds pointers into sheet_'s rows, so sheet_ must not be read again while they are in
// use.
void Maker::read_old(const std::optional<std::string>& sheet,
                     const std::optional<std::string>& order) {
  if (sheet) {
    sheet_ = read_sheet(*sheet);
    for (const SheetRow& r : sheet_->rows) old_by_km_[r.km_m].push_back(&r);
    for (const SheetProblem& p : sheet_->unread) {
      note(fmt::format("line {} of the timetable sheet is not read ({}): its values are not kept",
                       p.line, p.what));
    }
  }
  if (order) {
    order_ = read_order(*order);
    for (const OrderProblem& p : order_->unread) {
      note(
          fmt::format("line {} of the slow-down order form is not read ({}): its values are not "
                      "kept",
                      p.line, p.what));
    }
  }
}

// The option wins, then the first older value holding anything but dots (an empty string is
// skipped too), else the placeholder with a note naming the option.
std::string Maker::header_value(const std::optional<std::string>& option,
                                std::initializer_list<const std::string*> old,
                                std::string_view what, std::string_view placeholder,
                                std::string_view option_name) {
  if (option) return *option;
  for (const std::string* v : old) {
    // A placeholder read back is still unknown.
    if (v != nullptr && v->find_first_not_of('.') != std::string::npos) return *v;
  }
  note(fmt::format("{} is not known: written \"{}\"; give {}", what, placeholder, option_name));
  return std::string(placeholder);
}

// Bars are replaced before the width is checked; then the value is cut to `width` bytes: "ABCDEF"
// at width 4 becomes "ABCD", with a note.
std::string Maker::cut(std::string value, size_t width, std::string_view what) {
  // A bar inside a cell would read as the table's next column.
  if (value.find('|') != std::string::npos) {
    std::replace(value.begin(), value.end(), '|', '/');
    note(fmt::format("\"|\" in {} would read as a column's edge: written \"{}\"", what, value));
  }
  if (value.size() <= width) return value;
  value.resize(width);
  note(fmt::format("{} is longer than its {} characters: written \"{}\"", what, width, value));
  return value;
}

// Only an exact kilometre matches, and boards there are passed over since the sheet makes them
// again.
const SheetRow* Maker::old_row_at(int64_t m) const {
  const auto at = old_by_km_.find(m);
  if (at == old_by_km_.end()) return nullptr;
  for (const SheetRow* r : at->second) {
    if (!is_board(r->name)) return r;
  }
  return nullptr;
}

bool Maker::is_station(int64_t m) const {
  // The stations are in route order: read_rows refuses them otherwise.
  const auto at = std::lower_bound(stations_.begin(), stations_.end(), m,
                                   [](const Station& s, int64_t x) { return s.m < x; });
  return at != stations_.end() && at->m == m;
}

void Maker::make_sheet() {
  const SheetHeader* old = sheet_ ? &sheet_->header : nullptr;
  const std::string* old_number = old ? &old->train_number : nullptr;
  const std::string* old_category = old ? &old->category : nullptr;
  const std::string* order_number = order_ ? &order_->train_number : nullptr;
  const std::string* order_category = order_ ? &order_->category : nullptr;
  using W = SheetWidths;
  SheetHeader h;
  number_ = cut(header_value(o_.train_number, {old_number, order_number}, "the train's number",
                             "....", "--number"),
                W::kTrainNumber, "the train's number");
  category_ = cut(header_value(o_.category, {old_category, order_category}, "the train's category",
                               "..", "--category"),
                  W::kCategory, "the train's category");
  h.train_number = number_;
  h.category = category_;
  h.blocked_mass = cut(header_value(o_.blocked_mass, {old ? &old->blocked_mass : nullptr},
                                    "the blocked mass", "....", "--blocked-mass"),
                       W::kBlockedMass, "the blocked mass");
  // The highest stored speed gives the class placeholder, "V" and that number; with no speed rows
  // it is dots.
  int top = 0;
  for (const auto& [m, v] : speeds_) top = std::max(top, v);
  const std::string class_placeholder = top > 0 ? fmt::format("V{}", top) : std::string("....");
  const std::string* old_class = old ? &old->speed_class : nullptr;
  // An older class equal to the placeholder was never filled in, so it is still noted as unknown.
  if (!o_.speed_class &&
      (old_class == nullptr || old_class->empty() || *old_class == class_placeholder)) {
    note(fmt::format("the speed class's letter is not known: written \"{}\"; give --speed-class",
                     class_placeholder));
    h.speed_class = class_placeholder;
  } else {
    h.speed_class = o_.speed_class ? *o_.speed_class : *old_class;
  }
  h.speed_class = cut(h.speed_class, W::kSpeedClass, "the speed class");
  if (braked_) {
    h.braked_percent = cut(std::to_string(*braked_), W::kBrakedPercent, "the braked mass");
  } else {
    h.braked_percent = "...";
    note(
        "the train text has no \"percentuale massa frenata\" row: the braked mass is written "
        "\"...%\"");
  }
  // read_rows leaves at least one station, so front and back exist.
  h.origin = cut(stations_.front().name, W::kOrigin, "the origin's name");
  h.destination = cut(stations_.back().name, W::kDestination, "the destination's name");

  // A row per station, then the older sheet's rows of other places (posts,
  // junctions), then a row per speed change where no row stands.
  std::vector<SheetRow> rows;
  for (const Station& s : stations_) {
    SheetRow r;
    r.km_m = s.m;
    r.name = s.name;
    if (const SheetRow* was = old_row_at(s.m)) {
      // A name the sheet cut to its column is the same name.
      if (abbreviates(was->name, s.name) || was->name == s.name.substr(0, W::kName)) {
        r.name = was->name;
      } else if (!was->name.empty()) {
        note(
            fmt::format("the timetable sheet names \"{}\" at {}, the train text \"{}\": written "
                        "\"{}\"",
                        was->name, sheet_kilometre(s.m), s.name, s.name));
      }
      // The older row's `rec` is kept for the station whatever its name.
      r.rec = was->rec;
    }
    r.name = cut(r.name, W::kName, fmt::format("the name at {}", sheet_kilometre(s.m)));
    rows.push_back(std::move(r));
  }
  if (sheet_) {
    // Other places keep their rows, but their speeds are cleared and given out again below from
    // the train text's speed rows.
    for (const SheetRow& was : sheet_->rows) {
      if (was.name.empty() || is_board(was.name) || is_station(was.km_m)) continue;
      SheetRow r = was;
      r.speed.reset();
      r.speed2.reset();
      r.line = 0;
      rows.push_back(std::move(r));
    }
  }
  // In kilometre order from here on, each station's row the first at its
  // kilometre (no other row shares it), so that a leg finds its rows by a
  // search and a long text costs no walk through all of them per leg.
  const auto by_km = [](const SheetRow& a, const SheetRow& b) { return a.km_m < b.km_m; };
  // Stable, so each station's row, pushed first, stays first at its kilometre: station_row and
  // first_at depend on it.
  std::stable_sort(rows.begin(), rows.end(), by_km);
  place_times(rows);

  // The speed changes, repeats dropped. An older sheet that lists the same
  // speeds in the same order (its boards may stand elsewhere) gives each
  // its second speed in turn; else only a row at the same kilometre does.
  std::vector<std::pair<int64_t, int>> changes;
  // speeds_ is in metre order; 100 m at 60, 200 m at 60 and 300 m at 80 give two changes, at 100
  // and 300 m.
  for (const auto& [m, v] : speeds_) {
    if (changes.empty() || changes.back().second != v) changes.emplace_back(m, v);
  }
  std::vector<const SheetRow*> old_changes;
  if (sheet_) {
    for (const SheetRow& was : sheet_->rows) {
      // The older sheet's changes, counted the same way so both lists line up one to one.
      if (was.speed && (old_changes.empty() || old_changes.back()->speed != was.speed)) {
        old_changes.push_back(&was);
      }
    }
  }
  // In turn only when both lists have the same length and speeds in the same order; then the k-th
  // older change gives the k-th new one its second speed.
  const bool in_turn =
      old_changes.size() == changes.size() &&
      std::equal(changes.begin(), changes.end(), old_changes.begin(),
                 [](const auto& c, const SheetRow* was) { return was->speed == c.second; });
  out_.speed_changes = static_cast<int>(changes.size());
  int guessed = 0;
  std::vector<SheetRow> boards;
  for (size_t k = 0; k < changes.size(); ++k) {
    const auto [m, v] = changes[k];
    SheetRow probe;
    probe.km_m = m;
    // The first row at `m` not yet given a speed takes it; when none is left a board is made.
    auto at = std::lower_bound(rows.begin(), rows.end(), probe, by_km);
    while (at != rows.end() && at->km_m == m && at->speed) ++at;
    SheetRow* row = nullptr;
    if (at != rows.end() && at->km_m == m) {
      row = &*at;
    } else {
      // Boards are gathered apart: adding them to `rows` now would break its kilometre order for
      // the searches of later changes.
      SheetRow& board = boards.emplace_back();
      board.km_m = m;
      board.name = "Cartello indicatore";
      row = &board;
    }
    row->speed = v;
    row->speed2 = v;
    const SheetRow* was = in_turn ? old_changes[k] : nullptr;
    // Out of turn, the last older row at the same kilometre with the same first speed gives the
    // second speed.
    if (const auto there = old_by_km_.find(m); !in_turn && there != old_by_km_.end()) {
      for (const SheetRow* r : there->second) {
        if (r->speed == v) was = r;
      }
    }
    // No older second speed: it is written equal to the first and counted as guessed.
    if (was != nullptr && was->speed2) {
      row->speed2 = was->speed2;
    } else {
      ++guessed;
    }
  }
  if (guessed > 0) {
    note(
        fmt::format("the second speed (\"Vel. Marc.\") is not known at {} of {} speed changes: "
                    "written equal to the first; correct it on the sheet, where it is kept",
                    guessed, out_.speed_changes));
  }
  // Boards go after a row of the same kilometre, as they were made.
  rows.insert(rows.end(), std::make_move_iterator(boards.begin()),
              std::make_move_iterator(boards.end()));
  // Stable, so each board lands after the rows already at its kilometre.
  std::stable_sort(rows.begin(), rows.end(), by_km);
  out_.stations = static_cast<int>(stations_.size());
  out_.timetable_sheet = sheet_lines(h, rows);
}

void Maker::place_times(std::vector<SheetRow>& rows) {
  // The first row at `m`: a station's own.
  const auto first_at = [&rows](int64_t m) {
    return std::lower_bound(rows.begin(), rows.end(), m,
                            [](const SheetRow& r, int64_t x) { return r.km_m < x; });
  };
  // The station's own row is the first at its kilometre, set by the stable sort.
  const auto station_row = [&](size_t k) -> SheetRow& { return *first_at(stations_[k].m); };
  std::vector<size_t> timed;
  for (size_t k = 0; k < stations_.size(); ++k) {
    if (stations_[k].time_s) timed.push_back(k);
  }
  for (size_t k = 0; k < stations_.size(); ++k) {
    // Stations before the first timed one or after the last have no leg to be timed in.
    const bool before = timed.empty() || k < timed.front();
    const bool after = !timed.empty() && k > timed.back();
    if (before || after) {
      note(fmt::format("\"{}\" lies {} the stations with a time: the sheet shows it without one",
                       stations_[k].name, before ? "before" : "after"));
    }
  }
  if (timed.empty()) return;
  // The first timed station shows only its departure, the last only one time (when there are two
  // or more).
  station_row(timed.front()).departure_s = *stations_[timed.front()].time_s;
  if (timed.size() > 1) station_row(timed.back()).single_s = *stations_[timed.back()].time_s;

  const RunningRates rates{o_.rates.accel_mps2, o_.rates.brake_mps2, 0};
  const LimitProfile limits = limit_profile(*rows_);
  for (size_t leg = 0; leg + 1 < timed.size(); ++leg) {
    const Station& a = stations_[timed[leg]];
    const Station& b = stations_[timed[leg + 1]];
    const bool last = leg + 2 == timed.size();
    const int64_t t_a = *a.time_s, t_b = *b.time_s;
    // The run ends at the arrival: at a stop, its dwell before the departure.
    const int64_t arrive_b = std::max(t_a, last ? t_b : t_b - o_.dwell_s);
    SheetRow& rb = station_row(timed[leg + 1]);
    if (!last) {
      rb.departure_s = t_b;
      const SheetRow* was = old_row_at(b.m);
      // An older arrival is kept when its minute lies between the leg's start and departure
      // minutes; otherwise the arrival is rounded down to its minute.
      const bool keep = was && was->arrival_s && minute_of(*was->arrival_s) >= minute_of(t_a) &&
                        minute_of(*was->arrival_s) <= minute_of(t_b);
      rb.arrival_s = keep ? *was->arrival_s : minute_of(arrive_b) * 60;
    }
    // The fastest run from a to b under the train text's limits; each row between them is timed by
    // its share of this run.
    const KnotClock clock(fastest_run(limits, a.m, b.m, rates, true));
    const auto pass_s = [&](int64_t m) {
      const double share = clock.run_s() > 0
                               ? clock.seconds_to(static_cast<double>(m)) / clock.run_s()
                               : static_cast<double>(m - a.m) / static_cast<double>(b.m - a.m);
      return nearest_minute_s(static_cast<double>(t_a) +
                              static_cast<double>(arrive_b - t_a) * share);
    };
    // Only rows strictly between the two timed stations; the stations themselves were timed above.
    for (auto it = first_at(a.m + 1); it != rows.end() && it->km_m < b.m; ++it) {
      SheetRow& r = *it;
      // Rows of other places keep what their sheet gave, a time or none.
      if (!is_station(r.km_m) && !r.single_s) continue;
      const SheetRow* was = old_row_at(r.km_m);
      const std::optional<int64_t> old_s = was ? was->single_s : std::nullopt;
      // An older passing time stays only when its minute lies within the leg; one outside is noted
      // and replaced.
      const bool fits =
          old_s && minute_of(*old_s) >= minute_of(t_a) && minute_of(*old_s) <= minute_of(arrive_b);
      if (old_s && !fits) {
        note(fmt::format("the timetable sheet's {} at {} lies outside its leg's times: written {}",
                         sheet_time(*old_s), sheet_kilometre(r.km_m), sheet_time(pass_s(r.km_m))));
      }
      r.arrival_s.reset();
      r.departure_s.reset();
      r.single_s = fits ? *old_s : pass_s(r.km_m);
    }
  }
}

void Maker::make_order() {
  // Sorted by start on a copy; stable, so slow-downs with the same start keep the train text's
  // order. They are numbered from 1.
  std::vector<SlowDown> slows = slows_;
  std::stable_sort(slows.begin(), slows.end(),
                   [](const SlowDown& a, const SlowDown& b) { return a.start_m < b.start_m; });
  std::vector<OrderRow> rows;
  for (const SlowDown& s : slows) {
    OrderRow r;
    r.number = static_cast<int>(rows.size()) + 1;
    r.start_m = s.start_m;
    r.whole_km = s.start_m % 1000 == 0;
    r.speed = static_cast<int>(s.speed);
    r.length_m = s.length_m;
    const OrderRow* was = nullptr;
    if (order_) {
      for (const OrderRow& o : order_->rows) {
        // A whole-kilometre older row stands for its kilometre: one at 12000 m matches starts from
        // 12000 to 12999 m.
        const bool start = o.whole_km ? s.start_m >= o.start_m && s.start_m < o.start_m + 1000
                                      : s.start_m == o.start_m;
        // Speed and length must match too, and the older row must name its stations, or nothing is
        // carried over.
        if (start && o.speed == s.speed && o.length_m == s.length_m && !o.between.empty()) {
          was = &o;
          break;
        }
      }
    }
    if (was != nullptr) {
      r.between = was->between;
    } else {
      // The last station at or before the start, the first at or past the end.
      const Station* from = &stations_.front();
      const Station* to = &stations_.back();
      for (const Station& st : stations_) {
        if (st.m <= s.start_m) from = &st;
      }
      for (auto it = stations_.rbegin(); it != stations_.rend(); ++it) {
        if (it->m >= s.start_m + s.length_m) to = &*it;
      }
      // Both ends at the same station: its name alone.
      r.between = from == to ? from->name : from->name + "-" + to->name;
    }
    r.between = cut(r.between, OrderWidths::kBetween,
                    fmt::format("the stations' text of slow-down {}", r.number));
    rows.push_back(std::move(r));
  }
  out_.slowdowns = static_cast<int>(rows.size());
  const std::string line_name = cut(stations_.front().name + " " + stations_.back().name,
                                    OrderWidths::kLineName, "the line's name");
  out_.slowdown_order = order_lines(category_, number_, line_name, rows);
}

}  // namespace

// Each line ends in CR LF, the last one too; no lines give an empty text.
std::string document_text(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& l : lines) bytes += l + "\r\n";
  return bytes;
}

DocumentSet make_documents(const LintResult& train, const DocumentOptions& options,
                           const std::optional<std::string>& old_sheet,
                           const std::optional<std::string>& old_order) {
  DocumentSet out;
  Maker maker(options, out);
  // A refusal leaves both documents empty; `refused` and `refused_line` say why.
  if (!maker.read_rows(train)) return out;
  maker.read_old(old_sheet, old_order);
  maker.make_sheet();
  maker.make_order();
  for (const auto& [doc, what] : {std::pair{&out.timetable_sheet, "timetable sheet"},
                                  std::pair{&out.slowdown_order, "slow-down order form"}}) {
    // Too many lines only gives a note: the documents are still returned.
    if (doc->size() > kMaxTextLines) {
      out.notes.push_back(
          fmt::format("the {} has {} lines, more than the {} a scenario carries: "
                      "pack refuses it",
                      what, doc->size(), kMaxTextLines));
    }
  }
  return out;
}

}  // namespace scenario::authoring
