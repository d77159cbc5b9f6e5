/*
 * Writes and reads the timetable sheet. sheet_lines lays down the header boxes and the table head,
 * then one row_line per SheetRow with cells cut to kColumns, and closes with two blank rows, a
 * rule and an empty line. read_sheet first scans every line for the header boxes with read_header.
 * It then finds the table by its "Progr Km" head and the rule under it, and reads each line up to
 * the next rule into a SheetRow. A line it cannot take is listed as a problem with its 1-based
 * number and skipped, and the read goes on.
 */
#include "authoring/documents/timetable_sheet.h"

#include <fmt/format.h>

#include <array>

#include "authoring/documents/layout_text.h"
#include "sources/text_lines.h"

namespace scenario::authoring {
namespace {

using namespace layout_text;

constexpr std::string_view kBlankRow =
    " |     |     |          |     |                            |                |     |";
constexpr std::string_view kRule =
    " |_____|_____|__________|_____|____________________________|________________|_____|";
// Widths between bars: limit speed, second speed, kilometre, a column written blank and never
// read, station name, times and the abbreviation.
constexpr std::array<size_t, 7> kColumns = {5, 5, 10, 5, 28, 16, 5};

// Where a time stands in the 16 characters of "Orario": the arrival at 1,
// a single time at 5, the departure at 9.
constexpr size_t kArrivalAt = 1, kSingleAt = 5, kDepartureAt = 9;

std::string speed_text(const std::optional<int>& v) {
  // No speed leaves its cell blank.
  return v ? std::to_string(*v) : std::string();
}

std::string orario(const SheetRow& r) {
  // Starts as 16 blanks, and each five-character "hh,mm" overwrites its place: an arrival at 18,20
  // and a departure at 18,21 give " 18,20   18,21  ".
  std::string cell(kColumns[5], ' ');
  const auto put = [&cell](size_t at, int64_t s) { cell.replace(at, 5, sheet_time(s)); };
  if (r.arrival_s) put(kArrivalAt, *r.arrival_s);
  if (r.single_s) put(kSingleAt, *r.single_s);
  if (r.departure_s) put(kDepartureAt, *r.departure_s);
  return cell;
}

std::string row_line(const SheetRow& r) {
  // The speeds are right-aligned in 4 and 3 characters, then padded to the column's 5 with one and
  // two blanks.
  return table_line({
      right(speed_text(r.speed), 4) + " ",
      right(speed_text(r.speed2), 3) + "  ",
      fit(sheet_kilometre(r.km_m), kColumns[2]),
      fit("", kColumns[3]),
      fit(" " + r.name, kColumns[4]),
      orario(r),
      fit("  " + r.rec, kColumns[6]),
  });
}

/// "18,20" or "8,05" (a player's hand), from the start of `text`; the
/// characters it took.
std::optional<std::pair<int64_t, size_t>> read_time(std::string_view text) {
  const size_t comma = text.find(',');
  // The comma must follow one or two hour digits and have two characters after it; a text with no
  // comma fails the same test, since npos is above 2.
  if (comma == 0 || comma > 2 || text.size() < comma + 3) return std::nullopt;
  const auto h = small_number(text.substr(0, comma));
  const auto m = small_number(text.substr(comma + 1, 2));
  if (!h || !m || *h > 23 || *m > 59) return std::nullopt;
  // Example: "8,05" gives (8·60+5)·60 = 29100 seconds and 4 characters taken.
  return std::pair{(*h * 60 + *m) * 60, comma + 3};
}

/// The times of an "Orario" cell by where they start; false when the cell
/// holds something else.
bool read_orario(std::string_view cell, SheetRow& r) {
  size_t i = 0;
  while (i < cell.size()) {
    if (cell[i] == ' ' || cell[i] == '\t') {
      ++i;
      continue;
    }
    const auto t = read_time(cell.substr(i));
    if (!t) return false;
    // The offset where a time begins picks its slot, with slack around the written places 1, 5 and
    // 9: up to 3 is the arrival, 4 to 6 the single time, and beyond that the departure.
    std::optional<int64_t>& slot = i <= 3 ? r.arrival_s : (i <= 6 ? r.single_s : r.departure_s);
    // A second time in the same slot makes the cell unreadable.
    if (slot) return false;
    slot = t->first;
    i += t->second;
  }
  // A blank cell reads as no time at all.
  return true;
}

// An empty cell is no speed and leaves `ok` alone; anything else must be a number up to 9999, else
// `ok` turns false, so one flag can gather both speed cells of a row.
std::optional<int> read_speed(std::string_view cell, bool* ok) {
  const std::string_view t = trimmed(cell);
  if (t.empty()) return std::nullopt;
  const auto v = small_number(t);
  if (!v || *v > 9999) {
    *ok = false;
    return std::nullopt;
  }
  return static_cast<int>(*v);
}

/// The values of the cell that follows `label` on the line: "da:" and "a:"
/// of the header box.
std::string after_label(std::string_view cell, std::string_view label) {
  const size_t at = cell.find(label);
  // A missing label gives an empty value.
  if (at == std::string_view::npos) return {};
  return std::string(trimmed(cell.substr(at + label.size())));
}

void read_header(const std::vector<std::string_view>& lines, SheetHeader& h) {
  // Every line is searched, so a later box of the same kind overwrites what an earlier one gave.
  for (size_t k = 0; k < lines.size(); ++k) {
    const std::vector<std::string_view> cells = cells_of(lines[k]);
    // The train box's first line has three cells (number, origin, speed class); the line under it
    // gives the destination and the braked percentage, whose "%" is dropped.
    if (cells.size() == 3 && cells[0].find("TRENO n.") != std::string_view::npos) {
      h.train_number = after_label(cells[0], "TRENO n.");
      h.origin = after_label(cells[1], "da:");
      h.speed_class = std::string(trimmed(cells[2]));
      if (k + 1 < lines.size()) {
        const std::vector<std::string_view> next = cells_of(lines[k + 1]);
        if (next.size() == 3) {
          h.destination = after_label(next[1], "a:");
          std::string_view p = trimmed(next[2]);
          if (!p.empty() && p.back() == '%') p.remove_suffix(1);
          h.braked_percent = std::string(trimmed(p));
        }
      }
    }
    // The category and the blocked mass stand under their boxes' titles.
    if (cells.size() == 3 && cells[0].find("CLASSIFICAZIONE") != std::string_view::npos &&
        k + 1 < lines.size()) {
      const std::vector<std::string_view> next = cells_of(lines[k + 1]);
      if (next.size() == 3) {
        h.category = std::string(trimmed(next[0]));
        h.blocked_mass = std::string(trimmed(next[2]));
      }
    }
  }
}

bool is_rule(std::string_view line) {
  const std::vector<std::string_view> cells = cells_of(line);
  if (cells.empty()) return false;
  for (std::string_view c : cells) {
    if (c.empty() || c.find_first_not_of('_') != std::string_view::npos) return false;
  }
  return true;
}

}  // namespace

std::string sheet_time(int64_t seconds) {
  constexpr int64_t kMinutesPerDay = 24 * 60;
  // Seconds become minutes of the day, wrapped into 0 to 1439 also below zero: 90000 s is 1500 min
  // and shows as "01,00", while -60 s shows "23,59".
  const int64_t minutes = ((seconds / 60) % kMinutesPerDay + kMinutesPerDay) % kMinutesPerDay;
  return fmt::format("{:02},{:02}", minutes / 60, minutes % 60);
}

// Position 0 shows as a bare "0"; elsewhere 500 m shows as "0+500".
std::string sheet_kilometre(int64_t m) { return m == 0 ? std::string("0") : kilometre_text(m); }

std::vector<std::string> sheet_lines(const SheetHeader& h, const std::vector<SheetRow>& rows) {
  using W = SheetWidths;
  // Header values are cut to their SheetWidths before being fitted, so the boxes' bars stay in
  // place.
  std::vector<std::string> out = {
      "",
      "",
      "  ___________________                                               ______________",
      " |                   |                    SCHEDA                   |              |",
      " |" + fit("   TRENO n." + h.train_number.substr(0, W::kTrainNumber), 19) + "|" +
          fit(std::string(19, ' ') + "da: " + h.origin.substr(0, W::kOrigin), 45) + "|" +
          centred(h.speed_class, 14) + "|",
      " |___________________|" +
          fit(std::string(20, ' ') + "a: " + h.destination.substr(0, W::kDestination), 45) + "|" +
          centred(h.braked_percent.substr(0, W::kBrakedPercent) + "%", 14) + "|",
      "                                                                   |______________|",
      "  ___________________                ___________________",
      " |  CLASSIFICAZIONE  |              |  MASSA BLOCCATA   |       ",
      " |" + centred(h.category, 19) + "|              |" +
          fit("      " + h.blocked_mass.substr(0, W::kBlockedMass), 19) + "|",
      " |___________________|              |___________________|",
      "",
      "  " + std::string(80, '_'),
      " | Vel.| Vel.| Progr Km |  No |   Localita' di  Servizio   |     Orario     | Rec |",
      " | Lim.|Marc.|          |  Rs |                            |                |     |",
      std::string(kRule),
  };
  for (const SheetRow& r : rows) out.push_back(row_line(r));
  // Two blank rows always follow the last station before the closing rule.
  out.emplace_back(kBlankRow);
  out.emplace_back(kBlankRow);
  out.emplace_back(kRule);
  out.emplace_back();
  return out;
}

ParsedSheet read_sheet(std::string_view text) {
  ParsedSheet sheet;
  const std::vector<std::string_view> lines = split_lines(text);
  // The header is read over the whole text, wherever the table lies.
  read_header(lines, sheet.header);
  // The table starts after the rule under the head that names "Progr Km"
  // and ends at the next rule.
  size_t k = 0;
  for (; k < lines.size(); ++k) {
    if (lines[k].find("Progr Km") == std::string_view::npos) continue;
    while (++k < lines.size() && !is_rule(lines[k])) {
    }
    ++k;
    // has_table is false when no rule follows the head; k then sits past the last line and no row
    // is read.
    sheet.has_table = k <= lines.size();
    break;
  }
  const std::vector<size_t> bars(std::begin(kSheetBars), std::end(kSheetBars));
  for (; k < lines.size(); ++k) {
    // The rule is tested before the blank check, so the foot ends the table at once.
    if (is_rule(lines[k])) break;
    const std::string_view line = lines[k];
    const int number = static_cast<int>(k) + 1;
    if (blank(line)) continue;
    const std::vector<std::string_view> cells = cells_of(line);
    // Bars out of place are reported, yet the row is still read if its cell count is right.
    if (!bars_at(line, bars)) {
      sheet.out_of_layout.push_back({number, "its bars stand off the table's columns"});
    }
    if (cells.size() != kColumns.size()) {
      sheet.unread.push_back(
          {number, fmt::format("{} cells where the table has {}", cells.size(), kColumns.size())});
      continue;
    }
    bool all_blank = true;
    for (std::string_view c : cells) all_blank = all_blank && blank(c);
    // The blank rows the writer adds after the stations are skipped without a problem.
    if (all_blank) continue;
    SheetRow r;
    r.line = number;
    bool ok = true;
    r.speed = read_speed(cells[0], &ok);
    r.speed2 = read_speed(cells[1], &ok);
    // Both speeds are read before `ok` is checked, so either one failing rejects the row.
    if (!ok) {
      sheet.unread.push_back({number, "a speed that is not a whole number"});
      continue;
    }
    // A bare kilometre such as "12" reads as 12000 m; whether only a whole kilometre was written
    // is not kept on the sheet.
    const auto km = read_kilometre(cells[2]);
    if (!km) {
      sheet.unread.push_back(
          {number, fmt::format("\"{}\" is not a kilometre", std::string(trimmed(cells[2])))});
      continue;
    }
    r.km_m = km->m;
    r.name = std::string(trimmed(cells[4]));
    if (!read_orario(cells[5], r)) {
      sheet.unread.push_back(
          {number, fmt::format("\"{}\" is not a time or two", std::string(trimmed(cells[5])))});
      continue;
    }
    r.rec = std::string(trimmed(cells[6]));
    sheet.rows.push_back(std::move(r));
  }
  // When the foot's rule ended the loop, this is its 1-based line; otherwise it lies past the
  // text's end.
  sheet.foot_line = static_cast<int>(k) + 1;
  return sheet;
}

}  // namespace scenario::authoring
