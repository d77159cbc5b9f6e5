#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <set>

#include "authoring/check/check.h"
#include "authoring/route/palette.h"
#include "authoring/scenario/synthetic_route.h"
#include "compiler/row_kinds.h"
#include "model/track_cell.h"
#include "output/binary_readers.h"
#include "output/compile_stage.h"
#include "output/file_naming.h"
#include "tools/exit_status.h"
#include "tools/preview/preview_data.h"
#include "tools/preview/preview_page.h"
#include "tools/tool_test_support.h"

namespace scenario::tools {
namespace {

using authoring::check_texts;
using authoring::CheckRequest;
using authoring::kRouteColours;
using authoring::kSyntheticMaxLengthM;
using authoring::kSyntheticMinLengthM;
using authoring::RouteColour;
using authoring::synthetic_route;
using authoring::SyntheticRoute;

using Json = nlohmann::json;
using testing::read_file;
using testing::run;
using testing::TempDir;
using testing::with;
using testing::write_file;

// The data element of a page, parsed.
Json page_data(const std::string& page) {
  const std::string open = "<script id=\"route-data\" type=\"application/json\">";
  const size_t from = page.find(open);
  if (from == std::string::npos) return nullptr;
  const size_t start = from + open.size();
  const size_t end = page.find("</script>", start);
  if (end == std::string::npos) return nullptr;
  return Json::parse(page.substr(start, end - start));
}

// Nothing the page needs comes from elsewhere: no external script, style,
// image or font, and no address to fetch (the live page asks only its own
// server, by path).
void expect_self_contained(const std::string& page) {
  EXPECT_EQ(page.find("<link"), std::string::npos);
  EXPECT_EQ(page.find("src="), std::string::npos);
  EXPECT_EQ(page.find("@import"), std::string::npos);
  EXPECT_EQ(page.find("url("), std::string::npos);
  EXPECT_FALSE(std::regex_search(page, std::regex("https?://")));
}

struct Carried {
  TempDir dir;
  std::string line, train;
  Carried() {
    EXPECT_EQ(run({"export-carried", dir / "src"}).status, 0);
    line = dir / "src/LORVENA_linea.txt";
    train = dir / "src/LORVENA_KQ3390-.txt";
  }
};

TEST(Preview, CarriedScenarioPageHoldsTheCompiledModel) {
  Carried c;
  const auto r = run({"preview", c.line, c.train, "-o", c.dir / "route.html"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string page = read_file(c.dir / "route.html");
  expect_self_contained(page);
  const Json d = page_data(page);
  ASSERT_TRUE(d.is_object());

  EXPECT_EQ(d["title"], "LORVENA / KQ3390");
  EXPECT_TRUE(d["diagnostics"].empty()) << d["diagnostics"].dump();
  // Stations in slot order with their positions and times.
  ASSERT_EQ(d["stations"].size(), 26u);
  EXPECT_EQ(d["stations"][0]["name"], "VALDORNO");
  EXPECT_EQ(d["stations"][0]["time"], "18:20");
  EXPECT_EQ(d["stations"][25]["name"], "CASTELMIRA");
  EXPECT_EQ(d["stations"][25]["pos"], 152000);
  // Profiles cover the route without gaps and end at the axis' end.
  for (const char* p : {"gradient", "speed", "adhesion", "montagna"}) {
    SCOPED_TRACE(p);
    const Json& runs = d["profiles"][p];
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs.front()[0], 0);
    for (size_t i = 1; i < runs.size(); ++i) EXPECT_EQ(runs[i][0], runs[i - 1][1]);
    EXPECT_EQ(runs.back()[1].get<int64_t>(), d["lengthM"].get<int64_t>() + 50);
  }
  // The plan, coarse to fine, each level a point every `stride` metres from
  // the start to the end of the route.
  const Json& levels = d["plan"]["levels"];
  ASSERT_GE(levels.size(), 2u);
  EXPECT_LE(levels[0]["m"].size(), 2001u);
  for (size_t i = 0; i < levels.size(); ++i) {
    const Json& l = levels[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(l["m"].size(), l["x"].size());
    EXPECT_EQ(l["m"].size(), l["y"].size());
    EXPECT_EQ(l["m"][0], 0);
    EXPECT_EQ(l["m"].back(), d["lengthM"]);
    if (i > 0) {
      EXPECT_LT(l["stride"], levels[i - 1]["stride"]);
    }
  }
  // Hover names every value of every row kind by the row table.
  ASSERT_EQ(d["kinds"].size(), row_kinds().size());
  for (const RowKind& k : row_kinds()) {
    const Json& j = d["kinds"][static_cast<size_t>(k.id)];
    EXPECT_EQ(j["key"], std::string(k.key));
    EXPECT_EQ(j["names"].size(), k.values.size());
  }
  // Hover shows each station's row as written, found by the position it
  // acts at, and every curve with its side and class.
  for (const Json& st : d["stations"]) {
    SCOPED_TRACE(st["name"].get<std::string>());
    size_t found = 0;
    for (const Json& row : d["rows"]) {
      if (row[0] != static_cast<int>(RowId::kStation) || row[7] != st["pos"]) continue;
      EXPECT_EQ(row[1], "T");
      EXPECT_GT(row[2].get<int>(), 0);
      EXPECT_EQ(row[5].back(), st["name"]);
      ++found;
    }
    EXPECT_EQ(found, 1u);
  }
  ASSERT_FALSE(d["curves"].empty());
  for (const Json& curve : d["curves"]) {
    EXPECT_LT(curve[0], curve[1]);
    EXPECT_TRUE(curve[2] == "L" || curve[2] == "R");
    EXPECT_GE(curve[3], 1);
    EXPECT_LE(curve[3], 6);
  }
  // A speed board is labelled with the left-hand board's speeds as its row
  // gives them, not with the cell's packed value.
  size_t boards = 0;
  for (const Json& row : d["rows"]) {
    if (row[0] != static_cast<int>(RowId::kSpeedBoards)) continue;
    const Json& items = row[5];
    const std::string want = std::to_string(std::stoi(items[1].get<std::string>())) + "/" +
                             std::to_string(std::stoi(items[2].get<std::string>())) + "/" +
                             std::to_string(std::stoi(items[3].get<std::string>()));
    SCOPED_TRACE(want);
    for (const Json& o : d["objects"]) {
      if (o[1] != row[6]) continue;
      EXPECT_EQ(o[3], want);
      ++boards;
    }
  }
  EXPECT_EQ(boards, 28u);
  // Every object lies on a cell whose fields the page carries.
  ASSERT_FALSE(d["objects"].empty());
  for (const Json& o : d["objects"]) {
    EXPECT_TRUE(d["cells"].contains(std::to_string(o[1].get<int64_t>())));
    EXPECT_EQ(o[0].get<int64_t>(), o[1].get<int64_t>() * 50);
  }
}

TEST(Preview, ProblemsAreCheckDiagnosticsAtTheirRowsAndPlaces) {
  Carried c;
  // A second signal in the cell of the first (the builder's code 16), and
  // after it a row the builder ignores (a warning of the lint only).
  std::string train = read_file(c.train);
  const size_t at = train.find("\nsegnale,    2850");
  ASSERT_NE(at, std::string::npos);
  const size_t end = train.find('\n', at + 1);
  train.insert(end, train.substr(at, end - at) + "\nfrobnicate,    3000, 1");
  write_file(c.train, train);
  const auto r = run({"preview", c.line, c.train, "-o", c.dir / "route.html"});
  ASSERT_EQ(r.status, 0) << r.err;
  const Json d = page_data(read_file(c.dir / "route.html"));

  // The panel lists what `check` finds, in its order.
  const std::vector<Diagnostic> checked =
      check_texts(read_file(c.line), train, CheckRequest{c.line, c.train, "LORVENA", "KQ3390"});
  ASSERT_EQ(d["diagnostics"].size(), checked.size()) << d["diagnostics"].dump();
  for (size_t i = 0; i < checked.size(); ++i) {
    SCOPED_TRACE(checked[i].message);
    const Json& p = d["diagnostics"][i];
    EXPECT_EQ(p["severity"], checked[i].severity == Severity::kError ? "error" : "warning");
    EXPECT_EQ(p["rule"], checked[i].rule);
    EXPECT_EQ(p["code"], checked[i].code);
    EXPECT_EQ(p["line"], checked[i].at.line);
    EXPECT_EQ(p["column"], checked[i].at.column);
    EXPECT_EQ(p["message"], checked[i].message);
    EXPECT_EQ(p["notes"].size(), checked[i].notes.size());
  }
  // The compile's code, placed on the route where its row acts.
  const Json& first = d["diagnostics"][0];
  EXPECT_EQ(first["code"], 16);
  EXPECT_EQ(first["severity"], "error");
  EXPECT_EQ(first["m"], 2850);
  EXPECT_EQ(first["file"], "T");
  EXPECT_GT(first["line"].get<int>(), 0);
  EXPECT_NE(first["message"].get<std::string>().find("code 16"), std::string::npos);
  const Json& last = d["diagnostics"].back();
  EXPECT_EQ(last["severity"], "warning");
  EXPECT_EQ(last["rule"], "unknown-key");
  EXPECT_EQ(last["line"], first["line"].get<int>() + 1);
}

// Every problem on a row links to where its row acts, even when the row took
// no cell or the reader stopped on it; one that has no place on the route
// is no link at all.
TEST(Preview, ProblemsLinkToTheirRowsPlaces) {
  Carried c;
  std::string line = read_file(c.line);
  const struct {
    const char* after;  // the carried row the case goes after
    const char* row;
    const char* rule;
    std::optional<int64_t> m;
    bool near;
  } cases[] = {
      // A curve takes no cell: its start.
      {"curvas4,  950,  550\r\n", "curvaz3, 5000, 400", "curve-key", 5000, false},
      // A row read with an item too many: its position.
      {"pendenza,  2100,   25\r\n", "pendenza, 6000, -8, 4", "value-count", 6000, false},
      // A row the reader stopped on: the place of the row before it.
      {"pendenza,  1350,   19\r\n", "pendenza, 1350, 12.5", "not-whole-number", 1350, true},
      // A [generale] row acts nowhere on the route.
      {"sfondo tre,    1\r\n", "sfondo tre,    1.5", "not-whole-number", std::nullopt, false},
  };
  for (const auto& k : cases) {
    const size_t at = line.find(k.after);
    ASSERT_NE(at, std::string::npos) << k.after;
    line.insert(at + std::string(k.after).size(), std::string(k.row) + "\r\n");
  }
  write_file(c.line, line);
  const auto r = run({"preview", c.line, c.train, "-o", c.dir / "route.html"});
  ASSERT_EQ(r.status, 0) << r.err;
  const Json d = page_data(read_file(c.dir / "route.html"));
  for (const auto& k : cases) {
    SCOPED_TRACE(k.row);
    const size_t at = line.find(std::string("\n") + k.row + "\r\n");
    const int line_no = static_cast<int>(std::count(line.begin(), line.begin() + at + 1, '\n')) + 1;
    const Json* found = nullptr;
    for (const Json& p : d["diagnostics"]) {
      if (p["file"] == "L" && p["line"] == line_no && p["rule"] == k.rule) found = &p;
    }
    ASSERT_NE(found, nullptr) << d["diagnostics"].dump();
    EXPECT_EQ((*found)["m"], k.m ? Json(*k.m) : Json(nullptr));
    EXPECT_EQ((*found)["near"], k.near);
  }
}

// The page places each row and shows each curve as the builder reads them:
// a position as the reader takes it, a curve's side and class from its key
// as the reader takes it.
TEST(Preview, RowsAreReadAsTheBuilderReadsThem) {
  Carried c;
  const struct {
    const char* after;  // the carried row the case goes after
    const char* row;
    int64_t place;
    const char* side;  // a curve's, else null
    int curve_class;
  } cases[] = {
      {"curvas4,  950,  550\r\n", "curvad4, 100000, 400", 100000, "R", 4},
      {"curvas4,  950,  550\r\n", "CURVAS2, 110000, 400", 110000, "L", 2},
      // Text after a quoted key's closing quote is no part of the key.
      {"curvas4,  950,  550\r\n", "\"curvad4\"s1, 120000, 400", 120000, "R", 4},
      // A sign before the digits, and an empty item, which reads 0.
      {"curvas4,  950,  550\r\n", "curvad3, +130000, 400", 130000, "R", 3},
      {"pendenza,  2100,   25\r\n", "pendenza, , 4", 0, nullptr, 0},
  };
  std::string line = read_file(c.line);
  for (const auto& k : cases) {
    const size_t at = line.find(k.after);
    ASSERT_NE(at, std::string::npos) << k.after;
    line.insert(at + std::string(k.after).size(), std::string(k.row) + "\r\n");
  }
  PreviewRequest req;
  req.scenario_name = "LORVENA";
  req.train_code = "KQ3390";
  const Json d = Json::parse(preview_data_json(line, read_file(c.train), req));
  for (const auto& k : cases) {
    SCOPED_TRACE(k.row);
    const size_t at = line.find(std::string("\n") + k.row + "\r\n");
    const int line_no = static_cast<int>(std::count(line.begin(), line.begin() + at + 1, '\n')) + 1;
    std::optional<size_t> row;
    for (size_t i = 0; i < d["rows"].size(); ++i) {
      if (d["rows"][i][1] == "L" && d["rows"][i][2] == line_no) row = i;
    }
    ASSERT_TRUE(row) << line_no;
    EXPECT_EQ(d["rows"][*row][7], k.place);
    if (k.side == nullptr) continue;
    const Json* curve = nullptr;
    for (const Json& cv : d["curves"]) {
      if (cv[4] == *row) curve = &cv;
    }
    ASSERT_NE(curve, nullptr) << d["curves"].dump();
    EXPECT_EQ(*curve, Json::array({k.place, k.place + 400, k.side, k.curve_class, *row}));
  }
}

// An editor that saves by renaming leaves a text missing for a moment: the
// live page keeps the last compile and lists only the read problem.
TEST(Preview, UnreadableTextKeepsTheLastCompile) {
  Carried c;
  PreviewRequest req;
  req.scenario_name = "LORVENA";
  req.train_code = "KQ3390";
  // The live server's data: its version last, once, the next one's in the
  // data that keeps this.
  const std::string good =
      preview_data_json(read_file(c.line), read_file(c.train), req, nullptr, 7);
  EXPECT_TRUE(good.ends_with(",\"version\":7}")) << good.substr(good.size() - 40);
  const std::string kept_text = unreadable_data_json(good, "cannot read T-.txt", req, 8);
  EXPECT_TRUE(kept_text.ends_with(",\"version\":8}")) << kept_text.substr(kept_text.size() - 40);
  EXPECT_EQ(kept_text.find("\"version\":7"), std::string::npos);
  const Json kept = Json::parse(kept_text);
  const Json before = Json::parse(good);
  EXPECT_EQ(kept["readError"], "cannot read T-.txt");
  EXPECT_TRUE(kept["diagnostics"].empty());
  for (const char* same : {"lengthM", "stations", "profiles", "plan"}) {
    EXPECT_EQ(kept[same], before[same]) << same;
  }
  // Before any text could be read: an empty route, and still the read
  // problem alone, not the problems of two empty texts.
  const Json first = Json::parse(unreadable_data_json("", "cannot read L.txt", req));
  EXPECT_EQ(first["readError"], "cannot read L.txt");
  EXPECT_TRUE(first["diagnostics"].empty());
  EXPECT_TRUE(first["stations"].empty());
}

TEST(Preview, DashWritesThePageToStandardOutput) {
  Carried c;
  const auto r = run({"preview", c.line, c.train, "-o", "-"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("<!DOCTYPE html>", 0), 0u) << r.out.substr(0, 80);
  EXPECT_TRUE(page_data(r.out).is_object());
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(std::filesystem::exists("-"));
}

// Texts and file names reach the page only through its data element, which
// the parser reads as raw text up to "</script"; a "<!--" before a
// "<script" hides that end. Whatever a station name, a text board or a file
// name holds, no '<', '>' or '&' stands raw in the element, the element ends
// where the page's script starts, and the data gives every name back as
// written (code page 1252 in the texts, UTF-8 in the page).
TEST(Preview, NoTextCanEndOrReopenTheDataElement) {
  Carried c;
  const std::string line = read_file(c.line), train = read_file(c.train);
  const std::string open = "<script id=\"route-data\" type=\"application/json\">";
  for (const std::string hostile :
       {"<!--<script>", "</script>", "<script>", "</script><!--", "a&b>c"}) {
    SCOPED_TRACE(hostile);
    // "\xD2" is a capital O with a grave accent in code page 1252.
    const std::string station = "VALD\xD2RNO " + hostile;
    const std::string board = "(BIVIO " + hostile + ")";
    PreviewRequest req;
    req.line_text_path = "src/" + hostile + "/L.txt";
    req.train_text_path = "src/" + hostile + "/T.txt";
    req.scenario_name = "LORVENA";
    req.train_code = hostile;
    const std::string data = preview_data_json(with(line, "(BIVIO GRESSA)", board),
                                               with(train, "VALDORNO", station), req);
    for (const bool live : {false, true}) {
      SCOPED_TRACE(live ? "live" : "file");
      const std::string page = preview_page(data, live);
      const size_t start = page.find(open);
      ASSERT_NE(start, std::string::npos);
      const size_t from = start + open.size();
      const size_t end = page.find("</script>", from);
      ASSERT_NE(end, std::string::npos);
      const std::string element = page.substr(from, end - from);
      EXPECT_EQ(element.find_first_of("<>&"), std::string::npos);
      const std::string_view script_follows = "</script>\n<script>\nconst LIVE";
      EXPECT_EQ(page.compare(end, script_follows.size(), script_follows), 0)
          << page.substr(end, 40);

      const Json d = Json::parse(element);
      EXPECT_EQ(d["stations"][0]["name"], "VALD\xC3\x92RNO " + hostile);
      EXPECT_EQ(d["title"], "LORVENA / " + hostile);
      EXPECT_EQ(d["files"]["L"], req.line_text_path);
      EXPECT_EQ(d["files"]["T"], req.train_text_path);
      const Json& objects = d["objects"];
      EXPECT_TRUE(std::any_of(objects.begin(), objects.end(), [&](const Json& o) {
        return o[2] == kTextBoard && o[3] == board;
      })) << objects.dump();
    }
  }
}

// The page's plan is drawn from the compile's own model, not read back from
// the plan file: each point it keeps is the file's point at that metre.
TEST(Preview, PlanIsTheFilesPointsAtTheirMetres) {
  Carried c;
  const auto r = run({"compile", c.line, c.train, "--scenario", "LORVENA", "--train", "KQ3390",
                      "--out", c.dir / "out"});
  ASSERT_EQ(r.status, 0) << r.err;
  PlanFile file;
  std::string why;
  ASSERT_TRUE(parse_line_plan(
      read_file(scenario_files(c.dir / "out", '/', "LORVENA", "KQ3390").line_plan), &file, &why))
      << why;
  PreviewRequest req;
  req.scenario_name = "LORVENA";
  req.train_code = "KQ3390";
  const Json d = Json::parse(preview_data_json(read_file(c.line), read_file(c.train), req));
  const auto tenths = [](double v) { return std::round(v * 10) / 10; };
  for (const Json& level : d["plan"]["levels"]) {
    SCOPED_TRACE(level["stride"].dump());
    const Json &m = level["m"], &x = level["x"], &y = level["y"];
    for (size_t i = 0; i < m.size(); ++i) {
      const size_t metre = m[i].get<size_t>();
      ASSERT_LT(metre, file.x.size());
      ASSERT_NE(file.x[metre].tag, PlanValue::Tag::kEmpty) << metre;
      ASSERT_EQ(x[i].get<double>(), tenths(file.x[metre].as_real())) << metre;
      ASSERT_EQ(y[i].get<double>(), tenths(file.y[metre].as_real())) << metre;
    }
  }
}

// A workspace kept from one compile to the next, as the live server keeps
// it, gives the data a fresh compile gives, whatever came before.
TEST(Preview, AKeptWorkspaceGivesTheDataOfAFreshOne) {
  Carried c;
  const std::string line = read_file(c.line), train = read_file(c.train);
  // A value the builder cannot read: a code, and check's second compile.
  const std::string broken = with(train, "sabbia,    300", "sabbia,    300.5");
  const SyntheticRoute small = synthetic_route(kSyntheticMinLengthM);
  PreviewRequest req;
  req.scenario_name = "LORVENA";
  req.train_code = "KQ3390";
  CompileWorkspace ws;
  const std::pair<std::string, std::string> texts[] = {
      {small.line_description, small.train_description},
      {line, train},
      {line, broken},
      {"", ""},
      {line, train}};
  for (const auto& [l, t] : texts) {
    SCOPED_TRACE(l.substr(0, 40) + " / " + t.substr(0, 40));
    EXPECT_TRUE(preview_data_json(l, t, req, &ws) == preview_data_json(l, t, req));
  }
}

TEST(Preview, ThousandKilometreRouteStaysSmall) {
  const SyntheticRoute route = synthetic_route(kSyntheticMaxLengthM);
  PreviewRequest req;
  req.scenario_name = "LONG";
  req.train_code = "T1";
  const std::string data = preview_data_json(route.line_description, route.train_description, req);
  const std::string page = preview_page(data, false);
  EXPECT_LT(page.size(), 6u * 1024 * 1024);
  expect_self_contained(page);
  const Json d = Json::parse(data);
  EXPECT_EQ(d["stations"].size(), 75u);
  EXPECT_EQ(d["lengthM"], 1000000);
  // The generated timetable is tighter than its speed limits allow: check
  // warns of that, and of nothing worse.
  for (const Json& p : d["diagnostics"]) EXPECT_EQ(p["severity"], "warning") << p.dump();
  const Json& levels = d["plan"]["levels"];
  EXPECT_LE(levels[0]["m"].size(), 2001u);
  EXPECT_LE(levels.back()["m"].size(), 150001u);
  EXPECT_LE(levels.back()["stride"].get<int>(), 10);
}

// One of the page's files as the source tree holds it.
std::string page_file(const std::string& name) {
  return read_file(std::string(SCENARIO_SOURCE_DIR) + "/src/tools/preview/page/" + name);
}

// The page is preview.html with the other files and the data in place of
// its markers: what the tool carries is what the tree holds, nothing older
// and nothing put together otherwise.
TEST(PreviewPage, IsItsFilesAroundTheData) {
  const std::string html = page_file("preview.html");
  const std::string_view markers[] = {"/* preview.css */\n", "{}", "const LIVE = false;",
                                      "// preview.js\n"};
  size_t last = 0;
  for (const std::string_view m : markers) {
    SCOPED_TRACE(m);
    const size_t at = html.find(m);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(html.find(m, at + 1), std::string::npos) << "twice";
    EXPECT_GE(at, last) << "out of order";
    last = at;
  }
  const std::string data = R"({"title":"A / B","n":[1,{"x":"{}"}]})";
  for (const bool live : {false, true}) {
    SCOPED_TRACE(live ? "live" : "file");
    // Last marker first: each is then still where the template has it.
    std::string want = html;
    const auto put = [&](std::string_view marker, const std::string& part) {
      want.replace(want.find(marker), marker.size(), part);
    };
    put(markers[3], page_file("preview.js"));
    put(markers[2], live ? "const LIVE = true;" : "const LIVE = false;");
    put(markers[1], data);
    put(markers[0], page_file("preview.css"));
    const std::string page = preview_page(data, live);
    const auto differ = std::mismatch(page.begin(), page.end(), want.begin(), want.end());
    EXPECT_EQ(page.size(), want.size());
    EXPECT_TRUE(differ.first == page.end())
        << "first difference at byte " << differ.first - page.begin() << ": "
        << page.substr(static_cast<size_t>(differ.first - page.begin()), 60);
  }
}

// The tables the script uses come in the data from the tool's own, and the
// script asks them for nothing they lack (a misspelt key would leave a row
// of the view empty without a word).
TEST(PreviewPage, ItsTablesAreTheToolsOwn) {
  PreviewRequest req;
  req.scenario_name = "S";
  req.train_code = "T";
  const Json d = Json::parse(preview_data_json("", "", req));
  std::set<std::string> kind_keys, colour_keys;
  ASSERT_EQ(d["cellKinds"].size(), cell_kinds().size());
  for (size_t i = 0; i < cell_kinds().size(); ++i) {
    const CellKindInfo& k = cell_kinds()[i];
    EXPECT_EQ(d["cellKinds"][i], Json({{"code", k.code}, {"key", k.key}, {"name", k.name}}));
    kind_keys.emplace(k.key);
  }
  ASSERT_EQ(d["cellFields"].size(), cell_fields().size());
  for (size_t i = 0; i < cell_fields().size(); ++i) {
    EXPECT_EQ(d["cellFields"][i], cell_fields()[i].name);
  }
  EXPECT_EQ(d["colours"].size(), std::size(kRouteColours));
  for (const RouteColour& c : kRouteColours) {
    EXPECT_EQ(d["colours"][std::string(c.key)], c.rgb);
    colour_keys.emplace(c.key);
  }
  // The comparison's colours come in its own member, which this page lacks;
  // the script may still name them for the marks it draws with one.
  for (const RouteColour& c : authoring::kChangeColours) colour_keys.emplace(c.key);

  const std::string script = page_file("preview.js");
  // The marks the drawing and the legend share: `key: [name, colour key, shape],`.
  std::set<std::string> mark_keys;
  const std::regex mark(R"((\w+): \['(?:[^'\\]|\\.)*', '\w+', '\w+'\],?\n)");
  for (auto m = std::sregex_iterator(script.begin(), script.end(), mark);
       m != std::sregex_iterator(); ++m) {
    mark_keys.emplace((*m)[1].str());
  }
  const struct {
    const char* pattern;
    const std::set<std::string>& keys;
    size_t at_least;
  } uses[] = {{R"(\bKIND\.(\w+))", kind_keys, 4},
              {R"(\bCOLOURS\.(\w+))", colour_keys, 2},
              {R"(\w+: \['(?:[^'\\]|\\.)*', '(\w+)', '\w+'\],?\n)", colour_keys, 15},
              {R"(\bcolour\('(\w+)'\))", mark_keys, 10}};
  for (const auto& use : uses) {
    SCOPED_TRACE(use.pattern);
    const std::regex re(use.pattern);
    size_t found = 0;
    for (auto m = std::sregex_iterator(script.begin(), script.end(), re);
         m != std::sregex_iterator(); ++m, ++found) {
      EXPECT_TRUE(use.keys.contains((*m)[1].str())) << (*m)[1].str();
    }
    EXPECT_GE(found, use.at_least);
  }
}

// The older version's stored value of a profile at metre `m`.
int64_t profile_at(const Json& runs, int64_t m) {
  for (const Json& r : runs) {
    if (r[0].get<int64_t>() <= m && m < r[1].get<int64_t>()) return r[2].get<int64_t>();
  }
  return -1;
}

// The carried scenario as it was (ex) and with five edits (ex2): each
// change is listed with its words, both places, where its marks stand and
// the row its tip reads; the older profiles differ only where the edit is.
TEST(Preview, AgainstListsEachChangeAtItsRowsAndPlaces) {
  TempDir dir;
  const std::string ex = dir / "ex", ex2 = dir / "ex2";
  ASSERT_EQ(run({"example", ex}).status, 0);
  ASSERT_EQ(run({"example", ex2}).status, 0);
  std::string train = read_file(ex2 + "/train.txt");
  train = with(train, "18              19", "18              29");  // the clock
  train = with(train, "velocita,  20750,    95", "velocita,  20750,    85");
  train = with(train, "segnale,   30300,", "segnale,   30500,");
  train = with(train, "segnale,   36800,   1, 4, 1,  0, 0,    0,  0,0,0, 0\r\n", "");
  write_file(ex2 + "/train.txt", train);
  write_file(ex2 + "/notes.txt",
             with(read_file(ex2 + "/notes.txt"), "la precedenza, ma", "la precedenza; ma"));

  const std::string page = dir / "page.html";
  const auto r = run({"preview", ex2, "--against", ex, "-o", page});
  ASSERT_EQ(r.status, 0) << r.err;
  const Json d = page_data(read_file(page));
  ASSERT_TRUE(d.contains("against"));
  const Json& a = d["against"];
  EXPECT_EQ(a["label"], ex);
  // The tool names a side's texts with the host's separator.
  const auto named = [](const std::string& folder, const std::string& rest) {
    return folder + std::string(1, std::filesystem::path::preferred_separator) + rest.substr(1);
  };
  EXPECT_EQ(a["files"], Json({{"L", named(ex, "/line.txt")}, {"T", named(ex, "/train.txt")}}));
  for (const RouteColour& c : authoring::kChangeColours) {
    EXPECT_EQ(a["colours"][std::string(c.key)], c.rgb);
  }

  struct Want {
    const char* name;
    const char* section;
    Json kinds;
    Json m, old_m;
    const char* lane;  // nullptr: no place on the route
    int new_line;      // in the new text, 0 for none; its row the tip reads
    const char* new_file;
    const char* old_place;
  };
  const Want wants[] = {
      {"moved signal",
       "signals",
       {"moved"},
       30500,
       30300,
       "signals",
       68,
       "/train.txt",
       "/train.txt:68"},
      // Gone: its marks stand where it stood, and no row of the new text
      // is its own.
      {"removed signal",
       "signals",
       {"removed"},
       nullptr,
       36800,
       "signals",
       0,
       nullptr,
       "/train.txt:69"},
      {"line speed",
       "line speed",
       {"stretch"},
       20750,
       20750,
       "speed",
       12,
       "/train.txt",
       "/train.txt:12"},
      {"clock", "general", {"changed"}, nullptr, nullptr, nullptr, 5, "/train.txt", "/train.txt:5"},
      {"notes", "documents", {"changed"}, nullptr, nullptr, nullptr, 0, "/notes.txt", "/notes.txt"},
  };
  const Json& changes = a["changes"];
  ASSERT_EQ(changes.size(), std::size(wants)) << changes.dump(1);
  for (size_t i = 0; i < changes.size(); ++i) EXPECT_EQ(changes[i]["id"], i);
  for (const Want& w : wants) {
    SCOPED_TRACE(w.name);
    const auto c = std::find_if(changes.begin(), changes.end(), [&](const Json& j) {
      return j["section"] == w.section && j["kinds"] == w.kinds;
    });
    ASSERT_NE(c, changes.end()) << changes.dump(1);
    EXPECT_EQ((*c)["m"], w.m);
    EXPECT_EQ((*c)["oldM"], w.old_m);
    EXPECT_EQ((*c)["lane"], w.lane ? Json(w.lane) : Json(nullptr));
    EXPECT_EQ((*c)["old"], named(ex, w.old_place));
    const int64_t row = (*c)["row"].get<int64_t>();
    if (w.new_line > 0 && w.lane) {
      ASSERT_GE(row, 0);
      const Json& logged = d["rows"][static_cast<size_t>(row)];
      EXPECT_EQ(logged[1], "T");
      EXPECT_EQ(logged[2], w.new_line);
    } else if (w.lane) {
      EXPECT_EQ(row, -1);
    }
    if (w.new_file) {
      EXPECT_EQ((*c)["new"],
                named(ex2, w.new_file) + (w.new_line ? ":" + std::to_string(w.new_line) : ""));
    } else {
      EXPECT_EQ((*c)["new"], nullptr);
    }
    // The tip's old values end with the old place; a document is no object
    // and has no tip.
    const std::string was = (*c)["was"];
    if (w.new_line > 0 || w.lane) {
      EXPECT_TRUE(was.ends_with("(" + named(ex, w.old_place) + ")")) << was;
    } else {
      EXPECT_EQ(was, "");
    }
    EXPECT_FALSE((*c)["text"].get<std::string>().empty());
  }

  // The older profiles are drawn as the page's own: the speed differs only
  // over the edited stretch, the rest alike.
  const Json& old = a["oldProfiles"];
  EXPECT_EQ(old["gradient"], d["profiles"]["gradient"]);
  EXPECT_EQ(old["adhesion"], d["profiles"]["adhesion"]);
  EXPECT_EQ(old["montagna"], d["profiles"]["montagna"]);
  int64_t first = -1, last = -1;
  for (int64_t m = 0; m < d["lengthM"].get<int64_t>(); m += 50) {
    if (profile_at(old["speed"], m) == profile_at(d["profiles"]["speed"], m)) continue;
    if (first < 0) first = m;
    last = m;
  }
  EXPECT_EQ(first, 20750);
  EXPECT_EQ(last, 28700);
  EXPECT_EQ(profile_at(old["speed"], 20750), 95);

  // Without an older version the page has no such member.
  ASSERT_EQ(run({"preview", ex2, "-o", page, "--force"}).status, 0);
  EXPECT_FALSE(page_data(read_file(page)).contains("against"));
}

TEST(Preview, RefusesWhatItCannotDo) {
  Carried c;
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  const Case cases[] = {
      {{"preview", c.dir / "missing.txt", c.train, "-o", c.dir / "a.html"}, kExitNoInput},
      {{"preview", c.line, c.train}, kExitUsage},
      {{"preview", c.line, c.train, "-o", c.dir / "a.html", "--serve"}, kExitUsage},
      {{"preview", c.line, c.train, "--serve", "--port", "65536"}, kExitUsage},
      {{"preview", c.line, c.train, "--serve", "--port", "-1"}, kExitUsage},
      {{"preview", c.line, c.train, "-o", c.dir / "no/such/dir/a.html"}, kExitCannotCreate},
      // An older version that is not there.
      {{"preview", c.line, c.train, "-o", c.dir / "a.html", "--against", c.dir / "gone"},
       kExitNoInput},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.args[1] + " " + std::to_string(k.args.size()));
    EXPECT_EQ(run(k.args).status, k.status);
  }
}

// A name given is held to the rule the builder and pack hold it to, with
// compile's message; a name taken from a file name is not, and check's
// diagnostic in the page tells what breaks the rule.
TEST(Preview, RefusesGivenNamesTheBuilderRefuses) {
  Carried c;
  const std::string rule =
      "; a scenario name or train code is 1 to 32 characters from A-Z a-z 0-9 _ -, and not a "
      "device name of Windows (pack and the builder refuse any other)\n";
  const struct {
    const char* option;
    std::string name;
    std::string err;  // "" when the page is written
  } cases[] = {
      {"--scenario", "CON", "--scenario \"CON\": a device name that Windows reserves"},
      {"--train", "../KQ", "--train \"../KQ\": character 1 (0x2E) is not one of A-Z a-z 0-9 _ -"},
      {"--train", "KQ 3390",
       "--train \"KQ 3390\": character 3 (0x20) is not one of A-Z a-z 0-9 _ -"},
      {"--scenario", std::string(33, 'A'),
       "--scenario \"" + std::string(33, 'A') + "\": 33 characters, at most 32 allowed"},
      {"--scenario", std::string(32, 'A'), ""},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const std::string page = c.dir / "named.html";
    std::filesystem::remove(page);
    const auto r = run({"preview", c.line, c.train, "-o", page, k.option, k.name});
    if (k.err.empty()) {
      EXPECT_EQ(r.status, 0) << r.err;
      continue;
    }
    EXPECT_EQ(r.status, kExitUsage);
    EXPECT_EQ(r.err, "scenario_tool: " + k.err + rule);
    EXPECT_FALSE(std::filesystem::exists(page));
  }

  // Taken from the line text's file name.
  const std::string spaced = c.dir / "src/LOR VENA_linea.txt";
  std::filesystem::copy_file(c.line, spaced);
  const auto r = run({"preview", spaced, c.train, "-o", c.dir / "derived.html"});
  ASSERT_EQ(r.status, 0) << r.err;
  const Json d = page_data(read_file(c.dir / "derived.html"));
  EXPECT_EQ(d["title"], "LOR VENA / LORVENA_KQ3390-");
  const Json& diags = d["diagnostics"];
  EXPECT_TRUE(std::any_of(diags.begin(), diags.end(), [](const Json& p) {
    return p["rule"] == "invalid-name";
  })) << diags.dump();
}

// The page's run is the schedule check and times judge: every leg between
// the carried stops at the figures an independent computation gives, with
// unbounded rates and at 0.5 and 0.6 m/s², the rates given to the page;
// each leg's knots from rest at its start to rest at its end.
TEST(Preview, RunHoldsEachLegsFastestRunAndSlack) {
  Carried c;
  const std::string line = read_file(c.line), train = read_file(c.train);
  const int64_t to[] = {19500, 44850, 64200, 83300, 95350, 102000, 119700, 146300, 152000};
  const int64_t sched[] = {1440, 1380, 840, 780, 540, 360, 660, 1020, 1080};
  struct Case {
    const char* what;
    double accel, brake;
    int64_t fastest[9];
    const char* first_share;
  };
  const Case cases[] = {
      {"unbounded",
       authoring::kUnbounded,
       authoring::kUnbounded,
       {952, 1019, 602, 518, 297, 162, 424, 678, 228},
       "51.3"},
      {"0.5 and 0.6 m/s2", 0.5, 0.6, {988, 1064, 658, 599, 365, 235, 501, 781, 273}, "45.7"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    PreviewRequest req;
    req.scenario_name = "LORVENA";
    req.train_code = "KQ3390";
    req.rates.accel_mps2 = k.accel;
    req.rates.brake_mps2 = k.brake;
    const Json run = Json::parse(preview_data_json(line, train, req))["run"];
    EXPECT_EQ(run["rates"]["accel"], std::isfinite(k.accel) ? Json(k.accel) : Json(nullptr));
    EXPECT_EQ(run["rates"]["brake"], std::isfinite(k.brake) ? Json(k.brake) : Json(nullptr));
    EXPECT_EQ(run["speedsUnknownAt"], nullptr);
    ASSERT_EQ(run["legs"].size(), 9u);
    int64_t from = 0;
    for (size_t i = 0; i < 9; ++i) {
      SCOPED_TRACE(to[i]);
      const Json& leg = run["legs"][i];
      EXPECT_EQ(leg["from"], from);
      EXPECT_EQ(leg["to"], to[i]);
      EXPECT_EQ(leg["sched"], sched[i]);
      EXPECT_EQ(leg["fastest"], k.fastest[i]);
      EXPECT_EQ(leg["slack"], sched[i] - k.fastest[i]);
      EXPECT_EQ(leg["notJudged"], nullptr);
      const Json& knots = leg["knots"];
      ASSERT_GE(knots.size(), 2u);
      EXPECT_EQ(knots.front(), Json::array({from, 0.0}));
      EXPECT_EQ(knots.back(), Json::array({to[i], 0.0}));
      from = to[i];
    }
    EXPECT_EQ(run["legs"][0]["share"].dump(), k.first_share);
  }
}

// The rates and the dwell given to preview reach the page: the dwell on
// every leg but the last, whose time is an arrival; a rate that is no
// positive number is refused before anything is written.
TEST(Preview, RatesComeFromTheCommandLine) {
  Carried c;
  const std::string page = c.dir / "route.html";
  const auto r = run({"preview", c.line, c.train, "--accel", "0.5", "--brake", "0.6", "--dwell",
                      "30", "-o", page});
  ASSERT_EQ(r.status, 0) << r.err;
  const Json run_data = page_data(read_file(page))["run"];
  EXPECT_EQ(run_data["rates"],
            Json::parse(R"({"accel": 0.5, "brake": 0.6, "dwell": 30, "words": "accelerating at )"
                        R"(0.5 m/s², braking at 0.6 m/s², 30 s at each stop"})"));
  EXPECT_EQ(run_data["legs"][0]["fastest"], 988 + 30);
  EXPECT_EQ(run_data["legs"][8]["fastest"], 273);
  std::filesystem::remove(page);
  for (const char* bad : {"0", "-1", "nan"}) {
    SCOPED_TRACE(bad);
    const auto refused = run({"preview", c.line, c.train, "--accel", bad, "-o", page});
    EXPECT_EQ(refused.status, kExitUsage);
    EXPECT_NE(refused.err.find("--accel"), std::string::npos) << refused.err;
    EXPECT_FALSE(std::filesystem::exists(page));
  }
}

// A leg without slack carries its negative slack, as check warns of it; a
// leg the schedule cannot judge says which rule keeps it from being judged;
// a faulty speed row leaves every fastest run unknown and names its line.
TEST(Preview, RunMarksWhatTheScheduleCannotJudge) {
  Carried c;
  const std::string line = read_file(c.line), train = read_file(c.train);
  struct Case {
    const char* what;
    std::string train;
    size_t leg;  // the leg looked at
    Json fastest, slack, not_judged, speeds_unknown_at;
    bool warned;  // check's schedule-too-fast, in the page's problems
  };
  const Case cases[] = {
      {"BORGO ALTINO at 18:35", with(train, "18,44, 0, BORGO ALTINO", "18,35, 0, BORGO ALTINO"), 0,
       952, -52, nullptr, nullptr, true},
      {"SANT'ELVIO before PORTELLA",
       with(train, "stazione,   44850, 12,", "stazione,   14850, 12,"), 1, nullptr, nullptr,
       "station-order", nullptr, false},
      {"a speed row that does not read",
       with(train, "velocita,  20750,    95", "velocita,  20750,    9x5"), 0, nullptr, nullptr,
       nullptr, 12, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ASSERT_NE(k.train, train);
    PreviewRequest req;
    req.scenario_name = "LORVENA";
    req.train_code = "KQ3390";
    const Json d = Json::parse(preview_data_json(line, k.train, req));
    const Json& leg = d["run"]["legs"].at(k.leg);
    EXPECT_EQ(leg["fastest"], k.fastest);
    EXPECT_EQ(leg["slack"], k.slack);
    EXPECT_EQ(leg["notJudged"], k.not_judged);
    EXPECT_EQ(d["run"]["speedsUnknownAt"], k.speeds_unknown_at);
    const Json& diags = d["diagnostics"];
    EXPECT_EQ(std::any_of(diags.begin(), diags.end(),
                          [](const Json& p) { return p["rule"] == "schedule-too-fast"; }),
              k.warned)
        << diags.dump();
  }
}

}  // namespace
}  // namespace scenario::tools
