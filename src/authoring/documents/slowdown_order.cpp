/*
 * Writes and reads the slow-down order form. order_lines lays down the fixed title and head and
 * the order sentence with category and number. It then adds table rows built cell by cell by
 * row_line at the kColumns widths, so each bar lands on kOrderBars, and ends with the legend.
 * read_order takes the text in one pass: head lines go through read_head until the table's title
 * line, and the rule under that title opens the table. Each line up to the next rule is checked
 * against the bars, split into cells and read into an OrderRow; lines it cannot take are listed as
 * problems and the read goes on.
 */
#include "authoring/documents/slowdown_order.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "authoring/documents/layout_text.h"
#include "sources/text_lines.h"

namespace scenario::authoring {
namespace {

using namespace layout_text;

constexpr std::string_view kBlankRow =
    " |   |                            |            |          |         |            |";
constexpr std::string_view kRule =
    " |___|____________________________|____________|__________|_________|____________|";
// Widths between bars, in column order; with the leading blank and seven bars they make the
// 82-character line that kOrderBars describes.
constexpr std::array<size_t, 6> kColumns = {3, 28, 12, 10, 9, 12};
constexpr std::string_view kSentenceStart = "  Si ordina al macchinista del treno ";
constexpr std::string_view kSentenceEnd = " di effettuare i seguenti rallentamenti";
constexpr std::string_view kLineLabel = "  Linea  ";

constexpr std::string_view kLegend[] = {
    "              Prescrizioni specifiche",
    " A - Da rispettare con tutto il treno (per i treni viaggiatori)",
    " B - Interessa anche la stazione di.......",
    " D - Rallentamneto N. ... e N. ...  sono contigui",
    " C - Da rispettare dalle ore ....  alle ore ..... di tutti",
    "     i giorni esclusi i seguenti:.........",
};

std::string number_cell(int n) {
  // Numbers below 10 stand centred in the three characters; larger ones are right-aligned, and
  // from 1000 up only the last three digits show.
  return n < 10 ? fmt::format(" {} ", n) : right(std::to_string(n), kColumns[0]);
}

// Each value follows a fixed run of blanks and is cut to its cell: with two blanks before it, a
// name longer than OrderWidths::kBetween (26) loses its end. The prescriptions cell is always left
// blank.
std::string row_line(const OrderRow& r) {
  return table_line({
      number_cell(r.number),
      fit("  " + r.between, kColumns[1]),
      fit("    " + order_kilometre(r), kColumns[2]),
      fit("    " + std::to_string(r.speed), kColumns[3]),
      fit("  " + std::to_string(r.length_m), kColumns[4]),
      fit("", kColumns[5]),
  });
}

bool is_rule(std::string_view line) {
  const std::vector<std::string_view> cells = cells_of(line);
  if (cells.empty()) return false;
  for (std::string_view c : cells) {
    // An empty cell, from two bars side by side, is not a rule, so a rule needs every cell filled
    // with underscores.
    if (c.empty() || c.find_first_not_of('_') != std::string_view::npos) return false;
  }
  return true;
}

void read_head(std::string_view line, ParsedOrder& order) {
  const std::string_view label = trimmed(kLineLabel);
  // Only the first line that starts with the label gives the name; later ones are passed over.
  if (trimmed(line).substr(0, label.size()) == label && order.line_name.empty()) {
    order.line_name = std::string(trimmed(trimmed(line).substr(label.size())));
  }
  const size_t start = line.find(trimmed(kSentenceStart));
  const size_t end = line.find(trimmed(kSentenceEnd));
  // Both halves of the sentence must stand on this one line, the start before the end, or the line
  // gives no train.
  if (start == std::string_view::npos || end == std::string_view::npos) return;
  const size_t from = start + trimmed(kSentenceStart).size();
  if (end < from) return;
  const std::string_view who = trimmed(line.substr(from, end - from));
  // The number is the last word; the category may have blanks of its own.
  const size_t gap = who.find_last_of(' ');
  // Example: "R VEL 2231" gives number "2231" and category "R VEL"; a lone word sets only the
  // number and leaves any category already read.
  order.train_number = std::string(gap == std::string_view::npos ? who : who.substr(gap + 1));
  if (gap != std::string_view::npos) order.category = std::string(trimmed(who.substr(0, gap)));
}

}  // namespace

std::string order_kilometre(const OrderRow& row) {
  if (row.whole_km) {
    // A whole kilometre shows the post before the start, rounded down also below zero: 67300 m
    // gives "67" and -1200 m gives "-2".
    const int64_t km = row.start_m >= 0 ? row.start_m / 1000 : -((-row.start_m + 999) / 1000);
    return std::to_string(km);
  }
  return kilometre_text(row.start_m);
}

std::vector<std::string> order_lines(std::string_view category, std::string_view train_number,
                                     std::string_view line_name,
                                     const std::vector<OrderRow>& rows) {
  std::vector<std::string> out = {
      "",
      "                               Modulo M. 3",
      "                           ORDINE DI RALLENTAMENTO",
      " " + std::string(80, '_'),
      std::string(kLineLabel) + std::string(line_name.substr(0, OrderWidths::kLineName)),
      "",
      fmt::format("{}{} {}{}", kSentenceStart, category, train_number, kSentenceEnd),
      "  " + std::string(79, '_'),
      " |   |                            |Inizio dopo |          |         |            |",
      " | N.|      FRA LE STAZIONI       | il cippo   | Velocita'|Lunghezza|Prescrizioni|",
      " |   |   (o nelle Stazioni di)    |chilometrico|          |   metri | specifiche |",
      std::string(kRule),
  };
  // At least kOrderTableLines lines, and two per row: 3 rows give 26 lines with rows at 0, 2 and
  // 4, while 14 rows give 28.
  const size_t table = std::max(kOrderTableLines, 2 * rows.size());
  for (size_t k = 0; k < table; ++k) {
    out.push_back(k % 2 == 0 && k / 2 < rows.size() ? row_line(rows[k / 2])
                                                    : std::string(kBlankRow));
  }
  out.emplace_back(kRule);
  out.emplace_back();
  for (std::string_view l : kLegend) out.emplace_back(l);
  return out;
}

ParsedOrder read_order(std::string_view text) {
  ParsedOrder order;
  const std::vector<std::string_view> lines = split_lines(text);
  size_t k = 0;
  for (; k < lines.size(); ++k) {
    // Head values are read from every line up to and including the table's title line.
    read_head(lines[k], order);
    if (lines[k].find("FRA LE STAZIONI") == std::string_view::npos) continue;
    // Skips the rest of the title to the rule under it; the ++k after steps past that rule.
    while (++k < lines.size() && !is_rule(lines[k])) {
    }
    ++k;
    // With no rule under the title, k ends one past the last line, so has_table is false and the
    // row loop below never runs.
    order.has_table = k <= lines.size();
    break;
  }
  const std::vector<size_t> bars(std::begin(kOrderBars), std::end(kOrderBars));
  for (; k < lines.size(); ++k) {
    const std::string_view line = lines[k];
    // Problems name 1-based line numbers of the whole text.
    const int number = static_cast<int>(k) + 1;
    if (is_rule(line)) {
      order.foot_line = number;
      break;
    }
    if (blank(line)) continue;
    // A line with bars off their offsets is reported, but it is still read when its cell count is
    // right.
    if (!bars_at(line, bars)) {
      order.out_of_layout.push_back({number, "its bars stand off the table's columns"});
    }
    const std::vector<std::string_view> cells = cells_of(line);
    if (cells.size() != kColumns.size()) {
      order.unread.push_back(
          {number, fmt::format("{} cells where the table has {}", cells.size(), kColumns.size())});
      continue;
    }
    bool all_blank = true;
    for (std::string_view c : cells) all_blank = all_blank && blank(c);
    if (all_blank) {
      // Blank rows are skipped; the first one is kept as the place a missing slow-down is pointed
      // to.
      if (order.first_free_line == 0) order.first_free_line = number;
      continue;
    }
    OrderRow r;
    r.line = number;
    const auto n = small_number(trimmed(cells[0]));
    const auto km = read_kilometre(cells[2]);
    const auto v = small_number(trimmed(cells[3]));
    const auto len = small_number(trimmed(cells[4]));
    // The number may be unreadable and then reads as 0, but the kilometre, speed and length must
    // all read; the speed's cap keeps it within int.
    if (!km || !v || !len || *v > 9999) {
      order.unread.push_back(
          {number, "a kilometre, a speed or a length that is not a whole number"});
      continue;
    }
    r.number = n ? static_cast<int>(*n) : 0;
    r.between = std::string(trimmed(cells[1]));
    r.start_m = km->m;
    r.whole_km = km->whole_km;
    r.speed = static_cast<int>(*v);
    r.length_m = *len;
    order.rows.push_back(std::move(r));
  }
  // With no blank row the foot's rule stands in; with no foot either, both stay 0.
  if (order.first_free_line == 0 && order.foot_line != 0) order.first_free_line = order.foot_line;
  return order;
}

}  // namespace scenario::authoring
