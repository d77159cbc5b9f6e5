/*
 * Compares two scenario sides as the builder compiles them and writes the resulting CompiledDiff
 * as aligned text or as one JSON document. run_compiled drives the whole path: it requires both
 * descriptions on each side, calls compare_compiled with the options compiled_options picks,
 * writes exactly one form, and turns the outcome into an exit status. The text form prints a
 * header, each side's build outcome, each run of cells with its rows and column-aligned changes,
 * the station table, profile stretches, the plan and a closing summary. The JSON form carries the
 * same data with raw numbers, null standing for an absent value.
 */
#include "tools/diff/compiled_output.h"

#include <fmt/format.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "authoring/diff/change_words.h"
#include "authoring/text/text_encoding.h"
#include "model/cell_geometry.h"
#include "model/error_code.h"
#include "platform/file_system.h"
#include "tools/exit_status.h"

namespace scenario::tools {

using authoring::CellChange;
using authoring::CellRun;
using authoring::ChangeKind;
using authoring::CompiledDiff;
using authoring::CompiledOutcome;
using authoring::CompiledRow;
using authoring::CompiledStretch;
using authoring::km_text;
using authoring::NamedValue;
using authoring::ScenarioSide;
using authoring::Section;
using authoring::SlotChange;
using authoring::Value;
using authoring::ValueChange;
using Json = nlohmann::ordered_json;

namespace {

// Indices into a side's paths and texts, so both helpers and run_compiled address the two
// descriptions the same way.
constexpr size_t kLine = static_cast<size_t>(TextKind::kLineDescription);
constexpr size_t kTrain = static_cast<size_t>(TextKind::kTrainDescription);

// Any origin but the line description, kNone included, yields the train description's path, so
// callers that may hold kNone check it first.
const std::string& path_of(const ScenarioSide& side, SourceOrigin::File file) {
  return side.paths[file == SourceOrigin::File::kLineDescription ? kLine : kTrain];
}

// An integer prints bare; any other value is taken as a string and wrapped in quotes without
// escaping, e.g. abc becomes "abc".
std::string value_text(const Value& v) {
  if (const auto* n = std::get_if<int64_t>(&v)) return std::to_string(*n);
  return "\"" + std::get<std::string>(v) + "\"";
}

// Same split as value_text, but as a JSON number or JSON string.
Json value_json(const Value& v) {
  if (const auto* n = std::get_if<int64_t>(&v)) return *n;
  return std::get<std::string>(v);
}

// Columns a UTF-8 text takes: one per code point ("→", "×", "–" are one).
size_t columns(std::string_view text) {
  // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so the three bytes of "→"
  // count once and padding stays aligned.
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

bool has(uint16_t kinds, ChangeKind k) { return (kinds & authoring::change_bit(k)) != 0; }

// Names come out in ChangeKind order, whatever order the bits were set in.
Json kinds_json(uint16_t kinds) {
  Json out = Json::array();
  for (size_t k = 0; k < authoring::kChangeKindCount; ++k) {
    const auto kind = static_cast<ChangeKind>(k);
    if (has(kinds, kind)) out.push_back(std::string(authoring::change_kind_name(kind)));
  }
  return out;
}

// "cell 1317 (km 65.850)", "cells 1313–1316" when they follow each other,
// else "cells 1323, 1330, 1336".
std::string cells_text(const std::vector<int64_t>& cells) {
  // An empty list prints an em dash; one cell adds the km where that cell starts.
  if (cells.empty()) return "—";
  if (cells.size() == 1) {
    return fmt::format("cell {} (km {})", cells[0], km_text(cell_start_m(cells[0])));
  }
  bool consecutive = true;
  // Every neighbour must be exactly one more, so {1313, 1314, 1315} gives "cells 1313–1315", while
  // {1323, 1330} or a descending or repeated list falls through to the comma list.
  for (size_t k = 1; k < cells.size(); ++k) consecutive &= cells[k] == cells[k - 1] + 1;
  if (consecutive) return fmt::format("cells {}–{}", cells.front(), cells.back());
  std::string out = "cells ";
  for (size_t k = 0; k < cells.size(); ++k) out += (k == 0 ? "" : ", ") + std::to_string(cells[k]);
  return out;
}

// "speed_kmh 60, second_speed 0"; a value that differs between the first
// and the last cell of a group as "step 4 … 1".
std::string values_text(const CellChange& c) {
  std::string out;
  for (const NamedValue& v : c.values) {
    std::string shown = value_text(v.value);
    // A value is paired with its last-cell counterpart by name; only a differing one adds the
    // range, e.g. step 4 first and 1 last gives "step 4 … 1", and a name missing from last_values
    // shows one value.
    for (const NamedValue& last : c.last_values) {
      if (last.name == v.name && last.value != v.value) shown += " … " + value_text(last.value);
    }
    out += (out.empty() ? "" : ", ") + std::string(v.name) + " " + shown;
  }
  return out;
}

std::string value_changes_text(const std::vector<ValueChange>& values) {
  std::string out;
  for (const ValueChange& v : values) {
    // A side without the value prints "—", e.g. "speed_kmh — → 60" for a value that appears.
    out += (out.empty() ? "" : ", ") + std::string(v.name) + " " +
           (v.old_value ? value_text(*v.old_value) : "—") + " → " +
           (v.new_value ? value_text(*v.new_value) : "—");
  }
  return out;
}

std::string what_text(const CellChange& c) {
  // Counts the larger side, so 3 old cells and 4 new cells show "×4"; a single cell keeps the bare
  // name.
  const size_t count = std::max(c.old_cells.size(), c.new_cells.size());
  return count > 1 ? fmt::format("{} ×{}", c.what, count) : c.what;
}

// "rallentamento at sd/train.txt:55, km 67.000 → 67.500 (old:
// ex/train.txt:55)": the rows behind a run, by the key word the author wrote.
std::string rows_text(const CellRun& run, const ScenarioSide& old_side,
                      const ScenarioSide& new_side) {
  std::string out;
  for (const authoring::RunRow& r : run.rows) {
    // Each row must carry at least one side: the location comes from the new row when present,
    // otherwise the old row is dereferenced.
    std::string one{row_kind(r.kind).key};
    const CompiledRow& here = r.new_row ? *r.new_row : *r.old_row;
    const ScenarioSide& side = r.new_row ? new_side : old_side;
    one += fmt::format(" at {}:{}", path_of(side, here.file), here.line);
    const std::optional<int64_t> old_m = r.old_row ? r.old_row->at_m : std::nullopt;
    const std::optional<int64_t> new_m = r.new_row ? r.new_row->at_m : std::nullopt;
    // Both kms and different shows the move; one km, or two equal ones, shows a single km
    // preferring the new side; no km shows nothing.
    if (old_m && new_m && *old_m != *new_m) {
      one += fmt::format(", km {} → {}", km_text(*old_m), km_text(*new_m));
    } else if (new_m || old_m) {
      one += ", km " + km_text(new_m ? *new_m : *old_m);
    }
    if (!r.new_row) {
      one += ", removed";
    } else if (!r.old_row) {
      one += ", added";
    } else {
      one += fmt::format(" (old: {}:{})", path_of(old_side, r.old_row->file), r.old_row->line);
    }
    out += (out.empty() ? "" : "; ") + one;
  }
  // A run whose cells come wholly from the build has no rows behind it.
  return out.empty() ? "no row: the build adds these" : out;
}

std::string outcome_text(std::string_view label, const CompiledOutcome& o,
                         const ScenarioSide& side) {
  // A fatal code wins and ends the text at once; nothing about a recorded code or a missing grid
  // follows it.
  if (o.fatal != 0) return fmt::format("{} writes no file (code {})", label, o.fatal);
  std::string out;
  if (o.code != 0) {
    out = fmt::format("{}: the builder records code {}", label, o.code);
    // The row location is added only when the record names a file and a positive line.
    if (o.record.at.file != SourceOrigin::File::kNone && o.record.at.line > 0) {
      out += fmt::format(" at {}:{}", path_of(side, o.record.at.file), o.record.at.line);
    }
    if (o.record.position_m) out += fmt::format(" ({} m)", *o.record.position_m);
    out += "; compared is what it then writes";
  }
  // Joined to the code sentence with "; it" when there is one, else it starts with the label; with
  // neither condition the result is empty and the caller prints no line.
  if (o.no_grid) {
    out += (out.empty() ? std::string(label) : "; it") +
           " writes no file: its line description gives no cell grid";
  }
  return out;
}

// The leading space lets the unit follow a number directly; the JSON writer strips it.
std::string_view unit_of(Section s) {
  switch (s) {
    case Section::kLineSpeed:
      return " km/h";
    case Section::kGradient:
      return " per mille";
    default:
      return "";
  }
}

std::string stretch_text(const CompiledStretch& p) {
  const authoring::Stretch& s = p.stretch;
  auto value = [&](int32_t v) {
    // For this section 0 reads "none" and any other value "type N"; other sections print the
    // number.
    if (p.section == Section::kMontagna) {
      return v == 0 ? std::string("none") : fmt::format("type {}", v);
    }
    return std::to_string(v);
  };
  return fmt::format("{}: km {}–{}: {} → {}{}", authoring::section_title(p.section),
                     km_text(s.from_m), km_text(s.to_m), value(s.old_value), value(s.new_value),
                     unit_of(p.section));
}

std::string slot_text(const SlotChange& s) {
  // Slot 0 means the side lacks the entry; e.g. old 3 and new 5 give "slot 3 → 5", old 0 and new 5
  // give "slot 5".
  const int slot = s.new_slot != 0 ? s.new_slot : s.old_slot;
  std::string out = s.old_slot != 0 && s.new_slot != 0 && s.old_slot != s.new_slot
                        ? fmt::format("slot {} → {}", s.old_slot, s.new_slot)
                        : fmt::format("slot {}", slot);
  out += " " + s.role;
  // Station names are stored in CP1252 and converted for output; the new name is used unless the
  // new side lacks the slot.
  const std::string name = authoring::cp1252_to_utf8(s.new_slot != 0 ? s.new_name : s.old_name);
  if (s.role == "station") out += " " + name;
  if (has(s.kinds, ChangeKind::kAdded)) out += " added";
  if (has(s.kinds, ChangeKind::kRemoved)) out += " removed";
  // A rename replaces everything built so far, role and added or removed words included.
  if (has(s.kinds, ChangeKind::kRenamed)) {
    out = fmt::format("slot {} station {} renamed {}", slot, authoring::cp1252_to_utf8(s.old_name),
                      name);
  }
  if (!s.values.empty()) {
    out += ": ";
    // An added or removed slot has values on one side only, so each shows just that side's value
    // instead of an arrow.
    if (has(s.kinds, ChangeKind::kAdded) || has(s.kinds, ChangeKind::kRemoved)) {
      std::string values;
      for (const ValueChange& v : s.values) {
        const Value& shown = v.new_value ? *v.new_value : *v.old_value;
        values += (values.empty() ? "" : ", ") + std::string(v.name) + " " + value_text(shown);
      }
      out += values;
    } else {
      out += value_changes_text(s.values);
    }
  }
  return out;
}

std::string plan_text(const authoring::PlanComparison& p) {
  std::string out = "plan: ";
  // The heading shows only when both sides have one and they differ, at three decimals; the spread
  // shows at one decimal only when above zero.
  out += p.first_m ? fmt::format("differs from metre {} on", *p.first_m) : "differs";
  if (p.max_apart_m > 0) {
    out += fmt::format(", by up to {:.1f} m (metre {})", p.max_apart_m, p.max_at_m);
  }
  if (p.one_side_rows > 0)
    out += fmt::format(", {} metres with a point on one side only", p.one_side_rows);
  if (p.old_heading_deg && p.new_heading_deg && *p.old_heading_deg != *p.new_heading_deg) {
    out += fmt::format("; final heading {:.3f}° → {:.3f}°", *p.old_heading_deg, *p.new_heading_deg);
  }
  return out;
}

std::string plural(size_t n, std::string_view one, std::string_view many) {
  return fmt::format("{} {}", n, n == 1 ? one : many);
}

// "1 run of cells; station table, profiles and plan the same",
// "3 runs of cells, 4 slots; the plan differs; profiles the same".
std::string closing_text(const CompiledDiff& d) {
  std::vector<std::string> differ;
  std::vector<std::string> same;
  if (!d.runs.empty()) {
    differ.push_back(plural(d.runs.size(), "run of cells", "runs of cells"));
  } else {
    same.push_back("cells");
  }
  if (!d.slots.empty()) {
    differ.push_back(plural(d.slots.size(), "slot", "slots"));
  } else {
    same.push_back("station table");
  }
  if (!d.profiles.empty()) {
    differ.push_back(plural(d.profiles.size(), "profile stretch", "profile stretches"));
  } else {
    same.push_back("profiles");
  }
  if (d.plan.same) same.push_back("plan");
  // Nothing differs and the plan matches: the whole summary is "no change".
  if (differ.empty() && d.plan.same) return "no change";
  std::vector<std::string> parts;
  std::string counts;
  for (const std::string& s : differ) counts += (counts.empty() ? "" : ", ") + s;
  if (!counts.empty()) parts.push_back(counts);
  if (!d.plan.same) parts.push_back("the plan differs");
  if (!same.empty()) {
    std::string list;
    for (size_t k = 0; k < same.size(); ++k) {
      // The first item has no separator, the last gets " and ", so four same items read "cells,
      // station table, profiles and plan the same".
      list += (k == 0 ? "" : k + 1 == same.size() ? " and " : ", ") + same[k];
    }
    parts.push_back(list + " the same");
  }
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : "; ") + p;
  return out;
}

Json outcome_json(const CompiledOutcome& o, const ScenarioSide& side) {
  // Null when the side built cleanly with a grid, so the JSON holds null rather than an object of
  // empty fields.
  if (o.code == 0 && o.fatal == 0 && !o.no_grid) return nullptr;
  Json j;
  j["code"] = o.code != 0 ? Json(o.code) : Json(nullptr);
  // Same rule as outcome_text: file and line only for a recorded code at a real row.
  const bool at_row =
      o.code != 0 && o.record.at.file != SourceOrigin::File::kNone && o.record.at.line > 0;
  j["file"] = at_row ? Json(path_of(side, o.record.at.file)) : Json(nullptr);
  j["line"] = at_row ? Json(o.record.at.line) : Json(nullptr);
  j["position_m"] = o.record.position_m ? Json(*o.record.position_m) : Json(nullptr);
  j["fatal"] = o.fatal != 0 ? Json(o.fatal) : Json(nullptr);
  j["writes_files"] = o.writes_files();
  return j;
}

Json values_json(const std::vector<NamedValue>& values) {
  Json out = Json::array();
  for (const NamedValue& v : values)
    out.push_back({{"name", v.name}, {"value", value_json(v.value)}});
  return out;
}

Json value_changes_json(const std::vector<ValueChange>& values) {
  Json out = Json::array();
  for (const ValueChange& v : values) {
    out.push_back({{"name", v.name},
                   {"old", v.old_value ? value_json(*v.old_value) : Json(nullptr)},
                   {"new", v.new_value ? value_json(*v.new_value) : Json(nullptr)}});
  }
  return out;
}

}  // namespace

// Each name comes from the request if given, else from the old side, else the new side; with all
// empty the option keeps its default.
authoring::CompiledOptions compiled_options(const CompiledRequest& req,
                                            const ScenarioSide& old_side,
                                            const ScenarioSide& new_side) {
  authoring::CompiledOptions o;
  o.within_cells = authoring::within_cells(req.within_m);
  auto pick = [&](const std::optional<std::string>& given, const std::string& a,
                  const std::string& b, std::string& into) {
    if (given)
      into = *given;
    else if (!a.empty())
      into = a;
    else if (!b.empty())
      into = b;
  };
  pick(req.scenario_name, old_side.scenario_name, new_side.scenario_name, o.scenario_name);
  pick(req.train_code, old_side.train_code, new_side.train_code, o.train_code);
  return o;
}

void write_compiled_text(const CompiledDiff& d, const CompiledRequest& req,
                         const ScenarioSide& old_side, const ScenarioSide& new_side,
                         std::ostream& out) {
  out << fmt::format(
      "{} → {}, compiled as the builder compiles them (scenario {}, train {} on both sides)\n",
      req.old_label, req.new_label, authoring::cp1252_to_utf8(d.scenario_name),
      authoring::cp1252_to_utf8(d.train_code));
  // Old side first, then new; a side whose outcome text is empty prints no line.
  for (const auto& [label, o, side] : {std::tuple{"OLD", &d.old_outcome, &old_side},
                                       std::tuple{"NEW", &d.new_outcome, &new_side}}) {
    const std::string line = outcome_text(label, *o, *side);
    if (!line.empty()) out << line << "\n";
  }
  for (const CellRun& run : d.runs) {
    // The km span ends where the cell after the last starts, so it covers the last cell whole.
    out << fmt::format("cells {}–{} (km {}–{}): {}\n", run.first_cell, run.last_cell,
                       km_text(cell_start_m(run.first_cell)),
                       km_text(cell_start_m(run.last_cell + 1)),
                       rows_text(run, old_side, new_side));
    // Columns as wide as the run's widest entry, so that the cells line up.
    size_t what_width = 0;
    size_t cells_width = 0;
    // The first pass builds every cell text and the widest widths; padding needs the widths of all
    // entries, hence a second pass.
    std::vector<std::string> cells(run.changes.size());
    for (size_t k = 0; k < run.changes.size(); ++k) {
      const CellChange& c = run.changes[k];
      if (has(c.kinds, ChangeKind::kAdded)) {
        cells[k] = "added in " + cells_text(c.new_cells);
      } else if (has(c.kinds, ChangeKind::kRemoved)) {
        cells[k] = "removed from " + cells_text(c.old_cells);
      } else if (c.old_cells == c.new_cells) {
        cells[k] = cells_text(c.new_cells);
      } else {
        // "cells 1313–1316 → 1323–1326": the word once for both sides.
        std::string to = cells_text(c.new_cells);
        // Drops the "cells " prefix of the new side only when both sides are plural; a single-cell
        // side begins "cell " and keeps its word.
        if (c.old_cells.size() > 1 && c.new_cells.size() > 1) to.erase(0, 6);
        cells[k] = cells_text(c.old_cells) + " → " + to;
      }
      // Widths are in code points, so dashes and arrows count one column like the padding spaces.
      what_width = std::max(what_width, columns(what_text(c)));
      cells_width = std::max(cells_width, columns(cells[k]));
    }
    for (size_t k = 0; k < run.changes.size(); ++k) {
      const CellChange& c = run.changes[k];
      // Explicit old→new changes take precedence; otherwise the cell's values show, with any
      // first…last spread.
      std::string values = c.changed.empty() ? values_text(c) : value_changes_text(c.changed);
      if (c.by_build)
        values += (values.empty() ? "" : "; ") + std::string("no row: the build adds it");
      const std::string what = what_text(c);
      // Pads to the widest name plus two, e.g. widest 10 and this one 7 give 5 spaces.
      std::string line = "  " + what + std::string(what_width - columns(what) + 2, ' ') + cells[k];
      if (!values.empty()) {
        // The values column is padded only when there are values, so no line ends in spaces.
        line += std::string(cells_width - columns(cells[k]) + 2, ' ') + values;
      }
      out << line << "\n";
    }
  }
  if (!d.slots.empty()) {
    out << "station table\n";
    for (const SlotChange& s : d.slots) out << "  " << slot_text(s) << "\n";
  }
  for (const CompiledStretch& p : d.profiles) out << stretch_text(p) << "\n";
  if (!d.plan.same) out << plan_text(d.plan) << "\n";
  out << closing_text(d) << "\n";
}

void write_compiled_json(const CompiledDiff& d, const CompiledRequest& req,
                         const ScenarioSide& old_side, const ScenarioSide& new_side,
                         std::ostream& out) {
  Json runs = Json::array();
  for (const CellRun& run : d.runs) {
    Json rows = Json::array();
    for (const authoring::RunRow& r : run.rows) {
      // Each row gives up to two entries, old before new; a side the row lacks is skipped.
      for (const auto& [side_name, row, side] :
           {std::tuple{"old", &r.old_row, &old_side}, std::tuple{"new", &r.new_row, &new_side}}) {
        if (!*row) continue;
        rows.push_back({{"side", side_name},
                        {"file", path_of(*side, (*row)->file)},
                        {"line", (*row)->line},
                        {"row", row_kind(r.kind).key},
                        {"m", (*row)->at_m ? Json(*(*row)->at_m) : Json(nullptr)}});
      }
    }
    Json changes = Json::array();
    for (const CellChange& c : run.changes) {
      changes.push_back({{"kind", c.what},
                         {"kinds", kinds_json(c.kinds)},
                         {"old_cells", c.old_cells},
                         {"new_cells", c.new_cells},
                         {"values", values_json(c.values)},
                         {"last_values", values_json(c.last_values)},
                         {"changed", value_changes_json(c.changed)},
                         {"by_build", c.by_build}});
    }
    runs.push_back({{"first_cell", run.first_cell},
                    {"last_cell", run.last_cell},
                    {"from_m", cell_start_m(run.first_cell)},
                    {"to_m", cell_start_m(run.last_cell + 1)},
                    {"rows", std::move(rows)},
                    {"changes", std::move(changes)}});
  }
  Json slots = Json::array();
  for (const SlotChange& s : d.slots) {
    slots.push_back({{"role", s.role},
                     {"kinds", kinds_json(s.kinds)},
                     {"old_slot", s.old_slot != 0 ? Json(s.old_slot) : Json(nullptr)},
                     {"new_slot", s.new_slot != 0 ? Json(s.new_slot) : Json(nullptr)},
                     {"old_name", authoring::cp1252_to_utf8(s.old_name)},
                     {"new_name", authoring::cp1252_to_utf8(s.new_name)},
                     {"values", value_changes_json(s.values)}});
  }
  Json profiles = Json::array();
  for (const CompiledStretch& p : d.profiles) {
    std::string_view unit = unit_of(p.section);
    // Unit without the leading space the text form uses, e.g. "km/h"; empty for sections with
    // none.
    if (!unit.empty()) unit.remove_prefix(1);
    profiles.push_back({{"section", authoring::section_title(p.section)},
                        {"from_m", p.stretch.from_m},
                        {"to_m", p.stretch.to_m},
                        {"old", p.stretch.old_value},
                        {"new", p.stretch.new_value},
                        {"unit", unit},
                        {"text", stretch_text(p)}});
  }
  const authoring::PlanComparison& p = d.plan;
  Json plan = {{"same", p.same},
               {"first_m", p.first_m ? Json(*p.first_m) : Json(nullptr)},
               {"max_apart_m", p.max_apart_m},
               {"at_m", p.max_apart_m > 0 ? Json(p.max_at_m) : Json(nullptr)},
               {"one_side_rows", p.one_side_rows},
               {"old_heading_deg", p.old_heading_deg ? Json(*p.old_heading_deg) : Json(nullptr)},
               {"new_heading_deg", p.new_heading_deg ? Json(*p.new_heading_deg) : Json(nullptr)}};
  Json doc = {{"old", req.old_label},
              {"new", req.new_label},
              {"within_m", req.within_m},
              {"changed", d.changed()},
              {"compiled",
               {{"names",
                 {{"scenario", authoring::cp1252_to_utf8(d.scenario_name)},
                  {"train", authoring::cp1252_to_utf8(d.train_code)}}},
                {"old_code", outcome_json(d.old_outcome, old_side)},
                {"new_code", outcome_json(d.new_outcome, new_side)},
                {"runs", std::move(runs)},
                {"slots", std::move(slots)},
                {"profiles", std::move(profiles)},
                {"plan", std::move(plan)}}}};
  // Invalid UTF-8 in a path or name is replaced during the dump instead of throwing.
  out << doc.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
}

int run_compiled(const ScenarioSide& old_side, const ScenarioSide& new_side,
                 const CompiledRequest& req, std::ostream& out, std::ostream& err) {
  // Both descriptions of both sides are checked before any compile; the first missing one is
  // reported and ends with a usage status.
  for (const auto& [label, side] : {std::pair{"OLD", &old_side}, std::pair{"NEW", &new_side}}) {
    for (const size_t k : {kLine, kTrain}) {
      if (side->texts[k]) continue;
      err << "scenario_tool: " << label << " has no "
          << (k == kLine ? "line description" : "train description")
          << ": --compiled compiles both descriptions of each side\n";
      return kExitUsage;
    }
  }
  CompiledDiff d;
  // Only a FileError from the compile stage is turned into a message and status; other exceptions
  // pass to the caller.
  try {
    d = authoring::compare_compiled(old_side, new_side, compiled_options(req, old_side, new_side));
  } catch (const FileError& e) {
    err << "scenario_tool: the compile stage failed: " << e.what() << "\n";
    return kExitSoftware;
  }
  if (req.json) {
    write_compiled_json(d, req, old_side, new_side, out);
  } else {
    write_compiled_text(d, req, old_side, new_side, out);
  }
  // The status tells whether the sides differ, in the text and the JSON form alike.
  return d.changed() ? kExitProblem : kExitClean;
}

}  // namespace scenario::tools
