/*
 * Round-trip tests for two fixed-column documents, the timetable sheet and the slowdown order.
 * read_sheet and read_order parse the boxed tables into a header and rows, and sheet_lines and
 * order_lines write them back. The carried documents must read and then write back byte for byte.
 * Values too wide for their cell are cut so every bar keeps its column. The reader still accepts
 * rows edited by hand, and it reports lines it cannot read or whose bars are out of place.
 * Kilometres are held in metres and times in seconds since midnight.
 */
#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/documents/slowdown_order.h"
#include "authoring/documents/timetable_sheet.h"
#include "sources/scenario_data.h"
#include "sources/text_writer.h"

namespace scenario::authoring {
namespace {

/// The carried document's lines, the end marker left out.
std::vector<std::string> carried_lines(std::span<const std::string_view> table) {
  // Stops at the first end marker and drops it together with anything after it, so the lines
  // compare with what the writers give.
  std::vector<std::string> lines;
  for (std::string_view l : table) {
    if (l == kEndMarker) break;
    lines.emplace_back(l);
  }
  return lines;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  // Every line, the last included, ends in CRLF, matching the line endings the readers are fed.
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

// Seconds since midnight for a whole minute: hm(18, 20) = (18*60+20)*60 = 66000.
constexpr int64_t hm(int h, int m) { return (h * 60 + m) * 60; }

// The carried header values and rows, read from the carried sheet, give the
// carried sheet back byte for byte: the boxes, the column widths, the
// kilometre and time formats, the trailing blanks of the category box.
TEST(TimetableSheet, CarriedSheetReadsAndWritesBackByteForByte) {
  const std::vector<std::string> carried = carried_lines(carried_scenario().timetable_sheet);
  // 60 lines holding 40 rows leave 20 lines of head and foot; the same count gives 22 lines for 2
  // rows below.
  ASSERT_EQ(carried.size(), 60u);
  const ParsedSheet sheet = read_sheet(text_file_bytes(carried_scenario().timetable_sheet));
  EXPECT_TRUE(sheet.has_table);
  EXPECT_TRUE(sheet.out_of_layout.empty());
  EXPECT_TRUE(sheet.unread.empty());
  const SheetHeader& h = sheet.header;
  EXPECT_EQ(h.train_number, "2317");
  EXPECT_EQ(h.origin, "VALDORNO");
  EXPECT_EQ(h.destination, "CASTELMIRA");
  EXPECT_EQ(h.speed_class, "V160 B");
  EXPECT_EQ(h.braked_percent, "110");
  EXPECT_EQ(h.category, "IR");
  EXPECT_EQ(h.blocked_mass, "360T");
  ASSERT_EQ(sheet.rows.size(), 40u);

  // Each kind of row, read cell by cell.
  const SheetRow& origin = sheet.rows[0];
  EXPECT_EQ(origin.line, 17);
  EXPECT_EQ(origin.km_m, 0);
  EXPECT_EQ(origin.speed, 30);
  EXPECT_EQ(origin.speed2, 30);
  EXPECT_EQ(origin.departure_s, hm(18, 20));
  // The origin row carries only a departure time.
  EXPECT_FALSE(origin.arrival_s || origin.single_s);
  const SheetRow& post = sheet.rows[1];
  EXPECT_EQ(post.km_m, 1000);
  EXPECT_EQ(post.name, "Cippo Km");
  EXPECT_EQ(post.single_s, hm(18, 21));
  const SheetRow& stop = sheet.rows[4];
  EXPECT_EQ(stop.line, 21);
  EXPECT_EQ(stop.km_m, 19500);
  EXPECT_EQ(stop.name, "BORGO ALTINO");
  EXPECT_EQ(stop.arrival_s, hm(18, 43));
  EXPECT_EQ(stop.departure_s, hm(18, 44));
  EXPECT_FALSE(stop.single_s);
  EXPECT_EQ(stop.rec, "1");
  // A speed board row: two speeds, no time and an empty Rec.
  const SheetRow& board = sheet.rows[5];
  EXPECT_EQ(board.km_m, 20700);
  EXPECT_EQ(board.speed, 95);
  EXPECT_EQ(board.speed2, 80);
  EXPECT_FALSE(board.has_time());
  EXPECT_EQ(board.rec, "");
  const SheetRow& last = sheet.rows.back();
  EXPECT_EQ(last.km_m, 152000);
  EXPECT_EQ(last.single_s, hm(20, 35));
  EXPECT_EQ(last.rec, "3");

  // Comparing whole joined texts catches a difference in line count or in line ending as well as
  // in content.
  EXPECT_EQ(joined(sheet_lines(h, sheet.rows)), joined(carried));
}

TEST(SlowdownOrder, CarriedFormReadsAndWritesBackByteForByte) {
  const std::vector<std::string> carried = carried_lines(carried_scenario().slowdown_order);
  ASSERT_EQ(carried.size(), 46u);
  const ParsedOrder order = read_order(text_file_bytes(carried_scenario().slowdown_order));
  EXPECT_TRUE(order.has_table);
  EXPECT_TRUE(order.out_of_layout.empty());
  EXPECT_TRUE(order.unread.empty());
  EXPECT_EQ(order.category, "IR");
  EXPECT_EQ(order.train_number, "2317");
  EXPECT_EQ(order.line_name, "VALDORNO CASTELMIRA");
  EXPECT_EQ(order.first_free_line, 14);
  EXPECT_EQ(order.foot_line, 39);
  ASSERT_EQ(order.rows.size(), 2u);
  const struct {
    int number;
    std::string_view between;
    int64_t start_m;
    int speed;
    int64_t length_m;
    int line;
  } expected[] = {
      {1, "TERRANERA-POGGIO LIVRA", 67000, 60, 100, 13},
      {2, "P.M. GRANZETTA-BORGORENO", 132000, 50, 200, 15},
  };
  for (size_t k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    const OrderRow& r = order.rows[k];
    EXPECT_EQ(r.number, expected[k].number);
    EXPECT_EQ(r.between, expected[k].between);
    EXPECT_EQ(r.start_m, expected[k].start_m);
    EXPECT_TRUE(r.whole_km);
    EXPECT_EQ(r.speed, expected[k].speed);
    EXPECT_EQ(r.length_m, expected[k].length_m);
    EXPECT_EQ(r.line, expected[k].line);
  }

  EXPECT_EQ(joined(order_lines(order.category, order.train_number, order.line_name, order.rows)),
            joined(carried));
}

// What does not fit is cut at its cell, and a long table grows: the bars
// stay in their columns whatever the values.
TEST(TimetableSheet, ValuesThatDoNotFitAreCutAtTheirCell) {
  // The fields follow the header's order: train number, origin, destination, speed class, braked
  // percent, category, blocked mass.
  SheetHeader h{"1234567890",         std::string(30, 'O'), std::string(30, 'D'),
                std::string(20, 'V'), "1100000000000000",   std::string(25, 'C'),
                std::string(20, 'M')};
  SheetRow row;
  row.km_m = 1234567;
  row.speed = 12345;
  row.speed2 = 1234;
  row.name = std::string(40, 'N');
  // 25:05 prints as "01,05", so the hour wraps past 24.
  row.arrival_s = hm(25, 5);  // past midnight: the hours stay two digits
  // 23:59:59 prints "23,59": the seconds are dropped, not rounded up to the next minute.
  row.departure_s = hm(23, 59) + 59;
  row.rec = "12345";
  SheetRow negative;
  // A negative position prints as "-1+200".
  negative.km_m = -1200;
  negative.single_s = hm(7, 3);
  const std::vector<std::string> lines = sheet_lines(h, {row, negative});
  ASSERT_EQ(lines.size(), 22u);
  for (size_t k = 3; k < 7; ++k) {
    SCOPED_TRACE(k);
    // Each header line keeps the 83-character width.
    EXPECT_EQ(lines[k].size(), 83u);
  }
  EXPECT_EQ(lines[4], " |   TRENO n.12345678|                   da: OOOOOOOOOOOOOOOOOOOOOO|" +
                          std::string(14, 'V') + "|");
  EXPECT_EQ(lines[5], " |___________________|                    a: DDDDDDDDDDDDDDDDDDDDDD|" +
                          std::string("1100000000000%") + "|");
  EXPECT_EQ(lines[9],
            " |" + std::string(19, 'C') + "|              |      " + std::string(13, 'M') + "|");
  // The cuts differ by column: speed 12345 keeps "2345", the second speed 1234 keeps "234", Rec
  // "12345" keeps "123", and the name keeps its first 27 letters.
  EXPECT_EQ(lines[16],
            " |2345 |234  |1234+567  |     | " + std::string(27, 'N') + "| 01,05   23,59  |  123|");
  EXPECT_EQ(lines[17],
            " |     |     |-1+200    |     |                            |     07,03      |     |");
  // Every line from the table on, apart from the final empty one, keeps the 83-character width.
  for (size_t k = 13; k < lines.size() - 1; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(lines[k].size(), 83u);
  }
  EXPECT_EQ(lines.back(), "");
}

TEST(SlowdownOrder, ManySlowDownsMakeALongerTable) {
  std::vector<OrderRow> rows;
  for (int k = 1; k <= 14; ++k) {
    // The fields run as number, between, start, whole_km, speed, length, line. Only row 14 starts
    // off a whole kilometre, at 14300 m.
    rows.push_back(
        {k, std::string(30, 'S'), 1000 * k + (k == 14 ? 300 : 0), k != 14, 10 * k, 100 * k, 0});
  }
  const std::vector<std::string> lines = order_lines("R", "101", "A B", rows);
  // 12 lines of head, 28 table lines, the foot, an empty line, the legend.
  ASSERT_EQ(lines.size(), 48u);
  // Rows fall on every other line from index 12, so row 10 sits at 12 + 2*9 = 30 and row 14 at 38.
  // A whole kilometre prints as "1", a part one as "14+300".
  EXPECT_EQ(lines[12],
            " | 1 |  SSSSSSSSSSSSSSSSSSSSSSSSSS|    1       |    10    |  100    |            |");
  EXPECT_EQ(lines[30],
            " | 10|  SSSSSSSSSSSSSSSSSSSSSSSSSS|    10      |    100   |  1000   |            |");
  EXPECT_EQ(lines[38],
            " | 14|  SSSSSSSSSSSSSSSSSSSSSSSSSS|    14+300  |    140   |  1400   |            |");
  EXPECT_EQ(lines[39],
            " |   |                            |            |          |         |            |");
  EXPECT_EQ(lines[40], lines[11]);  // the foot
  EXPECT_EQ(lines.back(), "     i giorni esclusi i seguenti:.........");

  const ParsedOrder back = read_order(joined(lines));
  ASSERT_EQ(back.rows.size(), 14u);
  EXPECT_EQ(back.rows[13].start_m, 14300);
  EXPECT_FALSE(back.rows[13].whole_km);
  EXPECT_EQ(back.rows[13].line, 39);
  EXPECT_EQ(back.foot_line, 41);
  EXPECT_EQ(back.category, "R");
  EXPECT_EQ(back.train_number, "101");
}

// A player's hand: what the reader still takes, and the lines it tells.
TEST(TimetableSheet, ReaderTakesAPlayersHandAndTellsWhatItCannotRead) {
  // A head written with an empty header and no rows supplies the 16 head lines that come before
  // the row under test.
  const std::string head = joined(sheet_lines({}, {}));
  const std::string_view foot =
      " |_____|_____|__________|_____|____________________________|________________|_____|";
  const struct {
    const char* what;
    std::string_view row;
    bool read;
    bool out_of_layout;
    std::optional<int64_t> arrival, single, departure;
  } cases[] = {
      {"one-digit hours",
       " |     |     |4+000     |     | X                          |  8,43    8,44  |     |", true,
       false, hm(8, 43), std::nullopt, hm(8, 44)},
      {"a single time off its place",
       " |     |     |4+000     |     | X                          |    8,43        |     |", true,
       false, std::nullopt, hm(8, 43), std::nullopt},
      {"a bar moved, seven cells",
       " |     |     |4+000    |     | X                           |     08,43      |     |", true,
       true, std::nullopt, hm(8, 43), std::nullopt},
      {"a bar missing",
       " |     |     |4+000     |     | X                               08,43      |     |",
       false,
       true,
       {},
       {},
       {}},
      {"no kilometre",
       " |     |     |km 4      |     | X                          |     08,43      |     |",
       false,
       false,
       {},
       {},
       {}},
      {"no time",
       " |     |     |4+000     |     | X                          |     8.43       |     |",
       false,
       false,
       {},
       {},
       {}},
      {"two digits of metres",
       " |     |     |4+00      |     | X                          |                |     |",
       false,
       false,
       {},
       {},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The head's 16 lines, the row at line 17, then the foot.
    std::string text = head.substr(0, head.find(foot) + foot.size() + 2);
    text += std::string(c.row) + "\r\n" + std::string(foot) + "\r\n";
    const ParsedSheet s = read_sheet(text);
    EXPECT_TRUE(s.has_table);
    // A shifted or missing bar is reported as out of layout whether the row still reads or not.
    EXPECT_EQ(s.out_of_layout.size(), c.out_of_layout ? 1u : 0u);
    ASSERT_EQ(s.rows.size(), c.read ? 1u : 0u);
    // A row that does not read is reported in `unread` with its line, and gives no row.
    if (!c.read) {
      ASSERT_EQ(s.unread.size(), 1u);
      EXPECT_EQ(s.unread[0].line, 17);
      continue;
    }
    EXPECT_EQ(s.rows[0].line, 17);
    EXPECT_EQ(s.rows[0].km_m, 4000);
    EXPECT_EQ(s.rows[0].arrival_s, c.arrival);
    EXPECT_EQ(s.rows[0].single_s, c.single);
    EXPECT_EQ(s.rows[0].departure_s, c.departure);
  }
}

}  // namespace
}  // namespace scenario::authoring
