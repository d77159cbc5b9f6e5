#include "authoring/reference/format_reference.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "authoring/route/footprints.h"
#include "authoring/route/value_names.h"
#include "authoring/text/spelling.h"
#include "model/cell_geometry.h"
#include "model/station_table.h"

namespace scenario::authoring {
namespace {

struct GlossaryEntry {
  std::string_view word;
  std::string_view meaning;
};

// The Italian words of the texts and of the files the builder writes. They
// stay Italian in the format; this is where an author looks them up.
constexpr GlossaryEntry kGlossary[] = {
    {"abbattimento",
     "a speed-reduction point: a cell with a speed (kind 12) or without (kind 13), from an "
     "abbattimento row or derived by the builder itself, with speed 180, around slow-downs and "
     "signals"},
    {"aderenza, aderenze",
     "adhesion: the adhesion value from a position on; \"[aderenze]\" is "
     "a header that means nothing"},
    {"Attendere", "\"please wait\": the builder window's only label during a run"},
    {"cartello indicatore, cartelli",
     "a text board beside the line: a cell of kind 14 and a train file slot for its text; "
     "\"[cartelli]\" is a header"},
    {"codici", "codes: \"ripetizione segnali 4 codici\" is a repetition with 4 codes"},
    {"curva, curve",
     "a curve of class 1 to 6 on one side, which bends the line plan; in \"curvas4\" s is "
     "sinistra (left), d destra (right)"},
    {"dati_, memorizza_, memo_",
     "the builder's operations: the writers of the texts (dati: data), the compile steps "
     "(memorizza: store), the cell writers"},
    {"due, tre, uno", "two, three, one"},
    {"Errore n.", "the reserved-slot message box \" Errore n. 1250\" / \" Errore n. 1251\""},
    {"fine", "end: \"[fine]\" closes both texts and means nothing"},
    {"generale", "general: \"[generale]\" starts what the readers read"},
    {"indicatori_vmax", "a pair of speed indicator boards: up to three speeds per side"},
    {"indicazioni", "indications: a header that means nothing"},
    {"linea",
     "the line: the line description (SCENARIO_linea.txt) and the line plan "
     "(SCENARIO_linea.dat)"},
    {"lunghezza percorso", "route length"},
    {"massa frenata", "braked mass: \"percentuale massa frenata\" is the braked-weight percentage"},
    {"montagna, montagne",
     "a \"mountain\" range: a stretch of cells that carry its type; with a type above 10, every "
     "fourth cell of the range also gets a marker (kind 11) when it is empty. The builder gives "
     "it no other meaning"},
    {"note", "the scenario notes, a document in Italian prose (_note.txt)"},
    {"numero vetture", "the number of coaches"},
    {"orologio", "the clock at the start of the run: hours, minutes, seconds"},
    {"pendenza, pendenze", "a gradient from its position on; \"[pendenze]\" is a header"},
    {"progressiva chilometrica",
     "a kilometric progressive: a triple of numbers for the kilometre posts, ordered and kept in "
     "train file slots 81 to 83"},
    {"rallentamento, rallentamenti",
     "a temporary slow-down: warning board, start and end cells with their speed; also the "
     "slow-down order form (_rallentamenti.txt)"},
    {"riferimento fine del file", "\"end of file reference\": the line after \"[fine]\""},
    {"ripetizione segnali",
     "signal repetition: its start, its end and the number of codes (4 or 9)"},
    {"sabbia", "the train's sand supply"},
    {"scheda treno", "the timetable sheet, a document for the driver (_scheda_treno.txt)"},
    {"segnale, segnali",
     "a signal: a cell with its aspects, types and time, and four approach "
     "cells before it"},
    {"sfondo", "background: the three background values of the line, kept in slot 85"},
    {"stazione, stazioni", "a station: its area, its stop cell and its slot in the train file"},
    {"sx, dx", "left-hand and right-hand side (sinistra, destra)"},
    {"treno", "train"},
    {"vel_limite, velocita", "speed limit; the line speed from a position on (stored as km/h / 5)"},
};

constexpr size_t kWrapWidth = 100;

std::string_view type_name(ValueType t) {
  switch (t) {
    case ValueType::kLong:
      return "long";
    case ValueType::kInteger:
      return "integer";
    case ValueType::kByte:
      return "byte";
    case ValueType::kText:
      return "text";
  }
  return "";
}

std::string range_text(const RowValue& v) {
  if (v.type == ValueType::kText) return fmt::format("{} .. {} characters", v.min, v.max);
  if (v.min == std::numeric_limits<int32_t>::min() && v.max == std::numeric_limits<int32_t>::max())
    return "any long";
  if (v.min == std::numeric_limits<int16_t>::min() && v.max == std::numeric_limits<int16_t>::max())
    return "any integer";
  return fmt::format("{} .. {}", v.min, v.max);
}

std::string key_test_text(const RowKind& k) {
  std::string words;
  for (std::string_view w : k.words) {
    if (w.empty()) continue;
    words += fmt::format("{}\"{}\"", words.empty() ? "" : " and ", w);
  }
  return fmt::format("contains {}, {}", words,
                     k.key_case == KeyCase::kExact ? "case counts" : "case ignored");
}

std::string anchor(std::string_view heading) {
  std::string a;
  for (const char c : heading) {
    if (c == ' ')
      a += '-';
    else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')
      a += c;
    else if (c >= 'A' && c <= 'Z')
      a += lower_ascii(c);
  }
  return a;
}

constexpr Zone kZones[] = {Zone::kLineGeneral, Zone::kLineFeature, Zone::kTrain};

// Words of `text` in lines of at most kWrapWidth, each line after `indent`.
std::string wrapped(std::string_view text, std::string_view indent) {
  std::string out, line;
  size_t i = 0;
  while (i < text.size()) {
    const size_t end = std::min(text.find(' ', i), text.size());
    const std::string_view word = text.substr(i, end - i);
    if (!line.empty() && indent.size() + line.size() + 1 + word.size() > kWrapWidth) {
      out += fmt::format("{}{}\n", indent, line);
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
    i = end + 1;
  }
  if (!line.empty()) out += fmt::format("{}{}\n", indent, line);
  return out;
}

std::string capitalized(std::string_view s) {
  std::string c(s);
  if (!c.empty() && c[0] >= 'a' && c[0] <= 'z') c[0] = static_cast<char>(c[0] - 'a' + 'A');
  return c;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && contains_ignoring_case(a, b);
}

void markdown_file_rules(std::string* md) {
  *md += "## The whole text\n\n| Topic | Rule |\n|---|---|\n";
  for (const FileRule& r : file_rules()) *md += fmt::format("| {} | {} |\n", r.topic, r.text);
}

void markdown_zones(std::string* md) {
  *md +=
      "\n## Sections\n\nEach text is read in sections; each section has its own key words and "
      "its own rule for hyphens.\n";
  for (const Zone z : kZones) {
    const ZoneRules& r = zone_rules(z);
    std::string headers;
    for (std::string_view h : r.header_lines) {
      headers += fmt::format("{}`{}`", headers.empty() ? "" : ", ", h);
    }
    *md += fmt::format(
        "\n### {}\n\n- Starts {}.\n- Ends {}.\n- Keys: {}.\n- Hyphens: {}.\n"
        "- Header lines of the carried texts: {}.\n",
        r.title, r.starts, r.ends, r.key_rule, r.hyphen_rule, headers);
  }
}

void markdown_key_words(std::string* md) {
  *md +=
      "\n## Key words\n\nIn the order the readers test them.\n\n"
      "| Key | Section | Recognised when the key item | Values | What it is |\n"
      "|---|---|---|---|---|\n";
  for (const RowKind& k : row_kinds()) {
    *md += fmt::format("| [`{}`](#{}) | {} | {} | {} | {} |\n", k.key, anchor(k.key),
                       zone_rules(k.zone).title, key_test_text(k), k.values.size(), k.summary);
  }
}

// The value items of a carried row, without its key: the carried rows are
// plain (no quotes, no blank-separated values).
std::vector<std::string> value_items(std::string_view row) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= row.size()) {
    const size_t comma = std::min(row.find(',', start), row.size());
    std::string_view item = row.substr(start, comma - start);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    out.emplace_back(item);
    start = comma + 1;
  }
  out.erase(out.begin());
  return out;
}

}  // namespace

std::string footprint_sentence(RowId id) {
  if (id == RowId::kSignal || id == RowId::kSlowDown) {
    const RowKind& k = row_kind(id);
    const std::vector<std::string> items = value_items(k.example);
    const int64_t cell = point_cell(static_cast<double>(std::stoll(items[0])));
    return fmt::format("The example marks {}.", footprint_text(row_footprint(id, items, cell)));
  }
  if (id == RowId::kStation) {
    // The stop of the patterns: a kind whose area reaches half its length
    // on either side of the position, without end_extension.
    const std::vector<std::string> items = value_items(row_patterns(id)[1].row);
    StationRecord r;
    r.station_kind = static_cast<uint8_t>(std::stoi(items[1]));
    const int32_t position = std::stoi(items[0]), length = std::stoi(items[2]);
    r.area_start_m = position - length / 2;
    r.area_end_m = position + length / 2;
    return fmt::format("{} (a stop, kind {}, {} m long at {} m) marks {}.", items.back(),
                       r.station_kind, length, position, footprint_text(station_footprint(r)));
  }
  return "";
}

namespace {

constexpr std::string_view kPatternsNote =
    "The carried scenario is the only authority for these values: its rows below are patterns "
    "to copy. What station_kind beyond the area layout, flag_a, the two groups, stop_value, the "
    "signal types and aspects mean belongs to the simulator; the builder stores them as read.";

void markdown_row_kind(const RowKind& k, std::string* md) {
  *md += fmt::format("\n### {}\n\n{}. Section: {}; recognised when the key item {}.\n\n", k.key,
                     capitalized(k.summary), zone_rules(k.zone).title, key_test_text(k));
  *md +=
      "| # | Value | Type | Unit | Range | What the builder does with it |\n"
      "|---|---|---|---|---|---|\n";
  for (size_t i = 0; i < k.values.size(); ++i) {
    const RowValue& v = k.values[i];
    *md += fmt::format("| {} | `{}` | {} | {} | {} | {} |\n", i + 1, v.name, type_name(v.type),
                       v.unit, range_text(v), v.effect);
  }
  if (!k.details.empty()) *md += fmt::format("\n{}\n", k.details);
  if (const std::string fp = footprint_sentence(k.id); !fp.empty()) {
    *md += fmt::format("\n**What it occupies** (the preview shows it on hover). {}\n", fp);
  }
  *md += fmt::format("\n```text\n{}\n```\n", k.example);
  const std::span<const RowPattern> patterns = row_patterns(k.id);
  if (patterns.empty()) return;
  *md +=
      fmt::format("\n**Patterns from the carried scenario.** {}\n\n| Pattern | Row |\n|---|---|\n",
                  kPatternsNote);
  for (const RowPattern& p : patterns) *md += fmt::format("| {} | `{}` |\n", p.role, p.row);
}

void markdown_names(std::string_view title, std::span<const InspectName> names, std::string* md) {
  *md += fmt::format("\n### {}\n\n| Name | Where | Meaning |\n|---|---|---|\n", title);
  for (const InspectName& n : names) {
    *md += fmt::format("| `{}` | {} | {} |\n", n.name, n.applies_to, n.meaning);
  }
}

void markdown_inspect(std::string* md) {
  *md +=
      "\n## What `inspect` prints\n\n"
      "`scenario_tool inspect FILE` prints a compiled file with the value names of the rows "
      "above; `--json` prints the same names as keys, `--csv` as columns. The keys below are "
      "stable. A cell in use also carries `index`, `metres`, `kind` and `kind_name`; a slot "
      "`slot` and `role`. In the text and JSON output a cell or slot shows only the names that "
      "apply to it; the CSV has every column, empty where a name does not apply.\n\n"
      "Cell kinds: 0 empty, 1 signal, 2 slow-down end, 3 slow-down start, 4 slow-down warning "
      "board, 5 before warning board, 6 speed indicator board, 10 station stop, 11 montagna "
      "marker, 12 abbattimento point, 13 abbattimento point without speed, 14 text board.\n";
  markdown_names("Cell grid (`*.dat`)", cell_names(), md);
  *md +=
      "\nThe JSON of a cell grid also holds the profiles as runs (`line_speed_kmh`, "
      "`gradient_per_mille`, `adhesion`, `montagna_type`), each run with `first_cell`, "
      "`last_cell`, `from_m`, `to_m` and `value`.\n";
  markdown_names("Train file (`*.sim`)", slot_names(), md);
  markdown_names("Line plan (`*_linea.dat`)", plan_names(), md);
}

void markdown_check_rules(std::string* md) {
  *md +=
      "\n## Rules of `check`\n\nEvery rule `check` reports, with its severity, an example, "
      "its fix and the builder's codes it tells, is on its own page: "
      "[the rules of check](check-rules.md).\n";
}

void markdown_running_times(std::string* md) {
  *md +=
      "\n## Running times\n\n"
      "`check` (its rule `schedule-too-fast`), `times`, the page of `preview` and `documents` "
      "take the legs of the train description and their fastest runs from one computation, so "
      "that they always agree.\n\n"
      "- **Legs.** A leg runs between two consecutive stations with a time (a `stazione` whose "
      "hours, minutes and seconds are not 0, 0, 0; 0, 0, 0 marks a station passed without "
      "stopping, which ends no leg). Its scheduled time is the second time less the first.\n"
      "- **Limit.** The limit at each point is the lowest of the line speed and every slow-down "
      "in force. A `velocita` row holds from the start of the cell where the builder begins to "
      "store it (50 × round(position_m / 50) m) up to the next row, at the speed the cells keep "
      "(steps of 5 km/h: 72 km/h runs at 70); a later row at the same start replaces an earlier "
      "one. A `rallentamento` holds from `start_m` to `start_m + length_m` at its `speed_kmh`. "
      "Where no line speed holds (before the first `velocita` row, or one at 0 km/h) nothing "
      "bounds the train, a slow-down included; a slow-down at 0 km/h bounds nothing.\n"
      "- **Train.** A point, at rest at both ends of the leg, never above the limit where it "
      "stands. It speeds up at most at `--accel` and slows down at most at `--brake` (m/s²): it "
      "is down to a lower limit where that limit starts and speeds up only past a higher one's "
      "start. Without these options both rates are unbounded: every stretch is run at its "
      "limit, and a stretch without a limit takes no time; with a rate, such a stretch is run "
      "at the rates alone.\n"
      "- **Dwell.** `--dwell` seconds (default 0) are added to each leg that ends at a stop, but "
      "not to the leg that ends at the last station with a time, whose time is an arrival.\n"
      "- **Not modelled.** The train's length, its traction curve, the gradient, adhesion and "
      "curves: the fastest run is a bound no real run beats, not a forecast.\n"
      "- **Whole seconds.** A leg's fastest run is its time rounded down to the second (a "
      "millionth of a second is allowed for the rounding of square roots), plus the dwell. "
      "`schedule-too-fast` warns where the scheduled time is below it. The slack is the "
      "scheduled time less the fastest run; its share is the slack as a percentage of the "
      "fastest run, to one decimal (none for a run of 0 s).\n"
      "- **Not judged.** The legs on either side of a station listed out of route order "
      "(`station-order`), a leg whose time goes backwards (`station-time-order`), and every "
      "leg while a `velocita` or `rallentamento` row has a fault of its own (its speeds are "
      "not those the builder reads).\n";
}

void markdown_documents(std::string* md) {
  *md +=
      "\n## The player's documents\n\n"
      "`scenario_tool documents` writes the timetable sheet and the slow-down order form from "
      "the train description, in these layouts; `check` compares the ones in a scenario's "
      "folder with it (`document-drift`). Both are plain text of fixed-width columns between "
      "bars; a value too wide for its cell is cut there, so that the bars stay in their "
      "columns.\n\n"
      "### Timetable sheet (`timetable_sheet.txt`)\n\n"
      "Lines 1 to 16: two empty lines; the header box, three cells 19, 45 and 14 wide (\"TRENO "
      "n.\" and the train's number; \"da: \" and the origin over \"a: \" and the destination, "
      "the colons one above the other; the speed class over the braked mass in percent, both "
      "centred); the boxes \"CLASSIFICAZIONE\" (the category, centred) and \"MASSA BLOCCATA\" "
      "(the blocked mass after six blanks); an empty line; the table's head. Then one table "
      "row per point, in kilometre order, two blank rows, the foot and an empty line: 20 lines "
      "more than rows. Every table line is 83 characters: a blank and seven columns between "
      "bars at offsets 1, 7, 13, 24, 30, 59, 76 and 82.\n\n"
      "| Column | Width | Content | Layout |\n|---|---|---|---|\n"
      "| Vel. Lim. | 5 | the stored line speed, km/h, where it changes (repeats dropped) | "
      "right-aligned in 4, one blank |\n"
      "| Vel. Marc. | 5 | a second speed on the same rows | right-aligned in 3, two blanks |\n"
      "| Progr Km | 10 | the kilometre: `0` at 0 m, else `19+500` | left-aligned |\n"
      "| No Rs | 5 | blank | |\n"
      "| Localita' di Servizio | 28 | the station's name (at most 27 characters), `Cartello "
      "indicatore` on a row of a speed change alone | one blank, left-aligned |\n"
      "| Orario | 16 | `hh,mm` (hours modulo 24): a stop ` 18,43   18,44  `, the first "
      "station `         18,20  `, a station passed and the last `     18,21      `, a board "
      "row blank | a time starting at offset 3 or less is an arrival, 4 to 6 a single time, "
      "7 or more a departure; hours of one digit are read too |\n"
      "| Rec | 5 | a small number on some station rows | two blanks, left-aligned |\n\n"
      "A station's row stands at its position; the first timed station shows its departure, "
      "each stop its arrival (the departure less `--dwell`, 60 s by default, down to the "
      "minute) and departure, the last timed station its time as one time, and a station "
      "passed the minute at which the fastest run between the stops around it reaches it, "
      "scaled to the scheduled time.\n\n"
      "### Slow-down order form (`slowdown_order.txt`)\n\n"
      "Lines 1 to 12: an empty line, \"Modulo M. 3\", \"ORDINE DI RALLENTAMENTO\", a rule, "
      "`  Linea  ` and the line's name (the first and the last station), an empty line, "
      "`  Si ordina al macchinista del treno ` with the category, a blank and the number, "
      "then ` di effettuare i seguenti rallentamenti`, a rule and the table's head. Slow-down "
      "k stands on table line 2k - 1 (line 11 + 2k), blank rows between and after; the table "
      "has 26 lines, or twice the slow-downs where that is more. Then the foot, an empty "
      "line and the six lines of the legend, without an empty line after. Every table line "
      "is 82 characters: a blank and six columns between bars at offsets 1, 5, 34, 47, 58, "
      "68 and 81.\n\n"
      "| Column | Width | Content | Layout |\n|---|---|---|---|\n"
      "| N. | 3 | the number, in route order | ` 1 `, from 10 on ` 10` |\n"
      "| FRA LE STAZIONI | 28 | the last station at or before the start, `-`, the first at "
      "or past the end (at most 26 characters) | two blanks, left-aligned |\n"
      "| Inizio dopo il cippo chilometrico | 12 | `67` on a whole kilometre (read back as any "
      "start after post 67, up to 67+999), else `67+300` | four blanks, left-aligned |\n"
      "| Velocita' | 10 | the speed, km/h | four blanks, left-aligned |\n"
      "| Lunghezza metri | 9 | the length, m | two blanks, left-aligned |\n"
      "| Prescrizioni specifiche | 12 | blank | |\n\n"
      "### What `document-drift` compares\n\n"
      "Each station of the train description with a readable row needs a sheet row at its "
      "kilometre (names are not compared: a sheet abbreviates them). The first timed "
      "station's and each stop's departure, and the last timed station's time, must show the "
      "same minute; a stop shown with one time, and a station passed shown with an arrival "
      "or a departure, are drift. Each slow-down needs an order row of the same start, speed "
      "and length, and each order row a slow-down. A table line whose bars stand off their "
      "columns, or that cannot be read as a row, is one warning. Rows at kilometres without a "
      "station, the speed columns and the times of stations passed are not compared; nor is "
      "a document without its layout's table.\n";
}

void markdown_glossary(std::string* md) {
  *md +=
      "\n## Glossary\n\nThe Italian words of the texts and of the builder, which stay as "
      "they are.\n\n| Word | Meaning |\n|---|---|\n";
  for (const GlossaryEntry& g : kGlossary) {
    *md += fmt::format("| {} | {} |\n", g.word, g.meaning);
  }
}

}  // namespace

std::string format_reference_markdown() {
  std::string md =
      "# The description texts: a reference for authors\n\n"
      "<!-- Generated by `scenario_tool explain --markdown`; do not edit by hand. The content "
      "lives in src/compiler/row_kinds.cpp and src/authoring/route/value_names.cpp. -->\n\n"
      "A scenario is two texts: the **line description** (`SCENARIO_linea.txt`: route length, "
      "progressives, gradients, curves, montagna ranges, boards) and the **train description** "
      "(`SCENARIO_TRAIN-.txt`: train values, speed and adhesion profiles, stations, signals, "
      "slow-downs). `scenario_tool compile` turns them into the line plan, the train file and "
      "the cell grid, as the builder does. `scenario_tool explain KEY` prints one row kind of "
      "this document, `scenario_tool explain` lists every key word.\n\n"
      "- [The whole text](#the-whole-text)\n- [Sections](#sections)\n"
      "- [Key words](#key-words)\n- [Row kinds](#row-kinds)\n"
      "- [What `inspect` prints](#what-inspect-prints)\n- [Rules of `check`](#rules-of-check)\n"
      "- [Running times](#running-times)\n"
      "- [The player's documents](#the-players-documents)\n"
      "- [Glossary](#glossary)\n\n";
  markdown_file_rules(&md);
  markdown_zones(&md);
  markdown_key_words(&md);
  md +=
      "\n## Row kinds\n\nValues are listed in the order the reader takes them. A value outside "
      "its type fails the read (code 25); one inside its type but outside its range is "
      "accepted and almost always a mistake.\n";
  for (const Zone z : kZones) {
    md += fmt::format("\n<!-- {} -->\n", zone_rules(z).title);
    for (const RowKind& k : row_kinds(z)) markdown_row_kind(k, &md);
  }
  markdown_inspect(&md);
  markdown_check_rules(&md);
  markdown_running_times(&md);
  markdown_documents(&md);
  markdown_glossary(&md);
  return md;
}

std::string row_kind_text(const RowKind& k) {
  std::string s = fmt::format("{}: {}\n", k.key, k.summary);
  s += wrapped(fmt::format("{}; the key item {}.", zone_rules(k.zone).title, key_test_text(k)),
               "  ");
  s += "\nvalues, in order:\n";
  size_t name_width = 0;
  for (const RowValue& v : k.values) name_width = std::max(name_width, v.name.size());
  for (size_t i = 0; i < k.values.size(); ++i) {
    const RowValue& v = k.values[i];
    s += fmt::format("  {:>2}  {:<{}}  {:<7}  {:<9}  {}\n", i + 1, v.name, name_width,
                     type_name(v.type), v.unit.empty() ? "-" : v.unit, range_text(v));
    s += wrapped(v.effect, "      ");
  }
  if (!k.details.empty()) s += "\nrules:\n" + wrapped(k.details, "  ");
  if (const std::string fp = footprint_sentence(k.id); !fp.empty()) {
    s += "\noccupies:\n" + wrapped(fp, "  ");
  }
  s += fmt::format("\nexample:\n  {}\n", k.example);
  const std::span<const RowPattern> patterns = row_patterns(k.id);
  if (!patterns.empty()) {
    s += "\npatterns from the carried scenario:\n" + wrapped(kPatternsNote, "  ");
    for (const RowPattern& p : patterns) s += fmt::format("  {}\n    {}\n", p.role, p.row);
  }
  return s;
}

std::string key_word_list() {
  std::string s;
  size_t width = 0;
  for (const RowKind& k : row_kinds()) width = std::max(width, k.key.size());
  for (const Zone z : kZones) {
    s += fmt::format("{}{}:\n", s.empty() ? "" : "\n", zone_rules(z).title);
    for (const RowKind& k : row_kinds(z)) {
      s += fmt::format("  {:<{}}  {}\n", k.key, width, k.summary);
    }
  }
  return s;
}

std::vector<const RowKind*> find_row_kinds(std::string_view word) {
  std::vector<const RowKind*> found;
  for (const RowKind& k : row_kinds()) {
    if (equal_ignoring_case(k.key, word)) return {&k};
  }
  if (word.empty()) return found;
  for (const RowKind& k : row_kinds()) {
    if (key_matches(k, word)) found.push_back(&k);
  }
  return found;
}

std::vector<std::string> closest_key_words(std::string_view word, size_t count) {
  std::vector<std::string_view> keys;
  for (const RowKind& k : row_kinds()) keys.push_back(k.key);
  return closest_words(word, keys, count, Prefer::kContaining);
}

const ZoneRules* header_line_zone(std::string_view word) {
  for (const Zone z : kZones) {
    const ZoneRules& r = zone_rules(z);
    for (std::string_view h : r.header_lines) {
      if (equal_ignoring_case(h, word)) return &r;
    }
  }
  return nullptr;
}

}  // namespace scenario::authoring
