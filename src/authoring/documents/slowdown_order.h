#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The slow-down order form: the printed form's title, the line's name, the
// order sentence with the train's category and number, a table of six
// columns, 3, 28, 12, 10, 9 and 12 characters wide between bars, with one
// slow-down on every other line, and the legend of the prescriptions. As
// with the timetable sheet, the writer keeps every cell at its width and
// the reader takes what a player may have written.
namespace scenario::authoring {

struct OrderRow {
  int number = 0;
  /// The stations that enclose the stretch, joined by "-".
  std::string between;
  /// "Inizio dopo il cippo chilometrico": a whole kilometre k stands for a
  /// start after post k, anywhere in [1000 k, 1000 k + 1000).
  int64_t start_m = 0;
  bool whole_km = false;
  int speed = 0;
  int64_t length_m = 0;
  /// The line of the form the row was read from (1-based); 0 when made.
  int line = 0;
};

/// The widest value each place holds; a longer one is cut.
struct OrderWidths {
  static constexpr size_t kBetween = 26;
  /// The line's name stays within the form's rule.
  static constexpr size_t kLineName = 72;
};

/// The bars of a table line, offsets from 0; a line is 82 characters.
inline constexpr size_t kOrderBars[] = {1, 5, 34, 47, 58, 68, 81};

/// Table lines the form always has: more slow-downs than half of them make
/// the table longer.
inline constexpr size_t kOrderTableLines = 26;

/// The form's lines (without line ends): slow-down k on the table's line
/// 2k - 1, blank rows between and after; no empty line after the legend.
std::vector<std::string> order_lines(std::string_view category, std::string_view train_number,
                                     std::string_view line_name, const std::vector<OrderRow>& rows);

struct OrderProblem {
  int line = 0;
  std::string what;
};

struct ParsedOrder {
  std::string category;
  std::string train_number;
  std::string line_name;
  std::vector<OrderRow> rows;
  bool has_table = false;
  /// The first blank table line, else the foot's (0: no table): where a
  /// missing slow-down is reported.
  int first_free_line = 0;
  /// The line of the table's foot (0: none found).
  int foot_line = 0;
  std::vector<OrderProblem> out_of_layout;
  std::vector<OrderProblem> unread;
};

/// The form's values from its text (line ends CR LF or LF).
ParsedOrder read_order(std::string_view text);

/// The start as the form shows it: "67" on a whole kilometre, else "67+300".
std::string order_kilometre(const OrderRow& row);

}  // namespace scenario::authoring
