#include "tools/documents/documents_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "authoring/documents/timetable_sheet.h"
#include "sources/text_lines.h"
#include "tools/tool_test_support.h"

namespace scenario::tools {
namespace {

using authoring::read_sheet;
using authoring::SheetRow;
using testing::read_file;
using testing::run;
using testing::TempDir;
using testing::ToolRun;
using testing::write_file;

/// A station of the train text as its row says, read here on its own: the
/// position, the second item, and whether the hours and minutes are 0, 0.
struct TextStation {
  int64_t m;
  bool timed;
};

std::vector<TextStation> stations_of(const std::string& train) {
  std::vector<TextStation> out;
  for (std::string_view line : split_lines(train)) {
    if (line.substr(0, 9) != "stazione,") continue;
    std::vector<std::string> items;
    std::string item;
    for (const char c : line) {
      if (c == ',') {
        items.push_back(item);
        item.clear();
      } else if (c != ' ') {
        item += c;
      }
    }
    out.push_back({std::stoll(items[1]), items[14] != "0" || items[15] != "0"});
  }
  return out;
}

/// A table row's cells by their columns in the carried layout, read here
/// on their own: kilometre, name, times, Rec.
struct Cells {
  std::string km, name, orario, rec;
};

/// The table rows of a sheet by their kilometre's text.
std::map<std::string, Cells> rows_of(const std::string& sheet) {
  std::map<std::string, Cells> rows;
  const std::vector<std::string_view> lines = split_lines(sheet);
  for (size_t k = 16; k < lines.size(); ++k) {
    const std::string_view l = lines[k];
    if (l.size() != 83 || l[24] != '|') continue;
    std::string km(l.substr(14, 10));
    km.erase(km.find_last_not_of(' ') + 1);
    if (km.empty()) continue;
    rows[km] = {km, std::string(l.substr(31, 28)), std::string(l.substr(60, 16)),
                std::string(l.substr(77, 5))};
  }
  return rows;
}

std::string km_text(int64_t m) {
  return m == 0 ? "0"
                : std::to_string(m / 1000) + "+" + std::string(m % 1000 < 100 ? "0" : "") +
                      std::string(m % 1000 < 10 ? "0" : "") + std::to_string(m % 1000);
}

const std::vector<std::string> kOptions = {"--number",       "2317", "--category",    "IR",
                                           "--blocked-mass", "360T", "--speed-class", "V160 B"};

class DocumentsCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto r = run({"example", dir_.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    carried_sheet_ = read_file(sheet());
    carried_order_ = read_file(order());
    train_ = read_file(dir_ / "train.txt");
  }
  std::string sheet() const { return dir_ / "timetable_sheet.txt"; }
  std::string order() const { return dir_ / "slowdown_order.txt"; }
  void remove_documents() const {
    std::filesystem::remove(sheet());
    std::filesystem::remove(order());
  }
  ToolRun documents(std::vector<std::string> more = {}) const {
    std::vector<std::string> args = {"documents", dir_.path()};
    args.insert(args.end(), more.begin(), more.end());
    return run(args);
  }

  TempDir dir_;
  std::string carried_sheet_, carried_order_, train_;
};

std::vector<std::string_view> head_of(const std::string& sheet) {
  std::vector<std::string_view> lines = split_lines(sheet);
  lines.resize(16);
  return lines;
}

// Made anew from the train text and the options alone: the order form is
// the carried one, and the sheet has the carried head, a row at every
// station's kilometre with the carried times of the stops, and times of
// the stations passed that fall between their neighbours'.
TEST_F(DocumentsCommand, MadeAnewInTheCarriedLayout) {
  remove_documents();
  const auto r = documents(kOptions);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "wrote " + sheet() + " (26 stations, 17 speed changes)\nwrote " + order() +
                       " (2 slow-downs)\n");
  // No option gives the second speed column.
  EXPECT_EQ(r.err,
            "scenario_tool: note: the second speed (\"Vel. Marc.\") is not known at 17 of 17 "
            "speed changes: written equal to the first; correct it on the sheet, where it is "
            "kept\n");
  EXPECT_EQ(read_file(order()), carried_order_);
  const std::string made = read_file(sheet());
  EXPECT_EQ(head_of(made), head_of(carried_sheet_));
  const std::vector<std::string_view> lines = split_lines(made);
  const auto parsed = read_sheet(made);
  EXPECT_EQ(lines.size(), 20 + parsed.rows.size());
  for (size_t k = 13; k + 1 < lines.size(); ++k) {
    SCOPED_TRACE(k + 1);
    EXPECT_EQ(lines[k].size(), 83u);
  }
  EXPECT_EQ(lines.back(), "");

  const std::map<std::string, Cells> carried = rows_of(carried_sheet_), rows = rows_of(made);
  const std::vector<TextStation> stations = stations_of(train_);
  ASSERT_EQ(stations.size(), 26u);
  std::optional<int64_t> previous;  // the time of the station before
  for (size_t k = 0; k < stations.size(); ++k) {
    const std::string km = km_text(stations[k].m);
    SCOPED_TRACE(km);
    ASSERT_EQ(rows.count(km), 1u);
    ASSERT_EQ(carried.count(km), 1u);
    if (stations[k].timed) {
      EXPECT_EQ(rows.at(km).orario, carried.at(km).orario);
    }
    const SheetRow* row = nullptr;
    for (const SheetRow& each : parsed.rows) {
      if (each.km_m == stations[k].m) row = &each;
    }
    ASSERT_NE(row, nullptr);
    const int64_t t = row->departure_s ? *row->departure_s : row->single_s.value_or(-1);
    if (!stations[k].timed) {
      EXPECT_TRUE(row->single_s && !row->arrival_s && !row->departure_s);
    }
    if (previous) {
      EXPECT_GE(row->arrival_s.value_or(t), *previous);
    }
    previous = t;
  }
  const auto checked = run({"check", dir_.path(), "--werror"});
  EXPECT_EQ(checked.status, 0);
  EXPECT_EQ(checked.out, "no problem found\n");
}

// Made again over the carried documents: their values stand, so every
// station's row reads as the carried one (its abbreviated name, its times,
// its Rec) and the order form stays byte for byte.
TEST_F(DocumentsCommand, MadeAgainOverTheCarriedDocumentsKeepsTheirValues) {
  const auto r = documents({"--force"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(read_file(order()), carried_order_);
  const std::string made = read_file(sheet());
  EXPECT_EQ(head_of(made), head_of(carried_sheet_));
  const std::map<std::string, Cells> carried = rows_of(carried_sheet_), rows = rows_of(made);
  for (const TextStation& s : stations_of(train_)) {
    const std::string km = km_text(s.m);
    SCOPED_TRACE(km);
    ASSERT_EQ(rows.count(km), 1u);
    EXPECT_EQ(rows.at(km).name, carried.at(km).name);
    EXPECT_EQ(rows.at(km).orario, carried.at(km).orario);
    EXPECT_EQ(rows.at(km).rec, carried.at(km).rec);
  }
  // check finds the documents true to the train text.
  const auto checked = run({"check", dir_.path(), "--werror"});
  EXPECT_EQ(checked.status, 0);
  EXPECT_EQ(checked.out, "no problem found\n");
  // The junction's row of the older sheet stays with its time.
  ASSERT_EQ(rows.count("144+000"), 1u);
  EXPECT_EQ(rows.at("144+000").name, carried.at("144+000").name);
  EXPECT_EQ(rows.at("144+000").orario, carried.at("144+000").orario);
}

TEST_F(DocumentsCommand, EveryPlaceholderIsNamed) {
  remove_documents();
  const auto r = documents();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "scenario_tool: note: the train's number is not known: written \"....\"; give "
            "--number\n"
            "scenario_tool: note: the train's category is not known: written \"..\"; give "
            "--category\n"
            "scenario_tool: note: the blocked mass is not known: written \"....\"; give "
            "--blocked-mass\n"
            "scenario_tool: note: the speed class's letter is not known: written \"V160\"; give "
            "--speed-class\n"
            "scenario_tool: note: the second speed (\"Vel. Marc.\") is not known at 17 of 17 "
            "speed changes: written equal to the first; correct it on the sheet, where it is "
            "kept\n");
  EXPECT_EQ(split_lines(read_file(sheet()))[4],
            " |   TRENO n.....    |                   da: VALDORNO              |     V160     |");
}

TEST_F(DocumentsCommand, WritesNothingWhereItMayNot) {
  // Without --force the documents there stay as they are.
  const auto kept = documents();
  EXPECT_EQ(kept.status, 73);
  EXPECT_EQ(kept.err, "scenario_tool: '" + sheet() +
                          "' exists; add --force to replace it (its values are read first, so "
                          "they stay)\n");
  EXPECT_EQ(read_file(sheet()), carried_sheet_);
  EXPECT_EQ(read_file(order()), carried_order_);

  // A train text the documents cannot follow: the row is named, nothing is
  // written.
  remove_documents();
  write_file(dir_ / "train.txt", testing::with(train_, "stazione,    5300", "stazione,   25300"));
  const auto refused = documents();
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "scenario_tool: " + (dir_ / "train.txt") +
                             ":30: no documents: \"PORTELLA\" at 16400 m comes after \"SAN "
                             "GREVIO\" at 25300 m in the text but not along the route: list the "
                             "stations in route order\n");
  EXPECT_FALSE(std::filesystem::exists(sheet()));
  EXPECT_FALSE(std::filesystem::exists(order()));
}

// Option values arrive as UTF-8 and stand on the documents in code page
// 1252; a character the code page cannot hold refuses the run before a
// byte is written.
TEST_F(DocumentsCommand, OptionValuesAreWrittenInTheDocumentsEncoding) {
  remove_documents();
  const auto made = documents({"--category", "\xC3\xA9T", "--number", "2317"});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_NE(split_lines(read_file(sheet()))[9].find("\xE9T"), std::string_view::npos);

  remove_documents();
  const auto refused = documents({"--number",
                                  "\xC5\x91"
                                  "1"});
  EXPECT_EQ(refused.status, 64);
  EXPECT_EQ(refused.err,
            "scenario_tool: --number: U+0151 is not in code page 1252, the documents' encoding; "
            "use a character it holds\n");
  EXPECT_FALSE(std::filesystem::exists(sheet()));
  EXPECT_FALSE(std::filesystem::exists(order()));
}

TEST(DocumentsUsage, StatusesOfTheCommandLine) {
  TempDir dir;
  write_file(dir / "line.txt", testing::kSmallLine);
  write_file(dir / "train.txt", testing::kSmallTrain);
  std::filesystem::create_directory(dir / "empty");
  const struct {
    const char* what;
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {"two texts without --out", {dir / "line.txt", dir / "train.txt"}, 64},
      {"a negative dwell", {dir.path(), "--dwell", "-5"}, 64},
      {"no acceleration", {dir.path(), "--accel", "0"}, 64},
      {"no folder", {dir / "none"}, 64},
      {"a folder without its train text", {dir / "empty"}, 66},
      {"two texts, the train's missing", {dir / "line.txt", dir / "x.txt", "--out", dir / "o"}, 66},
      {"two texts with --out", {dir / "line.txt", dir / "train.txt", "--out", dir / "o"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {"documents"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = run(args);
    EXPECT_EQ(r.status, c.status) << r.err;
  }
  EXPECT_TRUE(std::filesystem::exists(dir / "o/timetable_sheet.txt"));
  EXPECT_TRUE(std::filesystem::exists(dir / "o/slowdown_order.txt"));
}

}  // namespace
}  // namespace scenario::tools
