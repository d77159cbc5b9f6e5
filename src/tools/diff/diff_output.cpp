/*
 * Renders a ScenarioDiff for the `diff` command: as text on `out`, as one JSON document on `out`,
 * and as notes on `err` for rows the readers could not read. The text form prints a header naming
 * the sides, then each change under its section's title at its place, optionally followed by its
 * line hunks, and ends with a count by kind. The JSON form writes a head object, then the changes
 * one per line, then the notes. Both forms share the helpers that work out a change's file and
 * lines from the side it is found on, and both describe each change with change_words. The code
 * relies on changes arriving grouped by section.
 */
#include "tools/diff/diff_output.h"

#include <array>
#include <nlohmann/json.hpp>
#include <string>

#include "authoring/diff/change_words.h"
#include "authoring/text/line_diff.h"
#include "authoring/text/shown_text.h"
#include "authoring/text/text_encoding.h"
#include "compiler/row_kinds.h"

namespace scenario::tools {

namespace {

using authoring::Change;
using authoring::ChangeKind;
using authoring::ScenarioDiff;
using authoring::ScenarioSide;
using authoring::Section;
using authoring::Value;
using Json = nlohmann::ordered_json;

/// The key of each text in the JSON, as --as names them.
constexpr std::array<std::string_view, kTextCount> kTextKeys = {"line", "train", "notes", "order",
                                                                "sheet"};

// Paths are escaped before printing, so control characters in a file name cannot break the
// output's lines.
std::string shown(std::string_view path) {
  return authoring::escape_controls(authoring::shown_message(path));
}

std::size_t index_of(TextKind text) { return static_cast<std::size_t>(text); }

/// The text a place points into. A place names its own file, which for a
/// description may differ from the change's text only in a broken side;
/// the change's text is what the path was read as.
const std::string& path_of(const ScenarioSide& side, const Change& c) {
  return side.paths[index_of(c.text)];
}

/// "path:12", "path:12-13" (a stretch under several rows), or the path
/// alone where no line is known.
std::string place(const std::string& path, int line, int last_line) {
  // A line of zero or less means no line is known, and only the path is shown.
  std::string s = shown(path);
  if (line <= 0) return s;
  s += ":" + std::to_string(line);
  if (last_line > line) s += "-" + std::to_string(last_line);
  return s;
}

std::string old_place(const DiffSides& sides, const Change& c) {
  return place(path_of(sides.old_side, c), c.old_at ? c.old_at->line : 0, c.old_last_line);
}
std::string new_place(const DiffSides& sides, const Change& c) {
  return place(path_of(sides.new_side, c), c.new_at ? c.new_at->line : 0, c.new_last_line);
}

// A new place always wins. Without one, an old place puts the change on the old side. With
// neither, the change counts as old-only when the new side lacks its text, such as a text that was
// removed.
bool on_old_side_only(const DiffSides& sides, const Change& c) {
  if (c.new_at) return false;
  if (c.old_at) return true;
  return !sides.new_side.texts[index_of(c.text)].has_value();
}

struct Noun {
  std::string_view one, many;
};

/// How the count at the end names a section's changes; the profiles share
/// one noun, as they share one kind of change.
Noun noun_of(Section section) {
  switch (section) {
    case Section::kStations:
      return {"station", "stations"};
    case Section::kSignals:
      return {"signal", "signals"};
    case Section::kSpeedBoards:
      return {"speed board", "speed boards"};
    case Section::kTextBoards:
      return {"text board", "text boards"};
    case Section::kSlowDowns:
      return {"slow-down", "slow-downs"};
    case Section::kAbbattimento:
      return {"abbattimento point", "abbattimento points"};
    case Section::kLineSpeed:
    case Section::kGradient:
    case Section::kAdhesion:
    case Section::kMontagna:
    case Section::kCurves:
      return {"profile stretch", "profile stretches"};
    case Section::kGeneral:
      return {"general row", "general rows"};
    case Section::kUnread:
      return {"row no reader takes", "rows no reader takes"};
    case Section::kDocuments:
      return {"document", "documents"};
    default:
      break;
  }
  // Sections without a noun of their own are counted as texts.
  return {"text", "texts"};
}

std::string counted(std::size_t n, const Noun& noun) {
  return std::to_string(n) + " " + std::string(n == 1 ? noun.one : noun.many);
}

/// "14 changes: 3 stations, 4 signals, ...", in section order.
std::string summary(const ScenarioDiff& diff) {
  // Changes come by section, so a noun's changes stand together.
  std::vector<std::pair<Noun, std::size_t>> counts;
  for (const Change& c : diff.changes) {
    const Noun noun = noun_of(c.section);
    if (counts.empty() || counts.back().first.one != noun.one) counts.emplace_back(noun, 0);
    ++counts.back().second;
  }
  // For example, one changed station and two changed signals give "3 changes: 1 station, 2
  // signals".
  std::string s = counted(diff.changes.size(), {"change", "changes"}) + ":";
  for (std::size_t i = 0; i < counts.size(); ++i) {
    s += (i == 0 ? " " : ", ") + counted(counts[i].second, counts[i].first);
  }
  return s;
}

Json value_json(const std::optional<Value>& v) {
  // An absent value becomes JSON null, a number stays a number, and text is converted from CP1252
  // to UTF-8.
  if (!v) return nullptr;
  if (const auto* n = std::get_if<int64_t>(&*v)) return *n;
  return authoring::cp1252_to_utf8(std::get<std::string>(*v));
}

Json side_json(const std::string& label, SideForm form, const ScenarioSide& side) {
  Json texts = Json::object();
  for (std::size_t k = 0; k < kTextCount; ++k) {
    // Only texts the side actually has are listed, each under its --as word.
    if (side.texts[k]) texts[std::string(kTextKeys[k])] = side.paths[k];
  }
  Json j = {{"path", label}, {"form", form_name(form)}, {"texts", texts}};
  // The scenario name and the train code are written only when the side carries a scenario name.
  if (!side.scenario_name.empty()) {
    j["scenario"] = side.scenario_name;
    j["train"] = side.train_code;
  }
  return j;
}

/// One side of a change: its place and what stands there on that side.
Json place_json(const ScenarioSide& side, const Change& c, bool old) {
  const std::optional<SourceOrigin>& at = old ? c.old_at : c.new_at;
  const std::string& path = path_of(side, c);
  if (c.has(ChangeKind::kStretch)) {
    if (!at) return nullptr;
    const int last = old ? c.old_last_line : c.new_last_line;
    // The last line is raised to at least the first, so a stretch on a single row gives [n, n].
    Json j = {{"file", path}, {"lines", {at->line, std::max(last, at->line)}}};
    j["value"] = c.values.empty()
                     ? Json(nullptr)
                     : value_json(old ? c.values.front().old_value : c.values.front().new_value);
    return j;
  }
  if (c.section == Section::kDocuments || c.has(ChangeKind::kTextAdded) ||
      c.has(ChangeKind::kTextRemoved)) {
    // A side without this text has no place, as for the new side of a removed text.
    if (!side.texts[index_of(c.text)]) return nullptr;
    return {{"file", path}, {"lines", old ? c.old_lines : c.new_lines}};
  }
  if (!at) return nullptr;
  Json j = {{"file", path}, {"line", at->line}};
  const std::optional<int64_t>& m = old ? c.old_m : c.new_m;
  if (m) j["m"] = *m;
  const std::string& name = old ? c.old_name : c.new_name;
  // Names are written only for station rows, converted to UTF-8 like the values.
  if (c.row_kind == RowId::kStation) j["name"] = authoring::cp1252_to_utf8(name);
  return j;
}

/// A document's changed lines in groups with three kept lines around each,
/// as unified diffs show them.
std::vector<std::vector<authoring::LineEdit>> document_hunks(const Change& c) {
  // The change's edits are wrapped in a LineDiff only so that hunks() can group them.
  authoring::LineDiff lines;
  lines.edits = c.lines;
  return authoring::hunks(lines);
}

char edit_mark(const authoring::LineEdit& e) {
  // Unified-diff marks: a space for a kept line, '-' for a removed line, and '+' for anything
  // else.
  return e.op == authoring::LineEdit::kKeep     ? ' '
         : e.op == authoring::LineEdit::kRemove ? '-'
                                                : '+';
}

Json hunks_json(const Change& c) {
  Json list = Json::array();
  for (const std::vector<authoring::LineEdit>& hunk : document_hunks(c)) {
    const authoring::HunkRange r = authoring::hunk_range(hunk);
    Json lines = Json::array();
    for (const authoring::LineEdit& e : hunk) {
      // Each line becomes a pair of its mark and its UTF-8 text.
      lines.push_back({std::string(1, edit_mark(e)), authoring::cp1252_to_utf8(e.text)});
    }
    list.push_back({{"old_start", r.old_start},
                    {"old_count", r.old_count},
                    {"new_start", r.new_start},
                    {"new_count", r.new_count},
                    {"lines", std::move(lines)}});
  }
  return list;
}

Json change_json(const DiffSides& sides, const Change& c) {
  Json kinds = Json::array();
  // Every kind the change has is listed by name, in the order of the kinds' numbers.
  for (std::size_t k = 0; k < authoring::kChangeKindCount; ++k) {
    const auto kind = static_cast<ChangeKind>(k);
    if (c.has(kind)) kinds.push_back(authoring::change_kind_name(kind));
  }
  Json j = {{"section", authoring::section_title(c.section)}, {"kinds", kinds}};
  // Changes without a row kind, such as whole texts, get a null row.
  j["row"] = c.row_kind ? Json(row_kind(*c.row_kind).key) : Json(nullptr);
  const bool document = c.section == Section::kDocuments || c.has(ChangeKind::kTextAdded) ||
                        c.has(ChangeKind::kTextRemoved);
  if (document) j["document"] = kTextKeys[index_of(c.text)];
  if (c.has(ChangeKind::kStretch)) {
    // A stretch's start is taken from its new metre position, and its end from to_m.
    j["from_m"] = c.new_m ? Json(*c.new_m) : Json(nullptr);
    j["to_m"] = c.to_m ? Json(*c.to_m) : Json(nullptr);
  }
  j["old"] = place_json(sides.old_side, c, true);
  j["new"] = place_json(sides.new_side, c, false);
  if (c.has(ChangeKind::kStretch)) {
    j["unit"] = c.values.empty() ? "" : c.values.front().unit;
  } else if (document) {
    j["lines_changed"] = c.lines_changed;
    // A document change with no recorded edits gives null hunks rather than an empty list.
    j["hunks"] = c.lines.empty() ? Json(nullptr) : hunks_json(c);
  } else {
    Json values = Json::array();
    for (const authoring::ValueChange& v : c.values) {
      values.push_back({{"name", v.name},
                        {"unit", v.unit},
                        {"old", value_json(v.old_value)},
                        {"new", value_json(v.new_value)}});
    }
    j["values"] = std::move(values);
  }
  j["text"] = authoring::change_words(c);
  return j;
}

// The dump is compact, and replace swaps invalid UTF-8 bytes for U+FFFD instead of letting
// nlohmann throw.
std::string dumped(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

Json notes_json(const std::vector<authoring::SideNote>& notes, const ScenarioSide& side) {
  Json list = Json::array();
  for (const authoring::SideNote& n : notes) {
    // A note points at the side's path for the note's text, not at the change's text.
    list.push_back(
        {{"file", side.paths[index_of(n.text)]}, {"rows", n.rows}, {"first_line", n.first_line}});
  }
  return list;
}

}  // namespace

void write_diff_text(const ScenarioDiff& diff, const DiffSides& sides,
                     const authoring::DiffOptions& options, std::ostream& out) {
  out << shown(sides.old_label) << " \xE2\x86\x92 " << shown(sides.new_label)
      << " (objects of a kind within " << options.within_m
      << " m of their old place count as moved)\n";
  // With no change there is no section and no summary, only this line.
  if (diff.changes.empty()) {
    out << "no change\n";
    return;
  }
  std::optional<Section> section;
  for (const Change& c : diff.changes) {
    // A title is printed each time the section differs from the previous change's, which gives one
    // title per section only because changes arrive grouped.
    if (c.section != section) {
      section = c.section;
      out << authoring::section_title(c.section) << "\n";
    }
    // A removed object is found where it was; all else where it is now.
    const bool old_only = on_old_side_only(sides, c);
    out << "  " << (old_only ? old_place(sides, c) : new_place(sides, c)) << ": "
        << authoring::change_words(c);
    // A change shown at its new place that also had an old place, such as a moved object, adds the
    // old place.
    if (!old_only && c.old_at) out << " (old: " << old_place(sides, c) << ")";
    // When the lines are not shown, a hint names the flag that shows them.
    if (c.has(ChangeKind::kDocumentChanged) && !options.document_lines) {
      out << " (--document-lines shows them)";
    }
    out << "\n";
    if (options.document_lines) {
      for (const std::vector<authoring::LineEdit>& hunk : document_hunks(c)) {
        out << "    " << authoring::hunk_header(authoring::hunk_range(hunk)) << "\n";
        for (const authoring::LineEdit& e : hunk) {
          out << "    " << edit_mark(e) << authoring::printable_line(e.text) << "\n";
        }
      }
    }
  }
  // The summary line closes the output only when there was at least one change.
  out << summary(diff) << "\n";
}

void write_diff_json(const ScenarioDiff& diff, const DiffSides& sides,
                     const authoring::DiffOptions& options, std::ostream& out) {
  const Json head = {
      {"old", side_json(sides.old_label, sides.old_form, sides.old_side)},
      {"new", side_json(sides.new_label, sides.new_form, sides.new_side)},
      {"within_m", options.within_m},
      {"changed", !diff.changes.empty()},
  };
  // The head's closing brace is left open for the changes, written one by
  // one.
  std::string text = dumped(head);
  // A compact dump of an object ends in '}'. Dropping that brace lets the changes be appended
  // inside the same object, so no full array of changes is ever built.
  text.pop_back();
  out << text << ",\"changes\":[";
  for (std::size_t i = 0; i < diff.changes.size(); ++i) {
    out << (i == 0 ? "\n" : ",\n") << dumped(change_json(sides, diff.changes[i]));
  }
  // An empty list closes as "[]" on the same line; otherwise the bracket goes on a line of its
  // own.
  out << (diff.changes.empty() ? "]" : "\n]");
  const Json notes = {{"old", notes_json(diff.old_notes, sides.old_side)},
                      {"new", notes_json(diff.new_notes, sides.new_side)}};
  // The notes and the head's final brace end the document, followed by a newline.
  out << ",\"notes\":" << dumped(notes) << "}\n";
}

void write_side_notes(const ScenarioDiff& diff, const DiffSides& sides, std::ostream& err) {
  const auto write = [&](const std::vector<authoring::SideNote>& notes, const ScenarioSide& side) {
    for (const authoring::SideNote& n : notes) {
      // One line per note; the wording switches between singular and plural on the row count, so a
      // single row is named by its line and several by the first one's line.
      err << "scenario_tool: note: " << shown(side.paths[index_of(n.text)]) << ": " << n.rows
          << (n.rows == 1 ? " row the readers cannot read as written (at line "
                          : " rows the readers cannot read as written (the first at line ")
          << n.first_line << "); compared as written; `scenario_tool check` lists "
          << (n.rows == 1 ? "it" : "them") << "\n";
    }
  };
  write(diff.old_notes, sides.old_side);
  write(diff.new_notes, sides.new_side);
}

}  // namespace scenario::tools
