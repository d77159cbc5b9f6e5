#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The driver's timetable sheet: a header box (train number, origin and
// destination, speed class, braked mass in percent), the category and
// blocked-mass boxes, and a table of seven columns, 5, 5, 10, 5, 28, 16 and
// 5 characters wide between bars, one row per point of the route. The
// writer keeps every cell at its width, cutting what does not fit, so that
// a player's fixed-width view never breaks; the reader takes what a player
// or an older tool may have written (1- or 2-digit hours, a row whose bars
// moved) and tells the lines it could not read as rows.
namespace scenario::authoring {

/// One table row. Times are seconds of the day; the sheet shows hours and
/// minutes only.
struct SheetRow {
  int64_t km_m = 0;
  /// "Vel. Lim." and "Vel. Marc.": km/h where a new speed begins.
  std::optional<int> speed, speed2;
  std::string name;
  /// A stop shows arrival and departure, the origin its departure alone;
  /// a station passed, a kilometre post with a time and the destination
  /// show a single time in the middle.
  std::optional<int64_t> arrival_s, departure_s, single_s;
  std::string rec;
  /// The line of the sheet the row was read from (1-based); 0 when made.
  int line = 0;

  bool has_time() const { return arrival_s || departure_s || single_s; }
};

/// The header's values, as shown (braked_percent without its "%").
struct SheetHeader {
  std::string train_number;
  std::string origin;
  std::string destination;
  std::string speed_class;
  std::string braked_percent;
  std::string category;
  std::string blocked_mass;
};

/// The widest value each place holds; a longer one is cut.
struct SheetWidths {
  static constexpr size_t kTrainNumber = 8;
  static constexpr size_t kOrigin = 22;
  static constexpr size_t kDestination = 22;
  static constexpr size_t kSpeedClass = 14;
  static constexpr size_t kBrakedPercent = 13;
  static constexpr size_t kCategory = 19;
  static constexpr size_t kBlockedMass = 13;
  static constexpr size_t kName = 27;
};

/// The bars of a table line, offsets from 0; a line is 83 characters.
inline constexpr size_t kSheetBars[] = {1, 7, 13, 24, 30, 59, 76, 82};

/// The sheet's lines (without line ends): the header, one table row per
/// row in the order given, two blank rows, the foot, an empty line; 20
/// lines more than rows.
std::vector<std::string> sheet_lines(const SheetHeader& header, const std::vector<SheetRow>& rows);

/// A line the reader found in the table but could not take as a row.
struct SheetProblem {
  int line = 0;
  std::string what;
};

struct ParsedSheet {
  SheetHeader header;
  /// The table's rows in the sheet's order, blank rows left out.
  std::vector<SheetRow> rows;
  /// True when the table's head was found.
  bool has_table = false;
  /// The line of the table's foot; past the last line when it has none.
  int foot_line = 0;
  /// Lines of the table whose bars stand off their columns: such a row is
  /// still read from its cells when it has all seven.
  std::vector<SheetProblem> out_of_layout;
  /// Lines that give no row: seven cells not found, a kilometre or a time
  /// that is not one.
  std::vector<SheetProblem> unread;
};

/// The sheet's values from its text (line ends CR LF or LF).
ParsedSheet read_sheet(std::string_view text);

/// A time as the sheet shows it: "18,20" (hours modulo 24, seconds
/// dropped).
std::string sheet_time(int64_t seconds);

/// The "Progr Km" text: "0" at 0 m, else "12+345".
std::string sheet_kilometre(int64_t m);

}  // namespace scenario::authoring
