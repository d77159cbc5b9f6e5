#include "tools/preview/preview_data.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <span>

#include "authoring/check/check.h"
#include "authoring/check/compile_run.h"
#include "authoring/diff/change_words.h"
#include "authoring/diff/scenario_diff.h"
#include "authoring/route/cell_values.h"
#include "authoring/route/footprints.h"
#include "authoring/route/palette.h"
#include "authoring/route/route_model.h"
#include "authoring/text/shown_text.h"
#include "authoring/text/text_encoding.h"
#include "authoring/timetable/schedule.h"
#include "compiler/check_mode.h"
#include "compiler/item_scan.h"
#include "compiler/row_kinds.h"
#include "model/cell_geometry.h"
#include "model/line_plan.h"
#include "model/track_cell.h"
#include "output/compile_stage.h"
#include "output/file_naming.h"
#include "platform/memory_file_system.h"
#include "sources/text_lines.h"
#include "tools/running_options.h"

namespace scenario::tools {

using authoring::board_speeds;
using authoring::cell_in_use;
using authoring::check_texts;
using authoring::CheckRequest;
using authoring::cp1252_to_utf8;
using authoring::Footprint;
using authoring::footprint_text;
using authoring::kRouteColours;
using authoring::plan_points;
using authoring::route_model;
using authoring::RouteColour;
using authoring::RouteModel;
using authoring::RouteStation;
using authoring::Run;
using authoring::shown_item;
using authoring::SlowDownSpan;
using authoring::TextsInPlace;
namespace {

using Json = nlohmann::json;

// The finest plan level holds at most this many points: a 1000 km route
// then keeps a point every 7 m or so, and the page stays a few megabytes.
constexpr int64_t kPlanFinestPoints = 150000;
constexpr int64_t kPlanCoarsestPoints = 2000;

std::string utf8(std::string_view cp1252) { return cp1252_to_utf8(cp1252); }

char file_letter(SourceOrigin::File f) {
  switch (f) {
    case SourceOrigin::File::kLineDescription:
      return 'L';
    case SourceOrigin::File::kTrainDescription:
      return 'T';
    case SourceOrigin::File::kTimetableSheet:
      return 'S';
    case SourceOrigin::File::kSlowdownOrder:
      return 'O';
    case SourceOrigin::File::kNone:
      break;
  }
  return '-';
}

double rounded(double v) { return std::round(v * 10.0) / 10.0; }

std::string compact(const Json& j) {
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A cell's fields in cell_fields() order, which the page's data names.
Json cell_json(const TrackCell& c) {
  Json out = Json::array();
  for (const CellField& f : cell_fields()) out.push_back(f.value(c));
  return out;
}

// A footprint as the page draws it: [from_m, to_m, role, first cell, last
// cell], and its words for the tip.
Json footprint_json(const std::vector<Footprint>& parts) {
  Json out = Json::array();
  for (const Footprint& f : parts) {
    out.push_back({f.from_m, f.to_m, std::string(f.role), f.first_cell, f.last_cell});
  }
  return {footprint_text(parts), std::move(out)};
}

Json runs_json(const std::vector<Run>& runs) {
  Json out = Json::array();
  for (const Run& r : runs) {
    out.push_back({cell_start_m(r.first), cell_start_m(r.last + 1), r.value});
  }
  return out;
}

// The plan as several polylines, each a point every `stride` metres: the
// page draws the coarsest level that is still finer than a pixel. Written
// as dump(-1) writes {"bbox": [...], "levels": [{"m", "stride", "x", "y"}]},
// one level at a time.
std::string plan_json(const LinePlan& plan, int64_t last_m) {
  int64_t n = 0;
  double min_x = 0, max_x = 0, min_y = 0, max_y = 0;
  int64_t last_metre = 0;
  double last_x = 0, last_y = 0;
  plan_points(plan, last_m, [&](int64_t m, double x, double y) {
    min_x = n == 0 ? x : std::min(min_x, x);
    max_x = n == 0 ? x : std::max(max_x, x);
    min_y = n == 0 ? y : std::min(min_y, y);
    max_y = n == 0 ? y : std::max(max_y, y);
    ++n;
    last_metre = m;
    last_x = x;
    last_y = y;
  });
  if (n < 2) return "null";
  std::vector<int64_t> strides;
  int64_t stride = std::max<int64_t>(1, (n + kPlanCoarsestPoints - 1) / kPlanCoarsestPoints);
  strides.push_back(stride);
  while (stride > 1 && n / std::max<int64_t>(1, stride / 4) <= kPlanFinestPoints) {
    stride = std::max<int64_t>(1, stride / 4);
    strides.push_back(stride);
  }
  std::string out =
      "{\"bbox\":" + compact(Json::array({min_x, min_y, max_x, max_y})) + ",\"levels\":[";
  for (const int64_t s : strides) {
    std::vector<int64_t> m;
    std::vector<double> x, y;
    const size_t points = static_cast<size_t>((n + s - 1) / s + 1);
    m.reserve(points);
    x.reserve(points);
    y.reserve(points);
    int64_t i = 0;
    plan_points(plan, last_m, [&](int64_t metre, double px, double py) {
      if (i++ % s != 0) return;
      m.push_back(metre);
      x.push_back(rounded(px));
      y.push_back(rounded(py));
    });
    if ((n - 1) % s != 0) {
      m.push_back(last_metre);
      x.push_back(rounded(last_x));
      y.push_back(rounded(last_y));
    }
    if (s != strides.front()) out += ',';
    out += "{\"m\":" + compact(m) + ",\"stride\":" + compact(s) + ",\"x\":" + compact(x) +
           ",\"y\":" + compact(y) + '}';
  }
  out += "]}";
  return out;
}

Json kinds_json() {
  Json out = Json::array();
  for (const RowKind& k : row_kinds()) {
    Json names = Json::array(), units = Json::array();
    for (const RowValue& v : k.values) {
      names.push_back(std::string(v.name));
      units.push_back(std::string(v.unit));
    }
    out.push_back({{"id", static_cast<int>(k.id)},
                   {"key", std::string(k.key)},
                   {"summary", std::string(k.summary)},
                   {"names", names},
                   {"units", units}});
  }
  return out;
}

// The tool's own tables that the page needs, so that the script copies none.
Json cell_kinds_json() {
  Json out = Json::array();
  for (const CellKindInfo& k : cell_kinds()) {
    out.push_back({{"code", k.code}, {"key", std::string(k.key)}, {"name", std::string(k.name)}});
  }
  return out;
}

Json cell_fields_json() {
  Json out = Json::array();
  for (const CellField& f : cell_fields()) out.push_back(std::string(f.name));
  return out;
}

Json colours_json() {
  Json out = Json::object();
  for (const RouteColour& c : kRouteColours) out[std::string(c.key)] = std::string(c.rgb);
  return out;
}

// A row's first value when it is a position the reader takes (a sign and
// digits, or nothing, which reads 0); a row stopped on a bad position has
// none.
std::optional<int64_t> position_item(const std::vector<std::string>& items) {
  if (items.empty()) return std::nullopt;
  const WholeNumber n = whole_number(items[0]);
  if (n.form != NumberForm::kWhole || n.value < 0) return std::nullopt;
  return n.value;
}

// A logged row's value as the reader took it: its items all read.
int64_t item_number(const std::vector<std::string>& items, size_t i) {
  return i < items.size() ? whole_number(items[i]).value : 0;
}

// The page's model: one compile in check mode, so that the readers go on
// past a code and the rest of the route is still there to look at. Its
// diagnostics are not kept; the panel shows check's, which add the lint.
struct Compiled {
  CompileResult result;
  std::vector<LoggedRow> rows;
  ScenarioFiles files;
};

// Its model is left in ws.state. Only what the compile records: no file is
// made, and the plan is drawn from the model.
void compile(Compiled& c, CompileWorkspace& ws, const std::string& line_text,
             const std::string& train_text, const PreviewRequest& req) {
  c.files = scenario_files("preview", '/', req.scenario_name, req.train_code);
  MemoryFileSystem mem;
  TextsInPlace fs(mem, c.files, line_text, train_text);
  ws.state.scenario_name = req.scenario_name;
  ws.state.train_code = req.train_code;
  CheckContext ctx;
  ctx.rows = &c.rows;
  c.result = memorizza_percorso(ws, fs, c.files, 1, &ctx, CompileOutput::kRecordOnly);
}

struct Place {
  std::optional<int64_t> m;
  bool near = false;  // a neighbouring row's place
};

// The section of each line of a text (lines from 1): the number of
// section headers up to it, -1 on a header itself. The empty line after a
// final line end counts too, in the last section: a diagnostic there, past
// the last row, still finds its section.
std::vector<int> sections_of(std::string_view text) {
  const std::vector<std::string_view> lines = split_lines(text);
  std::vector<int> out;
  out.reserve(lines.size() + 2);
  out.push_back(0);
  int section = 0;
  for (const std::string_view line : lines) {
    const size_t first = line.find_first_not_of(" \t");
    const bool header = first != std::string_view::npos && line[first] == '[';
    if (header) ++section;
    out.push_back(header ? -1 : section);
  }
  if (text.empty() || text.back() == '\n') out.push_back(section);
  return out;
}

// The places of one text's rows, for its diagnostics.
class TextPlaces {
 public:
  explicit TextPlaces(std::string_view text) : sections_(sections_of(text)) {}

  // A logged row at `m`, -1 when it has no place: a kind that acts at no
  // position (`positioned` false: a [generale] row, a train's data), or a
  // position that is no whole number.
  void add(int line, int64_t m, bool positioned) {
    logged_.emplace(line, m);
    if (m >= 0) placed_.emplace(line, m);
    if (!positioned) unplaced_sections_.insert(section(line));
  }

  // Where the view goes for a diagnostic on `line`: its row's place. A row
  // the compile did not log (a reader stops a row at its first bad value;
  // an unknown key word is skipped) borrows the place of the nearest row of
  // its section, the one before it on a tie, when every row of that section
  // is placed: such sections are written in route order. A [generale]
  // section mixes placed rows with others, and a header has no place.
  Place at(int line) const {
    const auto own = logged_.find(line);
    if (own != logged_.end()) return own->second >= 0 ? Place{own->second} : Place{};
    const int s = section(line);
    if (s < 0 || unplaced_sections_.contains(s)) return {};
    const auto after = placed_.lower_bound(line);
    std::optional<std::pair<int, int64_t>> best;
    if (after != placed_.begin() && section(std::prev(after)->first) == s) {
      best = *std::prev(after);
    }
    if (after != placed_.end() && section(after->first) == s &&
        (!best || after->first - line < line - best->first)) {
      best = *after;
    }
    if (!best) return {};
    return {best->second, true};
  }

 private:
  int section(int line) const {
    return line > 0 && static_cast<size_t>(line) < sections_.size()
               ? sections_[static_cast<size_t>(line)]
               : -1;
  }

  std::vector<int> sections_;
  std::map<int, int64_t> logged_, placed_;
  std::set<int> unplaced_sections_;
};

}  // namespace

namespace {

/// A JSON array written one element at a time, as dump(-1) writes it: a
/// long text's rows and cells never stand as one document tree.
class JsonList {
 public:
  void add(const Json& element) {
    text_ += text_.size() == 1 ? "" : ",";
    text_ += compact(element);
  }
  std::string done() && {
    text_ += ']';
    return std::move(text_);
  }

 private:
  std::string text_ = "[";
};

/// A JSON object keyed by cell index, in the order dump(-1) writes it: by
/// the keys' text ("10" before "9").
class CellKeyedObject {
 public:
  void add(int64_t cell, const Json& value) { members_.emplace_back(cell, compact(value)); }
  std::string done() && {
    const auto text = [](int64_t cell) { return std::to_string(cell); };
    std::stable_sort(members_.begin(), members_.end(),
                     [&](const auto& a, const auto& b) { return text(a.first) < text(b.first); });
    std::string out = "{";
    for (const auto& [cell, value] : members_) {
      if (out.size() > 1) out += ',';
      out += '"' + text(cell) + "\":" + value;
    }
    out += '}';
    return out;
  }

 private:
  std::vector<std::pair<int64_t, std::string>> members_;
};

// The page's members by name, each as its JSON text: written in name order,
// as an object dumps them.
using Members = std::map<std::string, std::string>;

// The places of both texts' rows, for their diagnostics.
struct Places {
  Places(std::string_view line_text, std::string_view train_text)
      : line(line_text), train(train_text) {}
  TextPlaces line, train;
};

template <class P>  // Places or const Places
auto* places_of(P& places, SourceOrigin::File f) {
  return f == SourceOrigin::File::kLineDescription    ? &places.line
         : f == SourceOrigin::File::kTrainDescription ? &places.train
                                                      : nullptr;
}

// What names the page and the tables its script reads.
void add_header(Members& data, const PreviewRequest& req) {
  data["title"] = compact(req.scenario_name + " / " + req.train_code);
  data["files"] = compact({{"L", req.line_text_path}, {"T", req.train_text_path}});
  data["cellM"] = compact(kCellLengthM);
  data["kinds"] = compact(kinds_json());
  data["cellKinds"] = compact(cell_kinds_json());
  data["cellFields"] = compact(cell_fields_json());
  data["colours"] = compact(colours_json());
  const auto id = [](RowId r) { return static_cast<int>(r); };
  data["rowKinds"] = compact({{"signals", {id(RowId::kSignal)}},
                              {"boards", {id(RowId::kSpeedBoards)}},
                              {"points", {id(RowId::kAbbattimento)}},
                              {"texts", {id(RowId::kTextBoard)}},
                              {"gradient", {id(RowId::kGradient)}},
                              {"speed", {id(RowId::kSpeedLimit)}},
                              {"adhesion", {id(RowId::kAdhesion)}},
                              {"montagna", {id(RowId::kMontagna)}},
                              {"stations", {id(RowId::kStation)}},
                              {"slow", {id(RowId::kSlowDown)}}});
}

// The rows as written and the curves they make; each row's place goes into
// `places`. Returns the rows by the cell their object took, for hover.
std::map<int64_t, size_t> add_rows(Members& data, const std::vector<LoggedRow>& logged,
                                   Places& places) {
  std::map<int64_t, size_t> row_of_cell;
  JsonList rows;
  JsonList curves;
  JsonList footprints;  // [row, text, parts]: the rows that mark more than their cell
  // [m, cell, row kind, row, stop file, stop line]: objects check places
  // past the row where the builder stops reading, which a player never gets.
  JsonList unplaced;
  for (size_t i = 0; i < logged.size(); ++i) {
    const LoggedRow& r = logged[i];
    // Shown as written, but no wider than a message quotes it.
    Json items = Json::array();
    for (const std::string& it : r.items) items.push_back(shown_item(it));
    // Where the row acts: its first value, for the kinds whose first value is
    // a position along the route.
    const std::span<const RowValue> values = row_kind(r.kind).values;
    const bool placed =
        !values.empty() && (values[0].name == "position_m" || values[0].name == "start_m");
    const int64_t at = placed ? position_item(r.items).value_or(-1) : -1;
    Json row = Json::array({static_cast<int>(r.kind), std::string(1, file_letter(r.at.file)),
                            r.at.line, r.at.column, shown_item(r.at.item)});
    row.push_back(std::move(items));
    row.push_back(r.cell);
    row.push_back(at);
    rows.add(row);
    // The place a problem on this row links to: the cell its object took,
    // else where its row says it acts.
    const int64_t place = r.cell >= 0 ? cell_start_m(r.cell) : at;
    if (TextPlaces* p = places_of(places, r.at.file))
      p->add(r.at.line, place, placed || r.cell >= 0);
    if (r.cell >= 0) row_of_cell.emplace(r.cell, i);
    if (r.cell >= 0 && r.builder_stopped_at) {
      const SourceOrigin& stop = *r.builder_stopped_at;
      unplaced.add({cell_start_m(r.cell), r.cell, static_cast<int>(r.kind), i,
                    std::string(1, file_letter(stop.file)), stop.line});
    }
    if (r.kind == RowId::kSignal || r.kind == RowId::kSlowDown) {
      const std::vector<Footprint> parts = authoring::row_footprint(r.kind, r.items, r.cell);
      if (!parts.empty()) {
        Json fp = footprint_json(parts);
        footprints.add({i, fp[0], fp[1]});
      }
    }
    if (r.kind == RowId::kCurve) {
      // The key as the reader took it: a quoted key's side and class are
      // inside its quotes, whatever follows them.
      const CurveKey key = curve_key(r.key);
      const int64_t start = item_number(r.items, 0), length = item_number(r.items, 1);
      curves.add({start, start + length, key.left_hand ? "L" : "R", key.curve_class, i});
    }
  }
  data["rows"] = std::move(rows).done();
  data["curves"] = std::move(curves).done();
  data["footprints"] = std::move(footprints).done();
  data["unplaced"] = std::move(unplaced).done();
  return row_of_cell;
}

// What stands in a cell as the page labels it: a text board's text, a
// speed board's speeds, a point's speed.
std::string object_label(const TrackCell& cell, const StationTable& stations) {
  if (cell.kind == kTextBoard && cell.value1 >= 0 && cell.value1 < kStationSlots) {
    return utf8(stations[static_cast<size_t>(cell.value1)].name);
  }
  if (cell.kind == kSpeedBoard) {
    // The left-hand board's three speeds, as the driver reads them.
    return std::to_string(board_speeds(cell.value1).left_kmh) + "/" +
           std::to_string(board_speeds(cell.value2).left_kmh) + "/" +
           std::to_string(board_speeds(cell.value3).left_kmh);
  }
  if (cell.kind == kPointWithSpeed) return std::to_string(cell.value1);
  return "";
}

// The cells in use, as objects on the route and by their fields, the
// slow-downs with their warning boards, and the row of each cell.
void add_objects(Members& data, const BuildState& st, const RouteModel& model,
                 const std::map<int64_t, size_t>& row_of_cell) {
  const std::vector<TrackCell>& cells = st.grid.cells();
  JsonList objects;  // [m, cell, kind, label]
  CellKeyedObject cell_fields;
  JsonList warn;
  for (int64_t i = 0; i < static_cast<int64_t>(cells.size()); ++i) {
    const TrackCell& cell = cells[static_cast<size_t>(i)];
    if (!cell_in_use(cell)) continue;
    const int64_t m = cell_start_m(i);
    cell_fields.add(i, cell_json(cell));
    objects.add({m, i, cell.kind, object_label(cell, st.stations)});
    if (cell.kind == kSlowDownWarning) warn.add({m, cell.value1, i});
  }
  JsonList slow;
  for (const SlowDownSpan& s : model.slow_downs) {
    slow.add({cell_start_m(s.start_cell), cell_start_m(s.end_cell), s.speed_kmh, s.start_cell});
  }
  data["objects"] = std::move(objects).done();
  data["cells"] = std::move(cell_fields).done();
  data["slow"] = std::move(slow).done();
  data["warn"] = std::move(warn).done();
  CellKeyedObject rows_of_cells;
  for (const auto& [cell, row] : row_of_cell) rows_of_cells.add(cell, row);
  data["rowOfCell"] = std::move(rows_of_cells).done();
}

// The stations and the route's length and axis.
void add_stations(Members& data, const RouteModel& model, const StationTable& table) {
  Json stations = Json::array();
  for (const RouteStation& s : model.stations) {
    const Json fp =
        footprint_json(authoring::station_footprint(table[static_cast<size_t>(s.slot)]));
    stations.push_back({{"slot", s.slot},
                        {"occupies", fp[0]},
                        {"footprint", fp[1]},
                        {"name", utf8(s.name)},
                        {"kind", s.station_kind},
                        {"pos", s.position_m},
                        {"from", s.area_start_m},
                        {"to", s.area_end_m},
                        {"time", s.time},
                        {"passed", s.passed},
                        {"cell", s.position_m / kCellLengthM}});
  }
  data["stations"] = compact(stations);
  data["lengthM"] = compact(model.axis_end_m);
  data["routeM"] = compact(model.route_m);
}

void add_profiles(Members& data, const RouteModel& model) {
  data["profiles"] = compact({{"gradient", runs_json(model.profiles.gradient)},
                              {"speed", runs_json(model.profiles.speed)},
                              {"adhesion", runs_json(model.profiles.adhesion)},
                              {"montagna", runs_json(model.profiles.montagna)}});
}

// The plan that its file would hold, when the compile would write one.
void add_plan(Members& data, const Compiled& c, const LinePlan& plan, const RouteModel& model) {
  const std::vector<std::string>& written = c.result.files_written;
  const bool plan_written =
      std::find(written.begin(), written.end(), c.files.line_plan) != written.end();
  data["plan"] = plan_written ? plan_json(plan, model.axis_end_m) : compact(nullptr);
}

// The fastest run of each leg between the stations where the train stops,
// from the same schedule check and times judge, so that the page agrees
// with both. A knot's speed is null where nothing bounds it; metres and
// speeds to 0.1, which is finer than a pixel at any zoom the page allows.
void add_run(Members& data, const std::string& train_text, const authoring::RunningRates& rates) {
  const authoring::LintResult train =
      authoring::lint_text(SourceOrigin::File::kTrainDescription, train_text);
  const authoring::Schedule schedule = authoring::schedule_of(train, rates, true);
  const auto finite_or_null = [](double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); };
  Json legs = Json::array();
  for (const authoring::Leg& leg : schedule.legs) {
    Json knots = Json::array();
    for (const authoring::Knot& k : leg.knots) {
      knots.push_back({rounded(k.m), std::isfinite(k.kmh) ? Json(rounded(k.kmh)) : Json(nullptr)});
    }
    Json fastest = nullptr, slack = nullptr, share = nullptr;
    if (leg.fastest_s) {
      fastest = *leg.fastest_s;
      slack = leg.scheduled_s - *leg.fastest_s;
      if (*leg.fastest_s > 0) {
        share = rounded(100.0 * static_cast<double>(leg.scheduled_s - *leg.fastest_s) /
                        static_cast<double>(*leg.fastest_s));
      }
    }
    legs.push_back({{"from", leg.from_m},
                    {"to", leg.to_m},
                    {"sched", leg.scheduled_s},
                    {"fastest", fastest},
                    {"slack", slack},
                    {"share", share},
                    {"notJudged", leg.not_judged.empty() ? Json(nullptr) : Json(leg.not_judged)},
                    {"knots", std::move(knots)}});
  }
  data["run"] =
      compact({{"rates",
                {{"accel", finite_or_null(rates.accel_mps2)},
                 {"brake", finite_or_null(rates.brake_mps2)},
                 {"dwell", rates.dwell_s},
                 {"words", rates_in_words(rates)}}},
               {"legs", std::move(legs)},
               {"speedsUnknownAt", schedule.speeds_unknown_at > 0 ? Json(schedule.speeds_unknown_at)
                                                                  : Json(nullptr)}});
}

// The check of the page with the folder's documents, as check compares them.
CheckRequest with_documents(CheckRequest check, const PreviewRequest& req) {
  check.timetable_sheet = req.timetable_sheet;
  check.slowdown_order = req.slowdown_order;
  return check;
}

// The documents' paths among the files, where a diagnostic points into one.
void add_document_files(Members& data, const std::vector<Diagnostic>& problems,
                        const PreviewRequest& req) {
  const auto points_into = [&](SourceOrigin::File f) {
    return std::any_of(problems.begin(), problems.end(),
                       [f](const Diagnostic& d) { return d.at.file == f; });
  };
  const bool sheet = points_into(SourceOrigin::File::kTimetableSheet);
  const bool order = points_into(SourceOrigin::File::kSlowdownOrder);
  if (!sheet && !order) return;
  Json files = {{"L", req.line_text_path}, {"T", req.train_text_path}};
  if (sheet) files["S"] = req.timetable_sheet_path;
  if (order) files["O"] = req.slowdown_order_path;
  data["files"] = compact(files);
}

// check's diagnostics, each with the place on the route the view goes to.
// check's messages are UTF-8 already; only the item is the text's own.
void add_diagnostics(Members& data, const std::vector<Diagnostic>& problems, const Places& places) {
  JsonList diags;
  for (const Diagnostic& d : problems) {
    // Where the view goes for the entry: its own position, else its row's
    // place; none for a diagnostic of a whole text or a name.
    Place place;
    if (d.position_m) {
      place.m = *d.position_m;
    } else if (const TextPlaces* p = places_of(places, d.at.file); p != nullptr && d.at.line > 0) {
      place = p->at(d.at.line);
    }
    Json notes = Json::array();
    for (const DiagnosticNote& n : d.notes) {
      notes.push_back({{"file", std::string(1, file_letter(n.at.file))},
                       {"line", n.at.line},
                       {"message", n.message}});
    }
    diags.add({{"severity", d.severity == Severity::kError ? "error" : "warning"},
               {"rule", d.rule},
               {"code", d.code},
               {"m", place.m ? Json(*place.m) : Json(nullptr)},
               {"near", place.near},
               {"file", std::string(1, file_letter(d.at.file))},
               {"line", d.at.line},
               {"column", d.at.column},
               {"item", utf8(d.at.item)},
               {"message", d.message},
               {"notes", notes}});
  }
  data["diagnostics"] = std::move(diags).done();
}

// The page row a change's marks go in, by its section; none for the
// changes that have no place on the route.
const char* change_lane(authoring::Section section) {
  using authoring::Section;
  switch (section) {
    case Section::kStations:
      return "stations";
    case Section::kSignals:
      return "signals";
    case Section::kSpeedBoards:
      return "boards";
    case Section::kTextBoards:
      return "texts";
    case Section::kSlowDowns:
      return "slow";
    case Section::kAbbattimento:
      return "points";
    case Section::kLineSpeed:
      return "speed";
    case Section::kGradient:
      return "gradient";
    case Section::kAdhesion:
      return "adhesion";
    case Section::kMontagna:
      return "montagna";
    case Section::kCurves:
      return "curves";
    case Section::kTexts:
    case Section::kGeneral:
    case Section::kUnread:
    case Section::kDocuments:
      break;
  }
  return nullptr;
}

// "path:12", a stretch over several rows "path:12-14", a whole text "path".
std::string place_text(const std::string& path, int line, int last_line) {
  if (line <= 0) return path;
  std::string out = path + ':' + std::to_string(line);
  if (last_line > line) out += '-' + std::to_string(last_line);
  return out;
}

std::string value_text(const authoring::Value& v) {
  if (const int64_t* n = std::get_if<int64_t>(&v)) return std::to_string(*n);
  return '"' + utf8(shown_item(std::get<std::string>(v))) + '"';
}

// What a change's object was, for its tip: the old values that differ
// (every value of a removed one) and its old place. Nothing for what the
// older version lacked.
std::string was_text(const authoring::Change& c, const std::string& old_place) {
  if (!c.old_at && !c.old_m) return "";
  std::string out;
  if (c.old_m) out = "km " + authoring::km_text(*c.old_m);
  if (!c.old_name.empty() && c.old_name != c.new_name) out += ' ' + utf8(c.old_name);
  std::string values;
  for (const authoring::ValueChange& v : c.values) {
    if (!v.old_value) continue;
    values += (values.empty() ? "" : ", ") + std::string(v.name) + ' ' + value_text(*v.old_value);
    if (c.has(authoring::ChangeKind::kStretch) && !v.unit.empty())
      values += ' ' + std::string(v.unit);
  }
  if (!values.empty()) out += (out.empty() ? "" : ": ") + values;
  return out + (out.empty() ? "" : " ") + '(' + old_place + ')';
}

// The older version's profiles, from a compile in check mode as the page's
// own are made, so that old and new are drawn alike. Empty when the older
// version lacks one of the two descriptions.
Json old_profiles_json(const authoring::ScenarioSide& old, const PreviewRequest& req) {
  const auto& line = old.texts[static_cast<size_t>(TextKind::kLineDescription)];
  const auto& train = old.texts[static_cast<size_t>(TextKind::kTrainDescription)];
  Json out = {{"gradient", Json::array()},
              {"speed", Json::array()},
              {"adhesion", Json::array()},
              {"montagna", Json::array()}};
  if (!line || !train) return out;
  CompileWorkspace ws;
  Compiled c;
  compile(c, ws, *line, *train, req);
  const RouteModel model = route_model(ws.state.grid.cells(), ws.state.stations);
  out["gradient"] = runs_json(model.profiles.gradient);
  out["speed"] = runs_json(model.profiles.speed);
  out["adhesion"] = runs_json(model.profiles.adhesion);
  out["montagna"] = runs_json(model.profiles.montagna);
  return out;
}

// What changed since the older version (--against): each change with its
// words, both places, the metres its marks stand at, the page row they go
// in and the index of its new row in "rows" (-1 for none), for the tip.
// `row_at` finds a row by its file letter and line.
void add_against(Members& data, const PreviewRequest& req, const std::string& line_text,
                 const std::string& train_text,
                 const std::map<std::pair<char, int>, size_t>& row_at) {
  const authoring::ScenarioSide& old = *req.against;
  authoring::ScenarioSide now;
  const auto put = [&](TextKind k, const std::string* text, const std::string& path) {
    if (text == nullptr) return;
    now.texts[static_cast<size_t>(k)] = *text;
    now.paths[static_cast<size_t>(k)] = path;
  };
  put(TextKind::kLineDescription, &line_text, req.line_text_path);
  put(TextKind::kTrainDescription, &train_text, req.train_text_path);
  put(TextKind::kNotes, req.notes ? &*req.notes : nullptr, req.notes_path);
  put(TextKind::kSlowdownOrder, req.slowdown_order ? &*req.slowdown_order : nullptr,
      req.slowdown_order_path);
  put(TextKind::kTimetableSheet, req.timetable_sheet ? &*req.timetable_sheet : nullptr,
      req.timetable_sheet_path);
  const authoring::ScenarioDiff diff = authoring::compare_scenarios(old, now, {});
  const auto path_of = [](const authoring::ScenarioSide& side, TextKind k) {
    return side.paths[static_cast<size_t>(k)];
  };
  const auto letter = [](TextKind k) {
    return k == TextKind::kLineDescription ? 'L' : k == TextKind::kTrainDescription ? 'T' : '-';
  };
  JsonList changes;
  int id = 0;
  for (const authoring::Change& c : diff.changes) {
    Json kinds = Json::array();
    for (size_t k = 0; k < authoring::kChangeKindCount; ++k) {
      const auto kind = static_cast<authoring::ChangeKind>(k);
      if (c.has(kind)) kinds.push_back(std::string(authoring::change_kind_name(kind)));
    }
    // A whole text (a document, or a text on one side only) is named by its
    // path alone, on each side that has it.
    const bool whole =
        c.section == authoring::Section::kDocuments || c.section == authoring::Section::kTexts;
    const auto place = [&](const authoring::ScenarioSide& side,
                           const std::optional<SourceOrigin>& at, int last_line) {
      const size_t k = static_cast<size_t>(c.text);
      if (whole) return side.texts[k] ? side.paths[k] : std::string();
      return at ? place_text(side.paths[k], at->line, last_line) : std::string();
    };
    const std::string old_place = place(old, c.old_at, c.old_last_line);
    const std::string new_place = place(now, c.new_at, c.new_last_line);
    int64_t row = -1;
    if (c.new_at) {
      const auto found = row_at.find({letter(c.text), c.new_at->line});
      if (found != row_at.end()) row = static_cast<int64_t>(found->second);
    }
    const char* lane = change_lane(c.section);
    const auto metres = [](const std::optional<int64_t>& m) {
      return m ? Json(*m) : Json(nullptr);
    };
    changes.add({{"id", id++},
                 {"section", std::string(authoring::section_title(c.section))},
                 {"kinds", std::move(kinds)},
                 {"m", metres(c.new_m)},
                 {"oldM", metres(c.old_m)},
                 {"toM", metres(c.to_m)},
                 {"row", row},
                 {"new", new_place.empty() ? Json(nullptr) : Json(new_place)},
                 {"old", old_place.empty() ? Json(nullptr) : Json(old_place)},
                 {"text", authoring::change_words(c)},
                 {"was", was_text(c, old_place)},
                 {"lane", lane != nullptr ? Json(lane) : Json(nullptr)}});
  }
  Json colours = Json::object();
  for (const authoring::RouteColour& c : authoring::kChangeColours) {
    colours[std::string(c.key)] = std::string(c.rgb);
  }
  data["against"] = "{\"changes\":" + std::move(changes).done() +
                    ",\"colours\":" + compact(colours) + ",\"files\":" +
                    compact({{"L", path_of(old, TextKind::kLineDescription)},
                             {"T", path_of(old, TextKind::kTrainDescription)}}) +
                    ",\"label\":" + compact(req.against_label) +
                    ",\"oldProfiles\":" + compact(old_profiles_json(old, req)) + '}';
}

// The members as one object, the live page's counter last, as a member the
// page reads by name. Each member is let go once it is in: the data is
// held about once.
std::string joined(Members& data, std::optional<uint64_t> version) {
  const std::string version_member =
      version ? ",\"version\":" + std::to_string(*version) : std::string();
  size_t size = 2 + version_member.size();
  for (const auto& [key, value] : data) size += key.size() + value.size() + 4;
  std::string out;
  out.reserve(size);
  out += '{';
  for (auto& [key, value] : data) {
    if (out.size() > 1) out += ',';
    out += '"' + key + "\":";
    out += value;
    value = std::string();
  }
  out += version_member;
  out += '}';
  return out;
}

}  // namespace

std::string preview_data_json(const std::string& line_text, const std::string& train_text,
                              const PreviewRequest& req, CompileWorkspace* workspace,
                              std::optional<uint64_t> version) {
  CompileWorkspace own;
  CompileWorkspace& ws = workspace != nullptr ? *workspace : own;
  // check_texts compiles the texts once more: it keeps its compile to
  // itself, and its diagnostics (the compile's code among the errors, and
  // the lint) are what the panel must agree with. It runs first, so that
  // what it holds while it works is let go before the page's compile.
  CheckRequest check;
  check.line_text_path = req.line_text_path;
  check.train_text_path = req.train_text_path;
  check.scenario_name = req.scenario_name;
  check.train_code = req.train_code;
  check.rates = req.rates;
  std::vector<Diagnostic> problems =
      check_texts(line_text, train_text, with_documents(check, req), &ws);
  Compiled c;
  compile(c, ws, line_text, train_text, req);
  const BuildState& st = ws.state;

  Members data;
  add_header(data, req);
  Places places(line_text, train_text);
  const std::map<int64_t, size_t> row_of_cell = add_rows(data, c.rows, places);
  // The rows by their place, for the changes since an older version.
  std::map<std::pair<char, int>, size_t> row_at;
  if (req.against) {
    for (size_t i = 0; i < c.rows.size(); ++i) {
      row_at.emplace(std::pair(file_letter(c.rows[i].at.file), c.rows[i].at.line), i);
    }
  }
  c.rows = std::vector<LoggedRow>();  // written: its room for what follows
  const RouteModel model = route_model(st.grid.cells(), st.stations);
  add_objects(data, st, model, row_of_cell);
  add_stations(data, model, st.stations);
  add_profiles(data, model);
  add_plan(data, c, st.line_plan, model);
  add_diagnostics(data, problems, places);
  add_run(data, train_text, req.rates);
  add_document_files(data, problems, req);
  data["filesWritten"] = compact(c.result.files_written.size());
  problems = std::vector<Diagnostic>();
  if (req.against) add_against(data, req, line_text, train_text, row_at);
  return joined(data, version);
}

std::string unreadable_data_json(const std::string& last_good, const std::string& why,
                                 const PreviewRequest& req, std::optional<uint64_t> version) {
  Json data = Json::parse(last_good.empty() ? preview_data_json("", "", req) : last_good);
  data.erase("version");  // the last good version's, not this one's
  data["diagnostics"] = Json::array();
  data["readError"] = why;
  std::string out = compact(data);
  if (version) out.insert(out.size() - 1, ",\"version\":" + std::to_string(*version));
  return out;
}

}  // namespace scenario::tools
