#include "authoring/diff/compiled_diff.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <numeric>
#include <utility>

#include "authoring/check/compile_run.h"
#include "authoring/diff/object_matching.h"
#include "authoring/route/footprints.h"
#include "authoring/route/route_model.h"
#include "compiler/check_mode.h"
#include "compiler/item_scan.h"
#include "model/cell_writers.h"
#include "output/compile_stage.h"
#include "platform/memory_file_system.h"

namespace scenario::authoring {

int64_t within_cells(int64_t within_m) {
  return within_m <= 0 ? 0 : (within_m + kCellLengthM - 1) / kCellLengthM;
}

bool CompiledDiff::changed() const {
  return !runs.empty() || !slots.empty() || !profiles.empty() || !plan.same;
}

namespace {

// Changes whose cells lie this close merge into one run: a signal's
// approach reaches 8 cells before it.
constexpr int64_t kRunGapCells = 8;

// --- Hashing values, for "unchanged" -----------------------------------------

uint64_t mix(uint64_t h, std::string_view bytes) {
  for (const char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  // A separator, so that "ab" + "c" and "a" + "bc" differ.
  h ^= 0xff;
  h *= 1099511628211ull;
  return h;
}

uint64_t identity_of(const std::vector<NamedValue>& values) {
  uint64_t h = 14695981039346656037ull;
  for (const NamedValue& v : values) {
    h = mix(h, v.name);
    if (const auto* n = std::get_if<int64_t>(&v.value)) {
      h = mix(h, std::to_string(*n));
    } else {
      h = mix(h, "\x01" + std::get<std::string>(v.value));
    }
  }
  return h;
}

// Every value of `now` that differs from the one of that name in `old`, in
// `now`'s order, and those only `old` has after them.
std::vector<ValueChange> differing(const std::vector<NamedValue>& old,
                                   const std::vector<NamedValue>& now,
                                   std::initializer_list<std::string_view> skip = {}) {
  auto skipped = [&](std::string_view name) {
    return std::find(skip.begin(), skip.end(), name) != skip.end();
  };
  auto find = [](const std::vector<NamedValue>& in, std::string_view name) -> const NamedValue* {
    for (const NamedValue& v : in) {
      if (v.name == name) return &v;
    }
    return nullptr;
  };
  std::vector<ValueChange> out;
  for (const NamedValue& v : now) {
    if (skipped(v.name)) continue;
    const NamedValue* o = find(old, v.name);
    if (o == nullptr) {
      out.push_back({v.name, "", std::nullopt, v.value});
    } else if (o->value != v.value) {
      out.push_back({v.name, "", o->value, v.value});
    }
  }
  for (const NamedValue& o : old) {
    if (!skipped(o.name) && find(now, o.name) == nullptr) {
      out.push_back({o.name, "", o.value, std::nullopt});
    }
  }
  return out;
}

// --- One side's two compiles ---------------------------------------------------

// The cells a row's object marks, for attributing a change to the row.
struct Cover {
  int64_t first_cell = 0;
  int64_t last_cell = 0;
  size_t row = 0;
};

struct SideBuild {
  // The builder's own compile: its grid, table and plan stay here.
  CompileWorkspace ws;
  CompiledOutcome outcome;
  std::vector<CompiledRow> rows;
  // Covers of at most kShortCoverCells cells (a signal's, a slow-down's, a
  // station's), by first_cell: a cell looks back that far only. The long
  // ones (montagna ranges, which the builder stops taking after 80) are
  // asked one by one.
  std::vector<Cover> covers;
  std::vector<Cover> long_covers;
  // The rows with a position, by kind and position.
  std::multimap<std::pair<RowId, int64_t>, size_t> by_place;
};

constexpr int64_t kShortCoverCells = 64;

std::optional<int64_t> position_of(RowId kind, const std::vector<std::string>& items) {
  const std::span<const RowValue> values = row_kind(kind).values;
  if (values.empty() || items.empty()) return std::nullopt;
  if (values[0].name != "position_m" && values[0].name != "start_m") return std::nullopt;
  const WholeNumber n = whole_number(items[0]);
  if (n.form != NumberForm::kWhole) return std::nullopt;
  return n.value;
}

// A montagna row's cells, first .. last, by the writer's own arithmetic;
// nothing for another kind or values that do not read.
std::optional<std::pair<int64_t, int64_t>> montagna_cells(const LoggedRow& r) {
  if (r.kind != RowId::kMontagna || r.items.size() < 3) return std::nullopt;
  int32_t v[3];
  for (size_t k = 0; k < 3; ++k) {
    const WholeNumber n = whole_number(r.items[k]);
    if (n.form != NumberForm::kWhole || n.value < std::numeric_limits<int32_t>::min() ||
        n.value > std::numeric_limits<int32_t>::max()) {
      return std::nullopt;
    }
    v[k] = static_cast<int32_t>(n.value);
  }
  // Joining the range before changes the type it stores, not its cells.
  const MontagnaRange range = montagna_range(v[0], v[1], v[2], false);
  if (range.first > range.last) return std::nullopt;
  return std::pair<int64_t, int64_t>{range.first, range.last};
}

// The rows and the cells each one's object marks come from a compile in
// check mode, the page's own: the builder keeps no record of rows. Rows the
// builder never reads make no cell in its compile and are left out.
void log_rows(const std::string& line, const std::string& train, const CompileRequest& req,
              SideBuild& side) {
  std::vector<LoggedRow> logged;
  CheckContext context;
  context.rows = &logged;
  {
    MemoryFileSystem mem;
    compile_in_memory(line, train, req, mem, &context, &side.ws);
  }
  const StationTable& table = side.ws.state.stations;
  std::vector<bool> slot_taken(kStationSlots, false);
  auto cover = [&side](const std::vector<Footprint>& parts) {
    for (const Footprint& p : parts) {
      if (p.first_cell < 0) continue;  // a station's area: metres alone
      side.covers.push_back({p.first_cell, p.last_cell, side.rows.size()});
    }
  };
  for (const LoggedRow& r : logged) {
    if (r.cell < 0 || r.builder_stopped_at) continue;
    const std::optional<int64_t> at = position_of(r.kind, r.items);
    if (r.kind == RowId::kSignal || r.kind == RowId::kSlowDown) {
      cover(row_footprint(r.kind, r.items, r.cell));
    } else if (r.kind == RowId::kStation) {
      // The table is in slot order; a row is the first station not yet
      // taken at the position it gives.
      bool found = false;
      for (int s = kFirstStationSlot; at && s <= kFirstBoardSlot; ++s) {
        const StationRecord& rec = table[static_cast<size_t>(s)];
        if (slot_taken[static_cast<size_t>(s)] || rec.position_m != *at ||
            slot_role(s, rec) != "station") {
          continue;
        }
        slot_taken[static_cast<size_t>(s)] = true;
        cover(station_footprint(rec));
        found = true;
        break;
      }
      if (!found) side.covers.push_back({r.cell, r.cell, side.rows.size()});
    } else if (const std::optional<std::pair<int64_t, int64_t>> range = montagna_cells(r); range) {
      // Its markers stand over the whole range, and are its doing.
      side.covers.push_back({range->first, range->second, side.rows.size()});
    } else {
      side.covers.push_back({r.cell, r.cell, side.rows.size()});
    }
    if (at) side.by_place.emplace(std::pair{r.kind, *at}, side.rows.size());
    side.rows.push_back({r.kind, r.at.file, r.at.line, at});
  }
  const auto long_cover = [](const Cover& c) {
    return c.last_cell - c.first_cell > kShortCoverCells;
  };
  std::copy_if(side.covers.begin(), side.covers.end(), std::back_inserter(side.long_covers),
               long_cover);
  std::erase_if(side.covers, long_cover);
  std::stable_sort(side.covers.begin(), side.covers.end(),
                   [](const Cover& a, const Cover& b) { return a.first_cell < b.first_cell; });
}

void build_side(const ScenarioSide& s, const CompiledOptions& options, SideBuild& side) {
  const std::string& line = *s.texts[static_cast<size_t>(TextKind::kLineDescription)];
  const std::string& train = *s.texts[static_cast<size_t>(TextKind::kTrainDescription)];
  CompileRequest req;
  req.line_text_path = s.paths[static_cast<size_t>(TextKind::kLineDescription)];
  req.train_text_path = s.paths[static_cast<size_t>(TextKind::kTrainDescription)];
  req.scenario_name = options.scenario_name;
  req.train_code = options.train_code;
  req.out_dir = "compiled";
  req.record_only = true;
  log_rows(line, train, req, side);

  // Last, so that its state is what stays in the workspace.
  MemoryFileSystem mem;
  const CompileReport report = compile_in_memory(line, train, req, mem, nullptr, &side.ws);
  CompiledOutcome& o = side.outcome;
  o.code = report.error_code;
  if (o.code != 0) o.record = record_of(report, o.code);
  o.fatal = report.fatal;
  o.no_grid = o.fatal == 0 && report.files.empty();
}

// Rows whose cover holds `cell`.
template <class Visit>
void rows_covering(const SideBuild& side, int64_t cell, Visit&& visit) {
  auto it = std::upper_bound(side.covers.begin(), side.covers.end(), cell,
                             [](int64_t c, const Cover& v) { return c < v.first_cell; });
  while (it != side.covers.begin()) {
    --it;
    if (it->first_cell < cell - kShortCoverCells) break;
    if (it->last_cell >= cell) visit(it->row);
  }
  for (const Cover& c : side.long_covers) {
    if (c.first_cell <= cell && cell <= c.last_cell) visit(c.row);
  }
}

// --- Cells ------------------------------------------------------------------------

struct CellItem {
  int64_t cell = 0;
  std::vector<NamedValue> values;
  uint64_t identity = 0;
};

// The items of every cell written, by what they are. The profile fields and
// the montagna type are the profiles' to compare. Cell 1's marker and check
// code are left out: the check code is a sum over the two names alone, and
// slot 85 holds its twin.
std::map<std::string, std::vector<CellItem>> cell_items(const SideBuild& side) {
  std::map<std::string, std::vector<CellItem>> items;
  if (!side.outcome.writes_files()) return items;
  const std::vector<TrackCell>& cells = side.ws.state.grid.cells();
  for (size_t i = 0; i < cells.size(); ++i) {
    if (!cell_in_use(cells[i])) continue;
    const CellView view = view_cell(cells, i);
    CellItem object{static_cast<int64_t>(i), {}, 0};
    CellItem approach{static_cast<int64_t>(i), {}, 0};
    std::string approach_for;
    for (const NamedValue& v : view.values) {
      if (v.name == "reserved_marker" || v.name == "check_code") continue;
      if (v.name == "approach_for") {
        approach_for = std::get<std::string>(v.value);
      } else if (v.name == "approach_step" || v.name == "approach_left_type" ||
                 v.name == "approach_right_type") {
        approach.values.push_back(v);
      } else if (v.name.substr(0, 9) != "approach_") {
        // The code and the target cell follow from the step, the types
        // and the cell: a moved signal would change them all.
        object.values.push_back(v);
      }
    }
    object.values.insert(object.values.end(), view.unnamed.begin(), view.unnamed.end());
    if (cells[i].kind != 0 || !object.values.empty()) {
      object.identity = identity_of(object.values);
      items[kind_name(cells[i].kind)].push_back(std::move(object));
    }
    if (!approach_for.empty()) {
      approach.identity = identity_of(approach.values);
      items["approach to " + approach_for].push_back(std::move(approach));
    }
  }
  return items;
}

// One change of one cell on each side at most, before grouping.
struct Single {
  std::string_view what;
  uint16_t kinds = 0;
  std::optional<int64_t> old_cell;
  std::optional<int64_t> new_cell;
  const CellItem* old_item = nullptr;
  const CellItem* new_item = nullptr;
  bool by_build = true;
  int64_t first() const {
    return std::min(old_cell.value_or(new_cell.value_or(0)),
                    new_cell.value_or(old_cell.value_or(0)));
  }
  int64_t last() const {
    return std::max(old_cell.value_or(new_cell.value_or(0)),
                    new_cell.value_or(old_cell.value_or(0)));
  }
};

std::vector<MatchItem> match_items(const std::vector<CellItem>& items) {
  std::vector<MatchItem> out;
  out.reserve(items.size());
  for (const CellItem& it : items) {
    out.push_back({it.cell, it.identity, {}, static_cast<int>(it.cell)});
  }
  return out;
}

std::vector<Single> cell_changes(const std::map<std::string, std::vector<CellItem>>& old_items,
                                 const std::map<std::string, std::vector<CellItem>>& new_items,
                                 int64_t within) {
  static const std::vector<CellItem> kNone;
  std::vector<std::string_view> kinds;
  for (const auto& [k, v] : old_items) kinds.push_back(k);
  for (const auto& [k, v] : new_items) {
    if (!old_items.contains(k)) kinds.push_back(k);
  }
  std::vector<Single> out;
  for (const std::string_view what : kinds) {
    const auto o = old_items.find(std::string(what));
    const auto n = new_items.find(std::string(what));
    const std::vector<CellItem>& olds = o != old_items.end() ? o->second : kNone;
    const std::vector<CellItem>& news = n != new_items.end() ? n->second : kNone;
    const std::string_view key =
        o != old_items.end() ? std::string_view(o->first) : std::string_view(n->first);
    const std::vector<MatchItem> om = match_items(olds);
    const std::vector<MatchItem> nm = match_items(news);
    const Matching m = match_objects(om, nm, within, false);
    for (const auto& [i, j] : m.pairs) {
      const CellItem& a = olds[i];
      const CellItem& b = news[j];
      uint16_t bits = 0;
      if (a.cell != b.cell) bits |= change_bit(ChangeKind::kMoved);
      if (a.identity != b.identity) bits |= change_bit(ChangeKind::kChanged);
      if (bits != 0) out.push_back({key, bits, a.cell, b.cell, &a, &b});
    }
    for (const size_t i : m.removed) {
      out.push_back(
          {key, change_bit(ChangeKind::kRemoved), olds[i].cell, std::nullopt, &olds[i], nullptr});
    }
    for (const size_t j : m.added) {
      out.push_back(
          {key, change_bit(ChangeKind::kAdded), std::nullopt, news[j].cell, nullptr, &news[j]});
    }
  }
  return out;
}

// --- Runs -------------------------------------------------------------------------

struct UnionFind {
  std::vector<size_t> parent;
  explicit UnionFind(size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), size_t{0}); }
  size_t find(size_t x) {
    while (parent[x] != x) x = parent[x] = parent[parent[x]];
    return x;
  }
  void unite(size_t a, size_t b) { parent[find(a)] = find(b); }
};

// Neighbouring changes of one kind that did the same (moved by the same
// shift, or were added, or removed) and changed no value are one line.
std::vector<CellChange> grouped(std::vector<const Single*> changes) {
  std::stable_sort(changes.begin(), changes.end(),
                   [](const Single* a, const Single* b) { return a->first() < b->first(); });
  std::vector<CellChange> out;
  std::vector<const Single*> last_of;  // the last member of out[k]
  auto shift = [](const Single* s) -> int64_t {
    return s->old_cell && s->new_cell ? *s->new_cell - *s->old_cell : 0;
  };
  auto groupable = [](const Single* s) {
    return (s->kinds & change_bit(ChangeKind::kChanged)) == 0;
  };
  for (const Single* s : changes) {
    // The latest line of the same kind: a member joins it when nothing of
    // that kind stands between.
    size_t k = out.size();
    while (k > 0 && out[k - 1].what != s->what) --k;
    if (k > 0 && groupable(s) && groupable(last_of[k - 1]) && out[k - 1].kinds == s->kinds &&
        shift(last_of[k - 1]) == shift(s) && out[k - 1].by_build == s->by_build) {
      CellChange& c = out[k - 1];
      if (s->old_cell) c.old_cells.push_back(*s->old_cell);
      if (s->new_cell) c.new_cells.push_back(*s->new_cell);
      c.last_values = (s->new_item != nullptr ? s->new_item : s->old_item)->values;
      last_of[k - 1] = s;
      continue;
    }
    CellChange c;
    c.what = std::string(s->what);
    c.kinds = s->kinds;
    if (s->old_cell) c.old_cells.push_back(*s->old_cell);
    if (s->new_cell) c.new_cells.push_back(*s->new_cell);
    c.values = (s->new_item != nullptr ? s->new_item : s->old_item)->values;
    if (s->old_item != nullptr && s->new_item != nullptr) {
      c.changed = differing(s->old_item->values, s->new_item->values);
    }
    c.by_build = s->by_build;
    out.push_back(std::move(c));
    last_of.push_back(s);
  }
  for (CellChange& c : out) {
    if (c.old_cells.size() + c.new_cells.size() <= 2) c.last_values.clear();
  }
  return out;
}

// The row of `side` of the same kind at the same position as `row`, the
// nearest in line; nothing for a row without a position.
std::optional<CompiledRow> same_row(const SideBuild& side, const CompiledRow& row) {
  if (!row.at_m) return std::nullopt;
  const auto [first, last] = side.by_place.equal_range({row.kind, *row.at_m});
  std::optional<CompiledRow> best;
  for (auto it = first; it != last; ++it) {
    const CompiledRow& r = side.rows[it->second];
    if (r.file != row.file) continue;
    if (!best || std::abs(r.line - row.line) < std::abs(best->line - row.line)) best = r;
  }
  return best;
}

std::vector<CellRun> cell_runs(std::vector<Single>& changes, const SideBuild& old_side,
                               const SideBuild& new_side) {
  const size_t n = changes.size();
  // Nodes: the changes, then the old side's rows, then the new side's.
  UnionFind uf(n + old_side.rows.size() + new_side.rows.size());
  const size_t new_base = n + old_side.rows.size();
  std::vector<std::vector<size_t>> old_rows_of(n), new_rows_of(n);
  for (size_t i = 0; i < n; ++i) {
    Single& s = changes[i];
    if (s.old_cell) {
      rows_covering(old_side, *s.old_cell, [&](size_t row) {
        uf.unite(i, n + row);
        old_rows_of[i].push_back(row);
        s.by_build = false;
      });
    }
    if (s.new_cell) {
      rows_covering(new_side, *s.new_cell, [&](size_t row) {
        uf.unite(i, new_base + row);
        new_rows_of[i].push_back(row);
        s.by_build = false;
      });
    }
  }
  // Groups that lie within the gap of each other merge: a signal moved by a
  // few cells and the approach codes it left behind are one run.
  std::map<size_t, std::pair<int64_t, int64_t>> span;  // root -> first, last cell
  for (size_t i = 0; i < n; ++i) {
    const auto [it, fresh] = span.try_emplace(uf.find(i), changes[i].first(), changes[i].last());
    if (!fresh) {
      it->second.first = std::min(it->second.first, changes[i].first());
      it->second.second = std::max(it->second.second, changes[i].last());
    }
  }
  std::vector<std::pair<std::pair<int64_t, int64_t>, size_t>> by_first;
  for (const auto& [root, cells] : span) by_first.push_back({cells, root});
  std::sort(by_first.begin(), by_first.end());
  for (size_t k = 1, head = 0; k < by_first.size(); ++k) {
    if (by_first[k].first.first - by_first[head].first.second <= kRunGapCells) {
      uf.unite(by_first[k].second, by_first[head].second);
      by_first[head].first.second = std::max(by_first[head].first.second, by_first[k].first.second);
    } else {
      head = k;
    }
  }

  std::map<size_t, std::vector<size_t>> members;  // root -> changes
  for (size_t i = 0; i < n; ++i) members[uf.find(i)].push_back(i);
  std::vector<CellRun> runs;
  for (const auto& [root, list] : members) {
    CellRun run;
    run.first_cell = std::numeric_limits<int64_t>::max();
    run.last_cell = std::numeric_limits<int64_t>::min();
    std::vector<size_t> old_rows, new_rows;
    std::vector<const Single*> singles;
    for (const size_t i : list) {
      run.first_cell = std::min(run.first_cell, changes[i].first());
      run.last_cell = std::max(run.last_cell, changes[i].last());
      old_rows.insert(old_rows.end(), old_rows_of[i].begin(), old_rows_of[i].end());
      new_rows.insert(new_rows.end(), new_rows_of[i].begin(), new_rows_of[i].end());
      singles.push_back(&changes[i]);
    }
    for (auto* rows : {&old_rows, &new_rows}) {
      std::sort(rows->begin(), rows->end());
      rows->erase(std::unique(rows->begin(), rows->end()), rows->end());
    }
    // An old and a new row of one kind pair as the row as it was and as it
    // is: first a row that stayed at its place, then the rest in order, so
    // that a row left alone never reads as moved onto its neighbour.
    std::vector<bool> used(new_rows.size(), false);
    const auto take_new = [&](const CompiledRow& old_row, bool same_place) {
      for (size_t k = 0; k < new_rows.size(); ++k) {
        const CompiledRow& r = new_side.rows[new_rows[k]];
        if (used[k] || r.kind != old_row.kind) continue;
        if (same_place && (!old_row.at_m || r.at_m != old_row.at_m)) continue;
        used[k] = true;
        return std::optional<CompiledRow>(r);
      }
      return std::optional<CompiledRow>();
    };
    std::vector<std::optional<CompiledRow>> partner(old_rows.size());
    for (size_t i = 0; i < old_rows.size(); ++i) {
      partner[i] = take_new(old_side.rows[old_rows[i]], true);
    }
    for (size_t i = 0; i < old_rows.size(); ++i) {
      if (!partner[i]) partner[i] = take_new(old_side.rows[old_rows[i]], false);
    }
    for (size_t i = 0; i < old_rows.size(); ++i) {
      const size_t o = old_rows[i];
      RunRow rr;
      rr.kind = old_side.rows[o].kind;
      rr.old_row = old_side.rows[o];
      rr.new_row = partner[i];
      // A row whose change shows on one side only (a marker it no longer
      // places) still stands on the other, at the same place.
      if (!rr.new_row) rr.new_row = same_row(new_side, *rr.old_row);
      run.rows.push_back(std::move(rr));
    }
    for (size_t k = 0; k < new_rows.size(); ++k) {
      if (used[k]) continue;
      RunRow rr;
      rr.kind = new_side.rows[new_rows[k]].kind;
      rr.new_row = new_side.rows[new_rows[k]];
      rr.old_row = same_row(old_side, *rr.new_row);
      run.rows.push_back(std::move(rr));
    }
    run.changes = grouped(std::move(singles));
    runs.push_back(std::move(run));
  }
  std::sort(runs.begin(), runs.end(),
            [](const CellRun& a, const CellRun& b) { return a.first_cell < b.first_cell; });
  return runs;
}

// --- The station table ---------------------------------------------------------------

struct SlotItem {
  int slot = 0;
  std::string name;
  std::vector<NamedValue> values;
};

std::string_view role_of(const SlotView& view) { return view.role; }

int64_t position_of_slot(const SlotItem& s) {
  for (const NamedValue& v : s.values) {
    if (v.name == "position_m") return std::get<int64_t>(v.value);
  }
  return 0;
}

void compare_slot_kind(const std::vector<SlotItem>& olds, const std::vector<SlotItem>& news,
                       std::string_view role, bool by_position, int64_t within_m,
                       std::vector<SlotChange>& out) {
  // Match in route order (stations) or table order (board texts).
  auto items = [&](const std::vector<SlotItem>& side, std::vector<size_t>& order) {
    order.resize(side.size());
    std::iota(order.begin(), order.end(), size_t{0});
    auto at = [&](size_t k) -> int64_t {
      if (!by_position) return int64_t{kFirstBoardSlot - side[k].slot};
      for (const NamedValue& v : side[k].values) {
        if (v.name == "position_m") return std::get<int64_t>(v.value);
      }
      return 0;
    };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return at(a) < at(b); });
    std::vector<MatchItem> m;
    for (const size_t k : order) {
      m.push_back({at(k), identity_of(side[k].values), side[k].name, side[k].slot});
    }
    return m;
  };
  std::vector<size_t> oo, no;
  const std::vector<MatchItem> om = items(olds, oo);
  const std::vector<MatchItem> nm = items(news, no);
  const int64_t within =
      by_position ? within_m : static_cast<int64_t>(std::max(olds.size(), news.size()));
  const Matching m = match_objects(om, nm, within, true);
  std::vector<SlotChange> found;
  for (const auto& [i, j] : m.pairs) {
    const SlotItem& a = olds[oo[i]];
    const SlotItem& b = news[no[j]];
    SlotChange c;
    c.role = std::string(role);
    c.old_slot = a.slot;
    c.new_slot = b.slot;
    c.old_name = a.name;
    c.new_name = b.name;
    // A board's text is all it holds: another text is a change, not a name.
    const bool board = !by_position;
    c.values =
        board ? differing(a.values, b.values) : differing(a.values, b.values, {"name", "time_s"});
    if (a.name != b.name && !board) c.kinds |= change_bit(ChangeKind::kRenamed);
    // A station's area moves with it: an end that keeps its distance to the
    // position is part of the move, not a change of length.
    const int64_t shift = position_of_slot(b) - position_of_slot(a);
    for (const ValueChange& v : c.values) {
      const bool moves =
          v.name == "position_m" ||
          ((v.name == "area_start_m" || v.name == "area_end_m") && v.old_value && v.new_value &&
           std::get<int64_t>(*v.new_value) - std::get<int64_t>(*v.old_value) == shift);
      c.kinds |= change_bit(moves ? ChangeKind::kMoved : ChangeKind::kChanged);
    }
    if (a.slot != b.slot) c.kinds |= change_bit(ChangeKind::kChanged);
    if (c.kinds != 0) found.push_back(std::move(c));
  }
  auto whole = [&](const SlotItem& s, bool added) {
    SlotChange c;
    c.role = std::string(role);
    c.kinds = change_bit(added ? ChangeKind::kAdded : ChangeKind::kRemoved);
    (added ? c.new_slot : c.old_slot) = s.slot;
    (added ? c.new_name : c.old_name) = s.name;
    for (const NamedValue& v : s.values) {
      if (v.name == "name" || v.name == "time_s") continue;
      c.values.push_back({v.name, "", added ? std::nullopt : std::optional<Value>(v.value),
                          added ? std::optional<Value>(v.value) : std::nullopt});
    }
    return c;
  };
  for (const size_t i : m.removed) found.push_back(whole(olds[oo[i]], false));
  for (const size_t j : m.added) found.push_back(whole(news[no[j]], true));
  // In route order on the new side, else the old.
  auto key = [&](const SlotChange& c) {
    const std::vector<SlotItem>& side = c.new_slot != 0 ? news : olds;
    const int slot = c.new_slot != 0 ? c.new_slot : c.old_slot;
    for (const SlotItem& s : side) {
      if (s.slot != slot) continue;
      if (!by_position) return int64_t{kFirstBoardSlot - slot};
      for (const NamedValue& v : s.values) {
        if (v.name == "position_m") return std::get<int64_t>(v.value);
      }
    }
    return int64_t{0};
  };
  std::stable_sort(found.begin(), found.end(),
                   [&](const SlotChange& a, const SlotChange& b) { return key(a) < key(b); });
  out.insert(out.end(), std::make_move_iterator(found.begin()),
             std::make_move_iterator(found.end()));
}

std::vector<SlotChange> slot_changes(const SideBuild& old_side, const SideBuild& new_side,
                                     int64_t within_m) {
  auto collect = [](const SideBuild& side, std::string_view role) {
    std::vector<SlotItem> out;
    if (!side.outcome.writes_files()) return out;
    const StationTable& table = side.ws.state.stations;
    for (int s = kFirstStationSlot; s < kProgressiveTreSlot; ++s) {
      const StationRecord& r = table[static_cast<size_t>(s)];
      if (!slot_in_use(r)) continue;
      SlotView view = view_slot(s, table);
      if (role_of(view) != role) continue;
      out.push_back({s, r.name, std::move(view.values)});
    }
    return out;
  };
  std::vector<SlotChange> out;
  compare_slot_kind(collect(old_side, "station"), collect(new_side, "station"), "station", true,
                    within_m, out);
  compare_slot_kind(collect(old_side, "board text"), collect(new_side, "board text"), "board text",
                    false, within_m, out);

  for (int s = kProgressiveTreSlot; s <= kTrainSlot; ++s) {
    const bool has_old = old_side.outcome.writes_files();
    const bool has_new = new_side.outcome.writes_files();
    if (!has_old && !has_new) break;
    const SlotView a = has_old ? view_slot(s, old_side.ws.state.stations) : SlotView{};
    const SlotView b = has_new ? view_slot(s, new_side.ws.state.stations) : SlotView{};
    std::vector<NamedValue> av = a.values, bv = b.values;
    av.insert(av.end(), a.unnamed.begin(), a.unnamed.end());
    bv.insert(bv.end(), b.unnamed.begin(), b.unnamed.end());
    SlotChange c;
    c.role = has_new ? b.role : a.role;
    c.old_slot = has_old ? s : 0;
    c.new_slot = has_new ? s : 0;
    c.values = differing(av, bv, {"check_code"});
    if (c.values.empty()) continue;
    c.kinds = change_bit(!has_old   ? ChangeKind::kAdded
                         : !has_new ? ChangeKind::kRemoved
                                    : ChangeKind::kChanged);
    out.push_back(std::move(c));
  }
  return out;
}

// --- Profiles and plan --------------------------------------------------------------

std::vector<CompiledStretch> profile_changes(const SideBuild& old_side, const SideBuild& new_side) {
  std::vector<CompiledStretch> out;
  if (!old_side.outcome.writes_files() || !new_side.outcome.writes_files()) return out;
  const RouteModel a = route_model(old_side.ws.state.grid.cells(), old_side.ws.state.stations);
  const RouteModel b = route_model(new_side.ws.state.grid.cells(), new_side.ws.state.stations);
  const std::pair<Section, std::vector<Run> RouteProfiles::*> kinds[] = {
      {Section::kLineSpeed, &RouteProfiles::speed},
      {Section::kGradient, &RouteProfiles::gradient},
      {Section::kAdhesion, &RouteProfiles::adhesion},
      {Section::kMontagna, &RouteProfiles::montagna},
  };
  for (const auto& [section, runs] : kinds) {
    const std::vector<Stretch> stretches = compare_profiles(
        cell_profile(a.profiles.*runs), cell_profile(b.profiles.*runs), kCellLengthM);
    for (const Stretch& s : stretches) out.push_back({section, s});
  }
  return out;
}

double heading_deg(double dx, double dy) { return std::atan2(dx, dy) * 180.0 / std::acos(-1.0); }

PlanComparison plan_changes(const SideBuild& old_side, const SideBuild& new_side) {
  PlanComparison out;
  const LinePlan* a = old_side.outcome.writes_files() ? &old_side.ws.state.line_plan : nullptr;
  const LinePlan* b = new_side.outcome.writes_files() ? &new_side.ws.state.line_plan : nullptr;
  // One side's points held, the other's streamed against them: a 1000 km
  // plan is a million points, 16 MB held once.
  constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
  std::vector<std::pair<double, double>> held;
  struct Last {
    double x[2] = {0, 0}, y[2] = {0, 0};
    int count = 0;
    void add(double px, double py) {
      x[0] = x[1];
      y[0] = y[1];
      x[1] = px;
      y[1] = py;
      ++count;
    }
    std::optional<double> heading() const {
      if (count < 2) return std::nullopt;
      return heading_deg(x[1] - x[0], y[1] - y[0]);
    }
  };
  Last old_last, new_last;
  std::optional<int64_t> first;
  auto differs_at = [&](int64_t m) {
    if (!first || m < *first) first = m;
  };
  if (a != nullptr) {
    held.assign(a->rows(), {kNone, kNone});
    plan_points(*a, static_cast<int64_t>(a->rows()) - 1, [&](int64_t m, double x, double y) {
      held[static_cast<size_t>(m)] = {x, y};
      old_last.add(x, y);
    });
  }
  if (b != nullptr) {
    plan_points(*b, static_cast<int64_t>(b->rows()) - 1, [&](int64_t m, double x, double y) {
      new_last.add(x, y);
      const size_t k = static_cast<size_t>(m);
      if (k >= held.size() || std::isnan(held[k].first)) {
        ++out.one_side_rows;
        differs_at(m);
        return;
      }
      const double apart = std::hypot(x - held[k].first, y - held[k].second);
      held[k].first = kNone;  // seen: what stays is the old side's alone
      // Both plans make their points by the same steps, so up to the first
      // step that differs they agree to the bit: any distance is a change.
      if (apart > 0) differs_at(m);
      if (apart > out.max_apart_m) {
        out.max_apart_m = apart;
        out.max_at_m = m;
      }
    });
  }
  // Rows the old side alone has: its points the walk above did not clear.
  for (size_t m = 0; m < held.size(); ++m) {
    if (std::isnan(held[m].first)) continue;
    ++out.one_side_rows;
    differs_at(static_cast<int64_t>(m));
  }
  out.first_m = first;
  out.same = !first.has_value();
  out.old_heading_deg = old_last.heading();
  out.new_heading_deg = new_last.heading();
  return out;
}

}  // namespace

CompiledDiff compare_compiled(const ScenarioSide& old_side, const ScenarioSide& new_side,
                              const CompiledOptions& options) {
  // The workspaces hold each side's grid and plan while both are compared.
  auto a = std::make_unique<SideBuild>();
  auto b = std::make_unique<SideBuild>();
  build_side(old_side, options, *a);
  build_side(new_side, options, *b);

  CompiledDiff out;
  out.scenario_name = options.scenario_name;
  out.train_code = options.train_code;
  out.old_outcome = a->outcome;
  out.new_outcome = b->outcome;
  {
    const auto old_items = cell_items(*a);
    const auto new_items = cell_items(*b);
    std::vector<Single> singles = cell_changes(old_items, new_items, options.within_cells);
    out.runs = cell_runs(singles, *a, *b);
  }
  out.slots = slot_changes(*a, *b, options.within_cells * kCellLengthM);
  out.profiles = profile_changes(*a, *b);
  out.plan = plan_changes(*a, *b);
  return out;
}

}  // namespace scenario::authoring
