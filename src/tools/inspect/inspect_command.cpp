/*
 * Prints compiled scenario files as text, JSON or CSV for the inspect subcommand. inspect_file
 * picks one of three formats from the file name, refuses folders, reads the bytes under a size
 * cap, parses them and passes the parsed data to print_cell_grid, print_train_file or
 * print_line_plan, each of which switches on the output style. The helpers near the top turn named
 * values into JSON members, quoted text or CSV fields, and the cell grid and train file printers
 * share them. add_inspect_command registers the options and returns a runner that calls
 * inspect_file after CLI11 has filled them in.
 */
#include "tools/inspect/inspect_command.h"

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <variant>

#include "authoring/route/cell_values.h"
#include "authoring/route/value_names.h"
#include "authoring/text/text_encoding.h"
#include "model/cell_geometry.h"
#include "output/file_naming.h"
#include "platform/host_path.h"
#include "tools/exit_status.h"
#include "tools/tool_files.h"

namespace scenario::tools {
namespace {

using authoring::adhesion;
using authoring::cell_in_use;
using authoring::cell_names;
using authoring::CellView;
using authoring::cp1252_to_utf8;
using authoring::gradient;
using authoring::InspectName;
using authoring::kind_name;
using authoring::NamedValue;
using authoring::plan_names;
using authoring::PlanSummary;
using authoring::Run;
using authoring::runs_of;
using authoring::slot_in_use;
using authoring::slot_names;
using authoring::SlotView;
using authoring::speed_kmh;
using authoring::Value;
using Json = nlohmann::ordered_json;

// Integers stay JSON numbers; anything else is read as a string, and std::get throws
// std::bad_variant_access if the value holds neither.
Json to_json(const Value& v) {
  if (const auto* n = std::get_if<int64_t>(&v)) return *n;
  return std::get<std::string>(v);
}

// Strings are wrapped in double quotes without escaping, so an integer 5 prints as 5 and a text A
// prints as "A".
std::string to_text(const Value& v) {
  if (const auto* n = std::get_if<int64_t>(&v)) return fmt::format("{}", *n);
  return fmt::format("\"{}\"", std::get<std::string>(v));
}

// "name value, name value"; texts quoted.
std::string joined(const std::vector<NamedValue>& values) {
  // Example: {speed 80} and {name "A"} give `speed 80, name "A"`; an empty vector gives an empty
  // string.
  std::string s;
  for (const NamedValue& n : values) {
    if (!s.empty()) s += ", ";
    s += fmt::format("{} {}", n.name, to_text(n.value));
  }
  return s;
}

// A CSV field: quoted when it holds a separator, a quote or a line end.
std::string csv_field(const std::string& s) {
  // Fields with none of these characters pass through unchanged. Otherwise inner quotes are
  // doubled, so a"b becomes "a""b".
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string q = "\"";
  for (const char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

std::string to_csv(const Value& v) {
  if (const auto* n = std::get_if<int64_t>(&v)) return fmt::format("{}", *n);
  return csv_field(std::get<std::string>(v));
}

// One CSV row: `values` spread over the columns of `names`, the unnamed
// fields joined into the last column.
std::string csv_columns(std::span<const InspectName> names, const std::vector<NamedValue>& values,
                        const std::vector<NamedValue>& unnamed) {
  // Each column starts with a comma, so the row is meant to follow leading fields that were
  // already written; a column with no matching value becomes an empty field, which keeps later
  // columns aligned.
  std::string row;
  for (const InspectName& column : names) {
    row += ',';
    // The column called "unnamed" collects every unnamed value as space-separated name=value
    // pairs, e.g. `x=1 y="q"`, and the whole string goes through csv_field.
    if (column.name == "unnamed") {
      std::string u;
      for (const NamedValue& n : unnamed)
        u += fmt::format("{}{}={}", u.empty() ? "" : " ", n.name, to_text(n.value));
      row += csv_field(u);
      continue;
    }
    // Only the first value with a matching name is used; later duplicates are ignored.
    const auto it = std::find_if(values.begin(), values.end(),
                                 [&](const NamedValue& n) { return n.name == column.name; });
    if (it != values.end()) row += to_csv(it->value);
  }
  return row;
}

std::string csv_header(std::string_view leading, std::span<const InspectName> names) {
  // Column names follow the leading header text in the same order csv_columns walks them, which
  // keeps the header and rows aligned.
  std::string h(leading);
  for (const InspectName& n : names) h += fmt::format(",{}", n.name);
  return h;
}

// --- Cells ---------------------------------------------------------------------------

struct Profile {
  // Key used for the JSON member that holds this profile's runs.
  const char* key;
  // Heading printed above this profile's runs in the text output.
  const char* title;
  // Per-cell quantity; runs_of groups neighbouring cells that share it into runs.
  std::function<int(const TrackCell&)> value;
  // When set, runs whose value is 0 are left out of both JSON and text. Of the four profiles, only
  // montagna type sets it.
  bool skip_zero;
};

std::vector<Profile> profiles() {
  return {
      {"line_speed_kmh", "line speed (km/h)", speed_kmh, false},
      {"gradient_per_mille", "gradient (per mille)", gradient, false},
      {"adhesion", "adhesion", adhesion, false},
      {"montagna_type", "montagna type", [](const TrackCell& c) { return int{c.montagna_type}; },
       true},
  };
}

Json named_json(const std::vector<NamedValue>& values, const std::vector<NamedValue>& unnamed) {
  Json j = Json::object();
  // Named values become flat members; if a name repeats, the later value overwrites the earlier
  // one.
  for (const NamedValue& n : values) j[std::string(n.name)] = to_json(n.value);
  // The "unnamed" member appears only when there are unnamed values, so most cells carry no empty
  // object.
  if (!unnamed.empty()) {
    Json u = Json::object();
    for (const NamedValue& n : unnamed) u[std::string(n.name)] = to_json(n.value);
    j["unnamed"] = u;
  }
  return j;
}

void print_cell_grid_csv(const std::vector<TrackCell>& cells, std::ostream& out) {
  out << csv_header("index,metres,kind,kind_name", cell_names()) << '\n';
  // Unlike the JSON and text printers, this writes a row for every cell, including cells that are
  // not in use.
  for (size_t i = 0; i < cells.size(); ++i) {
    const TrackCell& c = cells[i];
    CellView view = authoring::view_cell(cells, i);
    // These derived values are added to the view so that csv_columns can place them; they show up
    // only where cell_names() has a column with the same name.
    if (c.montagna_type != 0) view.values.push_back({"montagna_type", int64_t{c.montagna_type}});
    view.values.push_back({"line_speed_kmh", int64_t{speed_kmh(c)}});
    view.values.push_back({"gradient_per_mille", int64_t{gradient(c)}});
    view.values.push_back({"adhesion", int64_t{adhesion(c)}});
    out << i << ',' << cell_start_m(static_cast<int64_t>(i)) << ',' << int{c.kind} << ','
        << csv_field(kind_name(c.kind)) << csv_columns(cell_names(), view.values, view.unnamed)
        << '\n';
  }
}

void print_cell_grid_json(std::string_view name, const std::vector<TrackCell>& cells,
                          std::ostream& out) {
  Json j{{"file", cp1252_to_utf8(name)},
         {"format", "cell grid"},
         {"cells", cells.size()},
         {"last_index", cells.size() - 1},
         {"cells_in_use", Json::array()}};
  // Only cells that cell_in_use accepts are listed individually, while the profile runs below
  // still cover every cell.
  for (size_t i = 0; i < cells.size(); ++i) {
    if (!cell_in_use(cells[i])) continue;
    const CellView view = authoring::view_cell(cells, i);
    Json cell{{"index", i},
              {"metres", cell_start_m(static_cast<int64_t>(i))},
              {"kind", cells[i].kind},
              {"kind_name", kind_name(cells[i].kind)}};
    cell.update(named_json(view.values, view.unnamed));
    // Set after update, so this montagna_type member replaces any member of the same name that
    // came from named_json.
    if (cells[i].montagna_type != 0) cell["montagna_type"] = cells[i].montagna_type;
    j["cells_in_use"].push_back(cell);
  }
  for (const Profile& p : profiles()) {
    Json runs = Json::array();
    // from_m and to_m are the start metres of the first and last cell in the run, not the end of
    // the last cell.
    for (const Run& r : runs_of(cells, p.value)) {
      if (p.skip_zero && r.value == 0) continue;
      runs.push_back({{"first_cell", r.first},
                      {"last_cell", r.last},
                      {"from_m", cell_start_m(r.first)},
                      {"to_m", cell_start_m(r.last)},
                      {"value", r.value}});
    }
    j[p.key] = runs;
  }
  out << j.dump(2) << '\n';
}

void print_cell_grid_text(std::string_view name, const std::vector<TrackCell>& cells,
                          std::ostream& out) {
  const size_t last = cells.size() - 1;
  // Counts over all cells; the loop below then prints only those cells.
  const size_t in_use = static_cast<size_t>(std::count_if(cells.begin(), cells.end(), cell_in_use));
  out << fmt::format("{}: cell grid of {} cells (0 .. {}), metres 0 .. {}\n\n", name, cells.size(),
                     last, cell_start_m(static_cast<int64_t>(last)));
  out << fmt::format("cells in use: {}\n", in_use);
  out << fmt::format("{:>7} {:>8}  {:<32} {}\n", "index", "metres", "kind", "values");
  for (size_t i = 0; i < cells.size(); ++i) {
    const TrackCell& c = cells[i];
    if (!cell_in_use(c)) continue;
    const CellView view = authoring::view_cell(cells, i);
    std::string values = joined(view.values);
    // The montagna type is added only when it is non-zero and joins the other values with a comma;
    // unnamed values follow after a semicolon.
    if (c.montagna_type != 0) {
      values += fmt::format("{}montagna_type {}", values.empty() ? "" : ", ", c.montagna_type);
    }
    if (!view.unnamed.empty()) {
      values += fmt::format("{}unnamed: {}", values.empty() ? "" : "; ", joined(view.unnamed));
    }
    out << fmt::format("{:>7} {:>8}  {:<32} {}\n", i, cell_start_m(static_cast<int64_t>(i)),
                       kind_name(c.kind), values);
  }
  // The runs for each profile cover the whole grid, not only the cells in use.
  for (const Profile& p : profiles()) {
    out << "\n" << p.title << ":\n";
    for (const Run& r : runs_of(cells, p.value)) {
      if (p.skip_zero && r.value == 0) continue;
      out << fmt::format("  cells {:>6} .. {:>6}  metres {:>8} .. {:>8}  {:>5}\n", r.first, r.last,
                         cell_start_m(r.first), cell_start_m(r.last), r.value);
    }
  }
}

void print_train_file_csv(const StationTable& table, std::ostream& out) {
  out << csv_header("slot,role", slot_names()) << '\n';
  // Slots that slot_in_use rejects produce no row, so slot numbers in the output can have gaps.
  for (int s = 0; s < kStationSlots; ++s) {
    if (!slot_in_use(table[static_cast<size_t>(s)])) continue;
    const SlotView view = authoring::view_slot(s, table);
    out << s << ',' << csv_field(view.role) << csv_columns(slot_names(), view.values, view.unnamed)
        << '\n';
  }
}

void print_train_file_json(std::string_view name, const StationTable& table, std::ostream& out) {
  Json j{{"file", cp1252_to_utf8(name)}, {"format", "train file"}, {"slots", Json::array()}};
  for (int s = 0; s < kStationSlots; ++s) {
    if (!slot_in_use(table[static_cast<size_t>(s)])) continue;
    const SlotView view = authoring::view_slot(s, table);
    Json slot{{"slot", s}, {"role", view.role}};
    slot.update(named_json(view.values, view.unnamed));
    j["slots"].push_back(slot);
  }
  out << j.dump(2) << '\n';
}

void print_train_file_text(std::string_view name, const StationTable& table, std::ostream& out) {
  // The header reports the fixed slot count kStationSlots next to how many of those slots are in
  // use.
  const size_t in_use = static_cast<size_t>(std::count_if(table.begin(), table.end(), slot_in_use));
  out << fmt::format("{}: train file of {} slots, {} in use\n", name, kStationSlots, in_use);
  for (int s = 0; s < kStationSlots; ++s) {
    if (!slot_in_use(table[static_cast<size_t>(s)])) continue;
    const SlotView view = authoring::view_slot(s, table);
    out << fmt::format("\nslot {} ({})\n", s, view.role);
    // Each line is printed only when it has something to show, so a slot with no values prints
    // just its heading.
    if (!view.values.empty()) out << "  " << joined(view.values) << "\n";
    if (!view.unnamed.empty()) out << "  unnamed: " << joined(view.unnamed) << "\n";
  }
}

// --- Line plan -------------------------------------------------------------------------

void print_line_plan_csv(const PlanFile& plan, std::ostream& out) {
  out << "metre,x,y\n";
  // A row counts as empty by its x value alone; y at the same metre is printed without a check of
  // its own.
  for (size_t m = 0; m < plan.x.size(); ++m) {
    if (plan.x[m].tag == PlanValue::Tag::kEmpty) continue;
    // {:.17g} prints enough significant digits for each double to read back exactly.
    out << fmt::format("{},{:.17g},{:.17g}\n", m, plan.x[m].as_real(), plan.y[m].as_real());
  }
}

void print_line_plan_json(std::string_view name, const PlanSummary& s, std::ostream& out) {
  Json j{{"file", cp1252_to_utf8(name)},
         {"format", "line plan"},
         {"rows", s.rows},
         {"points", s.points},
         {"integer_points", s.integers},
         {"real_points", s.points - s.integers},
         {"empty_rows", s.rows - s.points}};
  // first, the last point and the extent exist only when at least one point exists; with no points
  // they are left out rather than given as null.
  if (s.first) {
    j["first_point_m"] = *s.first;
    j["last_point_m"] = *s.last;
    j["extent"] = {{"min_x", s.min_x}, {"max_x", s.max_x}, {"min_y", s.min_y}, {"max_y", s.max_y}};
  }
  // Heading and last step are always present, as null when the summary has none.
  j["final_heading_deg"] = s.heading_deg ? Json(*s.heading_deg) : Json(nullptr);
  j["last_step_m"] = s.last_step_m ? Json(*s.last_step_m) : Json(nullptr);
  out << j.dump(2) << '\n';
}

void print_line_plan_text(std::string_view name, const PlanSummary& s, std::ostream& out) {
  out << fmt::format("{}: line plan of {} rows per half (metres 0 .. {})\n", name, s.rows,
                     s.rows - 1);
  out << "points: " << s.points;
  // Example: 3 points at metres 10 .. 12 print "points: 3 (metres 10 .. 12), ...".
  if (s.first) out << fmt::format(" (metres {} .. {})", *s.first, *s.last);
  out << fmt::format(", {} integer and {} real, {} empty rows\n", s.integers, s.points - s.integers,
                     s.rows - s.points);
  if (s.first) {
    out << fmt::format("extent: x {:.3f} .. {:.3f} m, y {:.3f} .. {:.3f} m\n", s.min_x, s.max_x,
                       s.min_y, s.max_y);
  }
  if (s.heading_deg) {
    // The last step is dereferenced together with the heading, so this line relies on the summary
    // setting both at once.
    out << fmt::format("final heading: {:.3f} degrees clockwise from +y, last step {:.6f} m\n",
                       *s.heading_deg, *s.last_step_m);
  }
}

}  // namespace

void print_cell_grid(std::string_view name, const std::vector<TrackCell>& cells, OutputStyle style,
                     std::ostream& out) {
  switch (style) {
    case OutputStyle::kCsv:
      return print_cell_grid_csv(cells, out);
    case OutputStyle::kJson:
      return print_cell_grid_json(name, cells, out);
    case OutputStyle::kText:
      return print_cell_grid_text(name, cells, out);
  }
}

void print_train_file(std::string_view name, const StationTable& table, OutputStyle style,
                      std::ostream& out) {
  switch (style) {
    case OutputStyle::kCsv:
      return print_train_file_csv(table, out);
    case OutputStyle::kJson:
      return print_train_file_json(name, table, out);
    case OutputStyle::kText:
      return print_train_file_text(name, table, out);
  }
}

void print_line_plan(std::string_view name, const PlanFile& plan, OutputStyle style,
                     std::ostream& out) {
  // CSV prints the raw rows straight from the plan, while the other two styles share one summary
  // computed once.
  if (style == OutputStyle::kCsv) return print_line_plan_csv(plan, out);
  const PlanSummary summary = authoring::summarize(plan);
  if (style == OutputStyle::kJson) return print_line_plan_json(name, summary, out);
  print_line_plan_text(name, summary, out);
}

int inspect_file(const std::string& path, OutputStyle style, std::ostream& out, std::ostream& err) {
  // The format comes from the name alone, before anything is read, so a misnamed file is parsed
  // with the wrong format's parser.
  const CompiledFormat fmt = format_from_name(path);
  if (fmt == CompiledFormat::kUnknown) {
    err << "scenario_tool: cannot tell the format of '" << path
        << "' from its name: *_linea.dat is a line plan, *.sim a train file, other *.dat a cell "
           "grid\n";
    return kExitUsage;
  }
  // A folder named like a compiled file (a scenario's output folder called
  // "x.dat") is no text to give instead: say what inspect takes.
  if (host_entry(path) == HostEntry::kDirectory) {
    err << "scenario_tool: '" << path
        << "' is a folder; inspect takes one compiled file: *_linea.dat (line plan), *.sim "
           "(train file) or another *.dat (cell grid)\n";
    return kExitNoInput;
  }
  std::string bytes;
  // read_input caps the size at kMaxCompiledBytes and reports its own errors; any non-zero status
  // is passed back unchanged.
  if (const int status = read_input("compiled file", path, kMaxCompiledBytes, &bytes, err);
      status != 0) {
    return status;
  }
  // Strips either slash style. When there is none, find_last_of gives npos and npos + 1 wraps to
  // 0, so "a.sim" stays "a.sim".
  const std::string name = path.substr(path.find_last_of("/\\") + 1);
  std::string why;
  switch (fmt) {
    case CompiledFormat::kCellGrid: {
      std::vector<TrackCell> cells;
      // A parse failure breaks out to the shared error below, which prints the parser's reason and
      // returns kExitBadData.
      if (!parse_cell_grid(bytes, &cells, &why)) break;
      print_cell_grid(name, cells, style, out);
      return 0;
    }
    case CompiledFormat::kTrainFile: {
      StationTable table{};
      if (!parse_train_file(bytes, &table, &why)) break;
      print_train_file(name, table, style, out);
      return 0;
    }
    case CompiledFormat::kLinePlan: {
      PlanFile plan;
      if (!parse_line_plan(bytes, &plan, &why)) break;
      print_line_plan(name, plan, style, out);
      return 0;
    }
    // kUnknown already returned above; this case only keeps the switch covering every enumerator.
    case CompiledFormat::kUnknown:
      break;
  }
  err << "scenario_tool: " << path << ": " << why << "\n";
  return kExitBadData;
}

Runner add_inspect_command(CLI::App& app, const ToolContext& context) {
  struct Options {
    std::string path;
    bool json = false;
    bool csv = false;
  };
  // The options live in shared storage because CLI11 writes into them during parsing and the
  // runner, which outlives this function, reads them later.
  const auto o = std::make_shared<Options>();
  CLI::App* cmd = app.add_subcommand(
      "inspect", "Print a compiled file: *_linea.dat line plan, *.sim train file, *.dat cell grid");
  cmd->add_option("FILE", o->path, "Compiled file")->required();
  CLI::Option* json = cmd->add_flag("--json", o->json, "Print JSON");
  CLI::Option* csv = cmd->add_flag("--csv", o->csv, "Print CSV");
  // Passing both flags makes CLI11 reject the command line, so at most one style flag is set when
  // the runner reads them.
  json->excludes(csv);
  return [o, context] {
    // With neither flag set, the output style falls back to plain text.
    const OutputStyle style = o->json  ? OutputStyle::kJson
                              : o->csv ? OutputStyle::kCsv
                                       : OutputStyle::kText;
    return inspect_file(o->path, style, context.out, context.err);
  };
}

}  // namespace scenario::tools
