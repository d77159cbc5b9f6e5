/*
 * Turns the raw values of the compiled files back into named, readable ones: profile runs over the
 * track grid, names for kinds and slots, packed cell fields split into their parts, station slots
 * read through named accessors, and a summary of a line plan. view_cell and view_fixed_slot follow
 * one pattern. Each copies the record, names every field it understands and zeroes that field in
 * the copy. Whatever is still nonzero is then listed as unnamed, so a field no name explains still
 * shows. view_slot sends a slot to the fixed or the ordinary path by its number.
 */
#include "authoring/route/cell_values.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "authoring/text/clock_text.h"
#include "authoring/text/text_encoding.h"

namespace scenario::authoring {

// A new run starts only when a cell's value differs from the value of the run before it; an equal
// neighbour just moves `last` on. For example, values 80, 80, 60 give the runs {0, 1, 80} and {2,
// 2, 60}. An empty grid gives no runs.
std::vector<Run> runs_of(const std::vector<TrackCell>& cells,
                         const std::function<int(const TrackCell&)>& value) {
  std::vector<Run> runs;
  for (size_t i = 0; i < cells.size(); ++i) {
    const int v = value(cells[i]);
    if (!runs.empty() && runs.back().value == v) {
      runs.back().last = static_cast<int64_t>(i);
    } else {
      runs.push_back({static_cast<int64_t>(i), static_cast<int64_t>(i), v});
    }
  }
  return runs;
}

// speed_code counts steps of 5 km/h, so code 16 reads as 80 km/h. gradient_code is offset by 100,
// so code 97 reads as -3.
int speed_kmh(const TrackCell& c) { return c.speed_code * 5; }
int gradient(const TrackCell& c) { return c.gradient_code - 100; }
int adhesion(const TrackCell& c) { return c.adhesion_code; }

// An empty name from cell_kind_name marks a code without a name, and the number itself is then
// spelled out.
std::string kind_name(uint8_t kind) {
  const std::string_view name = cell_kind_name(kind);
  return name.empty() ? "unknown kind " + std::to_string(kind) : std::string(name);
}

// The speed, gradient and adhesion codes are not tested, so a cell that carries only a profile
// counts as not in use.
bool cell_in_use(const TrackCell& c) {
  return c.kind != 0 || c.value1 != 0 || c.value2 != 0 || c.value3 != 0 || c.value4 != 0 ||
         c.signal_time != 0 || c.approach_code != 0;
}

// The slot is compared with a default-constructed record, so the slot is in use as soon as any
// field, or the name, differs from its default.
bool slot_in_use(const StationRecord& r) { return !(r == StationRecord{}); }

// The first station slot never counts as passed without a stop, even when its time is 0.
bool passes_without_stop(int slot, const StationRecord& r) {
  return slot != kFirstStationSlot && r.time_s == 0;
}

// Fixed slots are named by their constant. Slot 0 gives "". Every other slot is a board text when
// it equals a record that holds its name and nothing else, and a station otherwise. An empty name
// always gives "station".
std::string slot_role(int slot, const StationRecord& r) {
  switch (slot) {
    case 0:
      return "";
    case kProgressiveTreSlot:
      return "kilometric progressive (tre)";
    case kProgressiveDueSlot:
      return "kilometric progressive (due)";
    case kProgressiveUnoSlot:
      return "kilometric progressive (uno)";
    case kTrainValuesSlot:
      return "train values";
    case kScenarioSlot:
      return "scenario";
    case kTrainSlot:
      return "train";
    default:
      break;
  }
  StationRecord name_only;
  name_only.name = r.name;
  return !r.name.empty() && r == name_only ? "board text" : "station";
}

// Tens of km/h and fives are split by 20. For example, value 1203 gives left 1203 / 20 = 60 km/h
// and right 1203 % 20 * 5 = 15 km/h.
BoardSpeeds board_speeds(int16_t value) { return {value / 20, value % 20 * 5}; }

namespace {

// The raw fields of a cell that are not 0, by their field names.
std::vector<NamedValue> nonzero_fields(const TrackCell& c) {
  std::vector<NamedValue> out;
  const auto add = [&](std::string_view name, int64_t v) {
    if (v != 0) out.push_back({name, v});
  };
  add("kind", c.kind);
  add("value1", c.value1);
  add("value2", c.value2);
  add("value3", c.value3);
  add("value4", c.value4);
  add("signal_time", c.signal_time);
  add("approach_code", c.approach_code);
  return out;
}

// The parts of a signal's value4 = repeater * 10 + left_type * 3 + right_type
// and of its three aspect pairs.
void name_signal(const TrackCell& c, std::vector<NamedValue>* v) {
  // For example, value4 = 15 gives repeater 1 and rest 5, so left_type is 1 and right_type is 2.
  // In each of value1 .. value3 the tens hold the left aspect and the units the right one, so 42
  // means left 4, right 2.
  const int rest = c.value4 % 10;
  v->push_back({"left_type", int64_t{rest / 3}});
  v->push_back({"right_type", int64_t{rest % 3}});
  v->push_back({"repeater", int64_t{c.value4 / 10}});
  v->push_back({"left_aspect_1", int64_t{c.value1 / 10}});
  v->push_back({"left_aspect_2", int64_t{c.value2 / 10}});
  v->push_back({"left_aspect_3", int64_t{c.value3 / 10}});
  v->push_back({"right_aspect_1", int64_t{c.value1 % 10}});
  v->push_back({"right_aspect_2", int64_t{c.value2 % 10}});
  v->push_back({"right_aspect_3", int64_t{c.value3 % 10}});
  v->push_back({"time", int64_t{c.signal_time}});
}

void name_speed_board(const TrackCell& c, std::vector<NamedValue>* v) {
  // Each of value1 .. value3 holds one left/right pair of speeds. value4 holds the left stripes in
  // its tens and the right stripes in its units.
  const BoardSpeeds a = board_speeds(c.value1), b = board_speeds(c.value2),
                    s = board_speeds(c.value3);
  v->push_back({"left_speed_a_kmh", int64_t{a.left_kmh}});
  v->push_back({"left_speed_b_kmh", int64_t{b.left_kmh}});
  v->push_back({"left_speed_c_kmh", int64_t{s.left_kmh}});
  v->push_back({"left_stripes", int64_t{c.value4 / 10}});
  v->push_back({"right_speed_a_kmh", int64_t{a.right_kmh}});
  v->push_back({"right_speed_b_kmh", int64_t{b.right_kmh}});
  v->push_back({"right_speed_c_kmh", int64_t{s.right_kmh}});
  v->push_back({"right_stripes", int64_t{c.value4 % 10}});
}

// An approach code is (left_type * 3 + right_type) * 10 + step for a signal
// 2 * step cells further on, or 80 + step for a station stop step cells
// further on. 81 .. 84 fit both, so the cells around decide.
void name_approach(const std::vector<TrackCell>& cells, size_t i, std::vector<NamedValue>* v) {
  // The signal reading is tried first. For code 52 at cell 100, the step is 2, so cell 104 is
  // checked: it must be a signal whose value4 % 10 equals 5, which gives left type 1 and right
  // type 2. Only if that fails does code 81 .. 84 count as a station stop, step cells on.
  const int code = cells[i].approach_code;
  const int step = code % 10;
  v->push_back({"approach_code", int64_t{code}});
  // Indices past the end of the grid give -1. No target there ever matches, and `&&` keeps
  // cells[signal_cell] from being read out of range.
  const auto kind_at = [&](size_t k) { return k < cells.size() ? int{cells[k].kind} : -1; };
  const size_t signal_cell = i + 2 * static_cast<size_t>(step);
  if (step >= 1 && step <= 4 && kind_at(signal_cell) == kSignal &&
      cells[signal_cell].value4 % 10 == code / 10) {
    v->push_back({"approach_for", std::string("signal")});
    v->push_back({"approach_step", int64_t{step}});
    v->push_back({"approach_left_type", int64_t{code / 10 / 3}});
    v->push_back({"approach_right_type", int64_t{code / 10 % 3}});
    v->push_back({"approach_target_cell", static_cast<int64_t>(signal_cell)});
    return;
  }
  const size_t stop_cell = i + static_cast<size_t>(step);
  // For example, code 83 at cell 100 checks whether cell 103 is a station stop.
  if (code >= 81 && code <= 84 && kind_at(stop_cell) == kStationStop) {
    v->push_back({"approach_for", std::string("station stop")});
    v->push_back({"approach_step", int64_t{step}});
    v->push_back({"approach_target_cell", static_cast<int64_t>(stop_cell)});
    return;
  }
  // Neither target fits, so only the step is shown.
  v->push_back({"approach_for", std::string("unknown")});
  v->push_back({"approach_step", int64_t{step}});
}

}  // namespace

// The cell's values under the names of the row that placed them. `rest`
// keeps every field no name has explained.
CellView view_cell(const std::vector<TrackCell>& cells, size_t i) {
  // `rest` starts as a copy of the cell with its kind cleared, so the kind never shows as unnamed.
  // Each case below clears exactly the fields it named.
  const TrackCell& c = cells[i];
  CellView view;
  TrackCell rest = c;
  rest.kind = 0;
  switch (c.kind) {
    case kSignal:
      name_signal(c, &view.values);
      rest.value1 = rest.value2 = rest.value3 = rest.value4 = 0;
      rest.signal_time = 0;
      break;
    case kSlowDownStart:
    case kSlowDownEnd:
      view.values.push_back({"speed_kmh", int64_t{c.value1}});
      view.values.push_back({"second_speed", int64_t{c.value2}});
      view.values.push_back({"start_end_flag", int64_t{c.value3}});
      rest.value1 = rest.value2 = rest.value3 = 0;
      break;
    case kSlowDownWarning:
      view.values.push_back({"speed_kmh", int64_t{c.value1}});
      view.values.push_back({"second_speed", int64_t{c.value2}});
      rest.value1 = rest.value2 = 0;
      break;
    case kBeforeWarning:
      view.values.push_back({"step", int64_t{c.value1}});
      view.values.push_back({"second_step", int64_t{c.value2}});
      rest.value1 = rest.value2 = 0;
      break;
    case kSpeedBoard:
      name_speed_board(c, &view.values);
      rest.value1 = rest.value2 = rest.value3 = rest.value4 = 0;
      break;
    case kStationStop:
      view.values.push_back({"station_slot", int64_t{c.value1}});
      rest.value1 = 0;
      break;
    case kPointWithSpeed:
      view.values.push_back({"speed_kmh", int64_t{c.value1}});
      rest.value1 = 0;
      break;
    case kTextBoard:
      view.values.push_back({"text_slot", int64_t{c.value1}});
      rest.value1 = 0;
      break;
    default:
      // Empty, montagna marker, point without speed: no values. A kind the
      // build never writes: nothing is known, every field shows as unnamed.
      break;
  }
  // Cell 1 carries the build's marker and second check code, whatever else
  // stands there.
  if (i == 1 && rest.value1 != 0) {
    // The test uses `rest`, so a value that the cell's kind already named is not shown a second
    // time as the marker or the check code.
    view.values.push_back({"reserved_marker", int64_t{rest.value1}});
    rest.value1 = 0;
  }
  if (i == 1 && rest.value2 != 0) {
    view.values.push_back({"check_code", int64_t{rest.value2}});
    rest.value2 = 0;
  }
  // The approach code is checked for every kind, empty cells included, since it stands apart from
  // the kind's values.
  if (c.approach_code != 0) {
    name_approach(cells, i, &view.values);
    rest.approach_code = 0;
  }
  // A cell whose fields were all named gives an empty unnamed list.
  view.unnamed = nonzero_fields(rest);
  return view;
}

namespace {

// The raw fields of a record that are not 0 or empty, by their field names.
std::vector<NamedValue> nonzero_fields(const StationRecord& r) {
  // The name is converted from CP1252 to UTF-8 and listed when it is not empty; the numbers are
  // listed only when they are not 0.
  std::vector<NamedValue> out;
  const auto add = [&](std::string_view name, int64_t v) {
    if (v != 0) out.push_back({name, v});
  };
  add("station_kind", r.station_kind);
  add("area_start_m", r.area_start_m);
  add("area_end_m", r.area_end_m);
  add("position_m", r.position_m);
  add("flag_a", r.flag_a);
  if (!r.name.empty()) out.push_back({"name", cp1252_to_utf8(r.name)});
  add("group_a1", r.group_a1);
  add("group_a2", r.group_a2);
  add("group_b1", r.group_b1);
  add("group_b2", r.group_b2);
  add("group_b3", r.group_b3);
  add("group_a3", r.group_a3);
  add("stop_value", r.stop_value);
  add("end_extension", r.end_extension);
  add("long_flag", r.long_flag);
  add("time_s", r.time_s);
  return out;
}

// Unlike nonzero_fields, every field is listed, zeros included. "time" is clock text only for a
// positive time_s and empty otherwise.
std::vector<NamedValue> station_values(const StationRecord& r) {
  return {{"name", cp1252_to_utf8(r.name)},
          {"station_kind", int64_t{r.station_kind}},
          {"area_start_m", int64_t{r.area_start_m}},
          {"area_end_m", int64_t{r.area_end_m}},
          {"position_m", int64_t{r.position_m}},
          {"flag_a", int64_t{r.flag_a}},
          {"long_flag", int64_t{r.long_flag}},
          {"end_extension", int64_t{r.end_extension}},
          {"group_a1", int64_t{r.group_a1}},
          {"group_a2", int64_t{r.group_a2}},
          {"group_a3", int64_t{r.group_a3}},
          {"group_b1", int64_t{r.group_b1}},
          {"group_b2", int64_t{r.group_b2}},
          {"group_b3", int64_t{r.group_b3}},
          {"stop_value", int64_t{r.stop_value}},
          {"time_s", int64_t{r.time_s}},
          {"time", r.time_s > 0 ? clock_text(r.time_s) : ""}};
}

// A fixed slot's values through the named accessors; each value read is
// cleared in `rest`, so that whatever is left over shows as unnamed.
SlotView view_fixed_slot(int slot, const StationTable& table) {
  // `f` reads the table and `r` reads the copy `rest`. The assignments through r's accessors clear
  // the read values in `rest` alone, while `f` still shows them.
  const auto f = fixed_slots(table);
  StationTable rest = table;
  const auto r = fixed_slots(rest);
  SlotView view;
  auto& v = view.values;
  switch (slot) {
    case kProgressiveTreSlot:
    case kProgressiveDueSlot:
    case kProgressiveUnoSlot: {
      // k is 0, 1 or 2 for tre, due and uno, so the role shows 1, 2 or 3.
      const int k = slot - kProgressiveTreSlot;
      view.role = fmt::format("kilometric progressive {} of 3 after ordering", k + 1);
      v = {{"first_m", int64_t{f.progressive(k).area_start_m}},
           {"second_m", int64_t{f.progressive(k).area_end_m}},
           {"third", int64_t{f.progressive(k).position_m}}};
      r.progressive(k).area_start_m = r.progressive(k).area_end_m = r.progressive(k).position_m = 0;
      break;
    }
    case kTrainValuesSlot:
      view.role = "train values";
      v = {{"braked_weight_percent", int64_t{f.braked_weight_percent()}},
           {"route_length_m", int64_t{f.route_length_m()}},
           {"coaches", int64_t{f.coaches()}}};
      r.braked_weight_percent() = r.route_length_m() = r.coaches() = 0;
      break;
    case kScenarioSlot:
      view.role = "scenario";
      v = {{"scenario_name", cp1252_to_utf8(f.scenario_name())},
           {"background_1", int64_t{f.background_1()}},
           {"background_2", int64_t{f.background_2()}},
           {"background_3", int64_t{f.background_3()}},
           {"marker", int64_t{f.scenario_marker()}},
           {"check_code", int64_t{f.scenario_check_code()}}};
      r.scenario_name().clear();
      r.background_1() = r.background_2() = r.background_3() = 0;
      r.scenario_marker() = 0;
      r.scenario_check_code() = 0;
      break;
    case kTrainSlot:
      view.role = "train";
      v = {{"train_code", cp1252_to_utf8(f.train_code())},
           {"repetition_start_m", int64_t{f.repetition_start_m()}},
           {"repetition_end_m", int64_t{f.repetition_end_m()}},
           {"repetition_codes", int64_t{f.repetition_codes()}},
           {"sand", int64_t{f.sand()}},
           {"clock_hours", int64_t{f.clock_hours()}},
           {"clock_minutes", int64_t{f.clock_minutes()}},
           {"clock_seconds", int64_t{f.clock_seconds()}}};
      r.train_code().clear();
      r.repetition_start_m() = r.repetition_end_m() = r.repetition_codes() = 0;
      r.sand() = 0;
      r.clock_hours() = r.clock_minutes() = r.clock_seconds() = 0;
      break;
    default:
      break;
  }
  // Only the slot's own record in `rest` is listed. A slot the switch does not name shows all its
  // nonzero fields.
  view.unnamed = nonzero_fields(rest[static_cast<size_t>(slot)]);
  return view;
}

}  // namespace

SlotView view_slot(int slot, const StationTable& table) {
  // Every slot from kProgressiveTreSlot up goes to the fixed path. Below it, slot_role has already
  // given "" for slot 0, so the board text test cannot catch that slot.
  if (slot >= kProgressiveTreSlot) return view_fixed_slot(slot, table);
  const StationRecord& r = table[static_cast<size_t>(slot)];
  SlotView view;
  view.role = slot_role(slot, r);
  if (view.role == "board text") {
    view.values = {{"text", cp1252_to_utf8(r.name)}};
  } else if (slot == 0) {
    // Slot 0 is never written: all of it is unexplained.
    view.role = "unused";
    view.unnamed = nonzero_fields(r);
  } else {
    view.values = station_values(r);
  }
  return view;
}

// Rows whose x is empty are skipped. `points` counts the other rows and `integers` those tagged as
// integers. `first` and `last` are row indices, and the y value is read at the same row without
// checking its tag. With no points the extents stay at plus and minus infinity.
PlanSummary summarize(const PlanFile& plan) {
  PlanSummary s;
  s.rows = plan.x.size();
  std::optional<size_t> before_last;
  for (size_t m = 0; m < s.rows; ++m) {
    if (plan.x[m].tag == PlanValue::Tag::kEmpty) continue;
    ++s.points;
    if (plan.x[m].tag == PlanValue::Tag::kInteger) ++s.integers;
    if (!s.first) s.first = m;
    // The point before the latest one is kept, so the heading comes from the last two points. With
    // fewer than two points the heading and the step stay empty.
    before_last = s.last;
    s.last = m;
    const double x = plan.x[m].as_real(), y = plan.y[m].as_real();
    s.min_x = std::min(s.min_x, x);
    s.max_x = std::max(s.max_x, x);
    s.min_y = std::min(s.min_y, y);
    s.max_y = std::max(s.max_y, y);
  }
  if (before_last) {
    const double dx = plan.x[*s.last].as_real() - plan.x[*before_last].as_real();
    const double dy = plan.y[*s.last].as_real() - plan.y[*before_last].as_real();
    // atan2(dx, dy) measures from +y toward +x: dx = 1, dy = 0 gives 90 degrees, and dx = 0, dy =
    // 1 gives 0. acos(-1) is pi.
    s.heading_deg = std::atan2(dx, dy) * 180.0 / std::acos(-1.0);
    s.last_step_m = std::hypot(dx, dy);
  }
  return s;
}

}  // namespace scenario::authoring
