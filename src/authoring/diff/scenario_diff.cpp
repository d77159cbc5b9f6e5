/*
 * Compares an old and a new scenario, each a set of optional texts, into one sorted list of Change
 * records. A text on one side only becomes a single text change. Line and train descriptions
 * present on both sides are parsed into objects: placed kinds are paired by match_objects, general
 * rows by their order, unread rows as a multiset of their items, and profiles through
 * profile_steps as stretches. Notes, slowdown orders and timetable sheets get a line diff only,
 * and parse errors become side notes. All changes are then stably sorted by section, route
 * position, text and line.
 */
#include "authoring/diff/scenario_diff.h"

#include <algorithm>
#include <limits>
#include <map>
#include <tuple>
#include <utility>

#include "authoring/diff/object_matching.h"
#include "authoring/diff/profile_steps.h"
#include "authoring/diff/scenario_objects.h"
#include "sources/text_lines.h"

namespace scenario::authoring {
namespace {

// The report section each row kind lands in. section_of searches this table, and compare_general
// walks its general entries in this order.
constexpr KindSection kKindSections[] = {
    {RowId::kRouteLength, Section::kGeneral},    {RowId::kProgressiveTre, Section::kGeneral},
    {RowId::kProgressiveDue, Section::kGeneral}, {RowId::kProgressiveUno, Section::kGeneral},
    {RowId::kBackgroundUno, Section::kGeneral},  {RowId::kBackgroundDue, Section::kGeneral},
    {RowId::kBackgroundTre, Section::kGeneral},  {RowId::kSignalRepetition, Section::kGeneral},
    {RowId::kGradient, Section::kGradient},      {RowId::kCurve, Section::kCurves},
    {RowId::kMontagna, Section::kMontagna},      {RowId::kSpeedBoards, Section::kSpeedBoards},
    {RowId::kTextBoard, Section::kTextBoards},   {RowId::kBrakedWeight, Section::kGeneral},
    {RowId::kCoaches, Section::kGeneral},        {RowId::kSpeedLimit, Section::kLineSpeed},
    {RowId::kAdhesion, Section::kAdhesion},      {RowId::kClock, Section::kGeneral},
    {RowId::kSand, Section::kGeneral},           {RowId::kSignal, Section::kSignals},
    {RowId::kSlowDown, Section::kSlowDowns},     {RowId::kAbbattimento, Section::kAbbattimento},
    {RowId::kStation, Section::kStations},
};

// Indexed by the Section value, so the entries must follow Section's enumerator order.
constexpr std::string_view kSectionTitles[kSectionCount] = {
    "texts",
    "stations",
    "signals",
    "speed boards",
    "text boards",
    "slow-downs",
    "abbattimento points",
    "line speed",
    "gradient",
    "adhesion",
    "montagna",
    "curves",
    "general",
    "rows no reader takes",
    "documents",
};

// Indexed by the ChangeKind value, so the entries must follow ChangeKind's enumerator order.
constexpr std::string_view kChangeKindNames[kChangeKindCount] = {
    "added",   "removed", "moved",      "renamed",      "retimed",
    "changed", "stretch", "text added", "text removed", "changed",
};

SourceOrigin::File origin_file(TextKind text) {
  switch (text) {
    case TextKind::kLineDescription:
      return SourceOrigin::File::kLineDescription;
    case TextKind::kTrainDescription:
      return SourceOrigin::File::kTrainDescription;
    case TextKind::kSlowdownOrder:
      return SourceOrigin::File::kSlowdownOrder;
    case TextKind::kTimetableSheet:
      return SourceOrigin::File::kTimetableSheet;
    // Notes have no source file, so they fall through to kNone.
    case TextKind::kNotes:
      break;
  }
  return SourceOrigin::File::kNone;
}

SourceOrigin place(TextKind text, int line) {
  SourceOrigin at;
  at.file = origin_file(text);
  at.line = line;
  return at;
}

int line_count(std::string_view text) { return static_cast<int>(split_lines(text).size()); }

// What identifies an object's values for "unchanged": FNV-1a over each
// value's bytes, with a tag between values so that "1","23" and "12","3"
// differ.
struct Hasher {
  uint64_t h = 1469598103934665603ull;
  void byte(uint8_t b) {
    h ^= b;
    h *= 1099511628211ull;
  }
  void bytes(std::string_view s) {
    for (char c : s) byte(static_cast<uint8_t>(c));
    byte(0xFF);
  }
  void number(int64_t v) {
    // Always hashes all 8 bytes of the number, low byte first, whatever its size.
    for (int k = 0; k < 8; ++k) byte(static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * k)));
    byte(0xFE);
  }
};

// Only the values and their count go into the hash, not the position, line or name field, so equal
// rows at different places share one identity. A string is prefixed with byte 1 so that it hashes
// differently from a number.
uint64_t identity(const SceneObject& o) {
  Hasher h;
  for (const NamedValue& v : o.values) {
    if (const int64_t* n = std::get_if<int64_t>(&v.value)) {
      h.number(*n);
    } else {
      h.byte(1);
      h.bytes(std::get<std::string>(v.value));
    }
  }
  h.number(static_cast<int64_t>(o.values.size()));
  return h.h;
}

bool is_time_value(std::string_view name) {
  return name == "hours" || name == "minutes" || name == "seconds";
}

/// A station's or the clock's time in seconds of the day, when its three
/// values read.
std::optional<int64_t> time_of(const SceneObject& o) {
  // Accepts either the station's value names or the clock's. With 7, 30 and 15, for example, the
  // result is (7*60+30)*60+15 = 27015.
  int64_t parts[3] = {0, 0, 0};
  int found = 0;
  for (const NamedValue& v : o.values) {
    const std::string_view n = v.name;
    const int k = n == "hours" || n == "clock_hours"       ? 0
                  : n == "minutes" || n == "clock_minutes" ? 1
                  : n == "seconds" || n == "clock_seconds" ? 2
                                                           : -1;
    if (k < 0) continue;
    const int64_t* x = std::get_if<int64_t>(&v.value);
    // A time value that is text rather than a number means there is no time.
    if (x == nullptr) return std::nullopt;
    parts[k] = *x;
    ++found;
  }
  if (found != 3) return std::nullopt;
  return (parts[0] * 60 + parts[1]) * 60 + parts[2];
}

/// Every value that differs between two objects of one kind, in row order;
/// a value only one side holds (a short row) is listed with the other side
/// empty. A station's name and time are told apart, as renamed and retimed.
std::vector<ValueChange> value_changes(const SceneObject& old_o, const SceneObject& new_o,
                                       bool* retimed) {
  // Values are paired by position, not by name, and the name comes from the new side when that
  // side has the value.
  std::vector<ValueChange> out;
  const RowKind& kind = row_kind(new_o.kind);
  const auto unit_of = [&](std::string_view name) {
    for (const RowValue& v : kind.values)
      if (v.name == name) return v.unit;
    return std::string_view();
  };
  const size_t count = std::max(old_o.values.size(), new_o.values.size());
  for (size_t k = 0; k < count; ++k) {
    const NamedValue* a = k < old_o.values.size() ? &old_o.values[k] : nullptr;
    const NamedValue* b = k < new_o.values.size() ? &new_o.values[k] : nullptr;
    if (a && b && a->value == b->value) continue;
    const std::string_view name = b ? b->name : a->name;
    // A station's name difference is reported as kRenamed from the name field, not as a value
    // change.
    if (new_o.kind == RowId::kStation && name == "name") continue;
    // A station's time values set the retimed flag instead of being listed. Callers reset the flag
    // before each call.
    if (new_o.kind == RowId::kStation && is_time_value(name)) {
      *retimed = true;
      continue;
    }
    // The unit comes from the row kind's definition and is empty when the name is not defined
    // there.
    ValueChange c{name, unit_of(name), {}, {}};
    if (a) c.old_value = a->value;
    if (b) c.new_value = b->value;
    out.push_back(std::move(c));
  }
  return out;
}

/// The values of an object added or removed, the station's name aside.
std::vector<ValueChange> all_values(const SceneObject& o, bool old_side) {
  std::vector<ValueChange> out;
  const RowKind& kind = row_kind(o.kind);
  for (const NamedValue& v : o.values) {
    if (o.kind == RowId::kStation && v.name == "name") continue;
    std::string_view unit;
    for (const RowValue& rv : kind.values)
      if (rv.name == v.name) unit = rv.unit;
    ValueChange c{v.name, unit, {}, {}};
    (old_side ? c.old_value : c.new_value) = v.value;
    out.push_back(std::move(c));
  }
  return out;
}

Change object_change(TextKind text, const SceneObject* old_o, const SceneObject* new_o) {
  // At least one side must be non-null. The kind and section come from the new side when it is
  // present.
  const SceneObject& any = new_o ? *new_o : *old_o;
  Change c;
  c.section = section_of(any.kind);
  c.text = text;
  c.row_kind = any.kind;
  if (old_o) {
    c.old_at = place(text, old_o->line);
    c.old_m = old_o->at_m;
    c.old_name = std::string(old_o->name);
  }
  if (new_o) {
    c.new_at = place(text, new_o->line);
    c.new_m = new_o->at_m;
    c.new_name = std::string(new_o->name);
  }
  return c;
}

/// Objects of the placed kinds that the comparison pairs one by one.
bool paired_kind(RowId kind) {
  switch (kind) {
    case RowId::kSpeedBoards:
    case RowId::kTextBoard:
    case RowId::kSignal:
    case RowId::kSlowDown:
    case RowId::kAbbattimento:
    case RowId::kStation:
      return true;
    default:
      return false;
  }
}

/// Before any place on the route: objects whose position does not read
/// meet each other there, and their written position is a value.
constexpr int64_t kNowhere = std::numeric_limits<int32_t>::min();

// Sorts each side's objects of this kind by position and line, turns them into MatchItems, and
// lets match_objects pair them within `within`. Only stations pass their names for matching; other
// kinds pass empty names.
void compare_kind(RowId kind, TextKind text, const TextObjects& olds, const TextObjects& news,
                  int64_t within, std::vector<Change>& out) {
  std::vector<const SceneObject*> a;
  std::vector<const SceneObject*> b;
  for (const SceneObject& o : olds.objects)
    if (o.kind == kind) a.push_back(&o);
  for (const SceneObject& o : news.objects)
    if (o.kind == kind) b.push_back(&o);
  if (a.empty() && b.empty()) return;
  const auto by_place = [](const SceneObject* x, const SceneObject* y) {
    return std::pair(x->at_m.value_or(kNowhere), x->line) <
           std::pair(y->at_m.value_or(kNowhere), y->line);
  };
  // The sort is stable, so objects with the same position and line keep their text order.
  std::stable_sort(a.begin(), a.end(), by_place);
  std::stable_sort(b.begin(), b.end(), by_place);
  const bool by_name = kind == RowId::kStation;
  const auto items = [&](const std::vector<const SceneObject*>& objects) {
    std::vector<MatchItem> v;
    v.reserve(objects.size());
    for (const SceneObject* o : objects)
      v.push_back({o->at_m.value_or(kNowhere), identity(*o), by_name ? o->name : "", o->line});
    return v;
  };
  const std::vector<MatchItem> old_items = items(a);
  const std::vector<MatchItem> new_items = items(b);
  const Matching m = match_objects(old_items, new_items, within, by_name);

  for (const auto& [i, j] : m.pairs) {
    const SceneObject& o = *a[i];
    const SceneObject& w = *b[j];
    bool retimed = false;
    std::vector<ValueChange> values = value_changes(o, w, &retimed);
    uint16_t kinds = 0;
    // Positions are compared as optionals, so an unread position against a read one counts as
    // moved.
    if (o.at_m != w.at_m) kinds |= change_bit(ChangeKind::kMoved);
    if (o.name != w.name) kinds |= change_bit(ChangeKind::kRenamed);
    if (retimed) kinds |= change_bit(ChangeKind::kRetimed);
    if (!values.empty()) kinds |= change_bit(ChangeKind::kChanged);
    // A pair with no differing position, name, time or value produces no change.
    if (kinds == 0) continue;
    Change c = object_change(text, &o, &w);
    c.kinds = kinds;
    c.values = std::move(values);
    // Times are filled only for retimed changes, and either side's time can be empty when its
    // three values do not read.
    if (retimed) {
      c.old_time_s = time_of(o);
      c.new_time_s = time_of(w);
    }
    out.push_back(std::move(c));
  }
  // Removals and additions come after the pairs. The final order comes from the sort in
  // compare_scenarios.
  for (size_t i : m.removed) {
    Change c = object_change(text, a[i], nullptr);
    c.kinds = change_bit(ChangeKind::kRemoved);
    c.values = all_values(*a[i], true);
    out.push_back(std::move(c));
  }
  for (size_t j : m.added) {
    Change c = object_change(text, nullptr, b[j]);
    c.kinds = change_bit(ChangeKind::kAdded);
    c.values = all_values(*b[j], false);
    out.push_back(std::move(c));
  }
}

/// General rows: the n-th row of a kind against the n-th; a row more on one
/// side is added or removed.
void compare_general(TextKind text, const TextObjects& olds, const TextObjects& news,
                     std::vector<Change>& out) {
  for (const KindSection& ks : kind_sections()) {
    if (ks.section != Section::kGeneral) continue;
    std::vector<const SceneObject*> a;
    std::vector<const SceneObject*> b;
    for (const SceneObject& o : olds.objects)
      if (o.kind == ks.kind) a.push_back(&o);
    for (const SceneObject& o : news.objects)
      if (o.kind == ks.kind) b.push_back(&o);
    // The k-th row on each side is compared with the k-th on the other. Two old clock rows against
    // one new clock row compare the first pair and report the second old row as removed.
    for (size_t k = 0; k < std::max(a.size(), b.size()); ++k) {
      const SceneObject* o = k < a.size() ? a[k] : nullptr;
      const SceneObject* w = k < b.size() ? b[k] : nullptr;
      Change c = object_change(text, o, w);
      if (o && w) {
        bool retimed = false;
        c.values = value_changes(*o, *w, &retimed);
        // Rows with equal values are skipped, so the change built above is discarded.
        if (c.values.empty()) continue;
        c.kinds = change_bit(ChangeKind::kChanged);
        // Clock changes carry both times even though they are flagged as changed, not retimed.
        if (ks.kind == RowId::kClock) {
          c.old_time_s = time_of(*o);
          c.new_time_s = time_of(*w);
        }
      } else {
        c.kinds = change_bit(o ? ChangeKind::kRemoved : ChangeKind::kAdded);
        c.values = all_values(o ? *o : *w, o != nullptr);
      }
      out.push_back(std::move(c));
    }
  }
}

std::string joined_items(const UnreadRow& row) {
  std::string s;
  for (std::string_view item : row.items) {
    if (!s.empty()) s += ", ";
    s += item;
  }
  return s;
}

/// Rows no kind takes, matched as a multiset of their items: a misspelt key
/// word shows as such a row added (and its kind's row removed).
void compare_unread(TextKind text, const TextObjects& olds, const TextObjects& news,
                    std::vector<Change>& out) {
  // Old rows are keyed by their joined items. Each new row consumes one old row with the same
  // items, so duplicates count: two equal old rows against one new row leave one of them removed.
  std::multimap<std::string, size_t> left;
  for (size_t k = 0; k < olds.unrecognised.size(); ++k)
    left.emplace(joined_items(olds.unrecognised[k]), k);
  std::vector<bool> old_kept(olds.unrecognised.size(), false);
  std::vector<std::pair<const UnreadRow*, std::string>> added;
  for (const UnreadRow& row : news.unrecognised) {
    std::string items = joined_items(row);
    auto it = left.find(items);
    if (it != left.end()) {
      old_kept[it->second] = true;
      left.erase(it);
    } else {
      added.emplace_back(&row, std::move(items));
    }
  }
  // Old rows that no new row consumed are reported in old text order, then the unmatched new rows
  // in new text order.
  for (size_t k = 0; k < olds.unrecognised.size(); ++k) {
    if (old_kept[k]) continue;
    Change c;
    c.section = Section::kUnread;
    c.kinds = change_bit(ChangeKind::kRemoved);
    c.text = text;
    c.old_at = place(text, olds.unrecognised[k].line);
    c.values.push_back({"items", "", joined_items(olds.unrecognised[k]), {}});
    out.push_back(std::move(c));
  }
  for (auto& [row, items] : added) {
    Change c;
    c.section = Section::kUnread;
    c.kinds = change_bit(ChangeKind::kAdded);
    c.text = text;
    c.new_at = place(text, row->line);
    c.values.push_back({"items", "", {}, std::move(items)});
    out.push_back(std::move(c));
  }
}

/// The route length a line text gives, for sizing its curve plan as the
/// builder does: the last row that reads, else the longest route.
int32_t route_length_of(const TextObjects& line) {
  int64_t route_m = 1000000;
  for (const SceneObject& o : line.objects) {
    if (o.kind != RowId::kRouteLength || o.values.empty()) continue;
    // Only an integer value in [0, 1000000] replaces the running length. A later row that does not
    // read leaves the earlier length in place.
    if (const int64_t* v = std::get_if<int64_t>(&o.values[0].value)) {
      if (*v >= 0 && *v <= 1000000) route_m = *v;
    }
  }
  return static_cast<int32_t>(route_m);
}

void stretch_changes(RowId kind, TextKind text, const Profile& old_p, const Profile& new_p,
                     int64_t cell_m, std::vector<Change>& out) {
  // The change is named after the row kind's value: the third value for montagna, the second (with
  // its unit) for other kinds, and a fixed name with no unit for curves.
  const RowKind& rk = row_kind(kind);
  std::string_view name = "curve_class";
  std::string_view unit;
  if (kind == RowId::kMontagna) {
    name = rk.values[2].name;
  } else if (kind != RowId::kCurve) {
    name = rk.values[1].name;
    unit = rk.values[1].unit;
  }
  for (const Stretch& s : compare_profiles(old_p, new_p, cell_m)) {
    Change c;
    c.section = section_of(kind);
    c.kinds = change_bit(ChangeKind::kStretch);
    c.text = text;
    c.row_kind = kind;
    // Line 0: no row was in force, only the value before every row.
    if (s.old_line_first > 0) c.old_at = place(text, s.old_line_first);
    if (s.new_line_first > 0) c.new_at = place(text, s.new_line_first);
    c.old_last_line = s.old_line_last;
    c.new_last_line = s.new_line_last;
    // Both positions are the stretch's start, and to_m stays unset for a stretch that runs to an
    // open end.
    c.old_m = c.new_m = s.from_m;
    if (s.to_m != kOpenEnd) c.to_m = s.to_m;
    c.values.push_back({name, unit, int64_t{s.old_value}, int64_t{s.new_value}});
    out.push_back(std::move(c));
  }
}

// One side's parsed line and train texts, each empty when that text is absent.
struct SideObjects {
  std::optional<TextObjects> line;
  std::optional<TextObjects> train;
};

SideObjects side_objects(const ScenarioSide& side, std::vector<SideNote>& notes) {
  SideObjects s;
  const auto read = [&](TextKind text, std::optional<TextObjects>& into) {
    const std::optional<std::string>& t = side.texts[static_cast<size_t>(text)];
    if (!t) return;
    // The text is parsed whenever it is present, so parse errors are noted even when the other
    // side lacks this text.
    into = objects_of(origin_file(text), *t);
    if (into->errors > 0) notes.push_back({text, into->errors, into->first_error_line});
  };
  read(TextKind::kLineDescription, s.line);
  read(TextKind::kTrainDescription, s.train);
  return s;
}

void compare_profiles_of(const SideObjects& olds, const SideObjects& news,
                         std::vector<Change>& out) {
  // A train text's profiles end where its own side's line text ends them;
  // a train text alone runs on to the end of its rows.
  const auto end_of = [](const SideObjects& s) {
    return s.line ? profile_end_cell(s.line->rows) : kOpenEnd;
  };
  if (olds.line && news.line) {
    const std::vector<LintedRow>& a = olds.line->rows;
    const std::vector<LintedRow>& b = news.line->rows;
    const int64_t a_end = end_of(olds);
    const int64_t b_end = end_of(news);
    const TextKind t = TextKind::kLineDescription;
    // Cell profiles compare with 50 metres per cell, while curves are already in metres and use 1.
    stretch_changes(RowId::kGradient, t, gradient_profile(a, a_end), gradient_profile(b, b_end), 50,
                    out);
    stretch_changes(RowId::kMontagna, t, montagna_profile(a, a_end), montagna_profile(b, b_end), 50,
                    out);
    // Curve plans are sized from each side's route length, not from the profile end.
    stretch_changes(RowId::kCurve, t, curve_profile(a, route_length_of(*olds.line)),
                    curve_profile(b, route_length_of(*news.line)), 1, out);
  }
  if (olds.train && news.train) {
    const std::vector<LintedRow>& a = olds.train->rows;
    const std::vector<LintedRow>& b = news.train->rows;
    const int64_t a_end = end_of(olds);
    const int64_t b_end = end_of(news);
    const TextKind t = TextKind::kTrainDescription;
    stretch_changes(RowId::kSpeedLimit, t, speed_profile(a, a_end), speed_profile(b, b_end), 50,
                    out);
    stretch_changes(RowId::kAdhesion, t, adhesion_profile(a, a_end), adhesion_profile(b, b_end), 50,
                    out);
  }
}

void compare_description(TextKind text, const TextObjects& olds, const TextObjects& news,
                         int64_t within, std::vector<Change>& out) {
  // Placed kinds are compared in kKindSections order, then general rows, then unread rows.
  for (const KindSection& ks : kind_sections()) {
    if (paired_kind(ks.kind)) compare_kind(ks.kind, text, olds, news, within, out);
  }
  compare_general(text, olds, news, out);
  compare_unread(text, olds, news, out);
}

void compare_document(TextKind text, std::string_view old_text, std::string_view new_text,
                      const DiffOptions& options, std::vector<Change>& out) {
  LineDiff d = diff_lines(old_text, new_text);
  // Texts whose lines are all unchanged produce no change at all.
  if (d.changed == 0) return;
  Change c;
  c.section = Section::kDocuments;
  c.kinds = change_bit(ChangeKind::kDocumentChanged);
  c.text = text;
  c.old_lines = line_count(old_text);
  c.new_lines = line_count(new_text);
  c.lines_changed = d.changed;
  // The edits themselves are kept only when the options ask for document lines; the counts are
  // always filled.
  if (options.document_lines) c.lines = std::move(d.edits);
  out.push_back(std::move(c));
}

/// Route order inside a section: the new position, else the old one, then
/// the line; rows without a position come first, in line order.
bool listed_before(const Change& x, const Change& y) {
  const auto key = [](const Change& c) {
    // The key is section first, then position, then text, then line. An unplaced change takes
    // kNowhere, so it sorts before placed ones in its section.
    const int64_t at = c.new_m.value_or(c.old_m.value_or(kNowhere));
    const int line = c.new_at ? c.new_at->line : c.old_at ? c.old_at->line : 0;
    return std::tuple(static_cast<int>(c.section), at, static_cast<int>(c.text), line);
  };
  return key(x) < key(y);
}

}  // namespace

std::span<const KindSection> kind_sections() { return kKindSections; }

Section section_of(RowId kind) {
  for (const KindSection& ks : kKindSections)
    if (ks.kind == kind) return ks.section;
  return Section::kGeneral;
}

std::string_view section_title(Section section) {
  return kSectionTitles[static_cast<size_t>(section)];
}

std::string_view change_kind_name(ChangeKind kind) {
  return kChangeKindNames[static_cast<size_t>(kind)];
}

ScenarioDiff compare_scenarios(const ScenarioSide& old_side, const ScenarioSide& new_side,
                               const DiffOptions& options) {
  ScenarioDiff diff;
  std::vector<Change>& out = diff.changes;
  for (size_t k = 0; k < kTextCount; ++k) {
    const auto text = static_cast<TextKind>(k);
    const std::optional<std::string>& a = old_side.texts[k];
    const std::optional<std::string>& b = new_side.texts[k];
    // When both sides have the text, or neither does, this loop does nothing for it; texts present
    // on both sides are compared below.
    if (a.has_value() == b.has_value()) continue;
    // A whole text on one side only is one change, not its objects one by
    // one.
    Change c;
    c.section = Section::kTexts;
    c.kinds = change_bit(a ? ChangeKind::kTextRemoved : ChangeKind::kTextAdded);
    c.text = text;
    if (a) c.old_lines = line_count(*a);
    if (b) c.new_lines = line_count(*b);
    out.push_back(std::move(c));
  }

  const SideObjects olds = side_objects(old_side, diff.old_notes);
  const SideObjects news = side_objects(new_side, diff.new_notes);
  // Descriptions are compared object by object only when both sides have them.
  if (olds.line && news.line)
    compare_description(TextKind::kLineDescription, *olds.line, *news.line, options.within_m, out);
  if (olds.train && news.train)
    compare_description(TextKind::kTrainDescription, *olds.train, *news.train, options.within_m,
                        out);
  compare_profiles_of(olds, news, out);
  // These texts are compared line by line only, never as objects.
  for (TextKind text : {TextKind::kNotes, TextKind::kSlowdownOrder, TextKind::kTimetableSheet}) {
    const std::optional<std::string>& a = old_side.texts[static_cast<size_t>(text)];
    const std::optional<std::string>& b = new_side.texts[static_cast<size_t>(text)];
    if (a && b) compare_document(text, *a, *b, options, out);
  }
  // The stable sort keeps the insertion order among changes with equal keys, so pairs stay ahead
  // of removals and additions at the same place.
  std::stable_sort(out.begin(), out.end(), listed_before);
  return diff;
}

}  // namespace scenario::authoring
