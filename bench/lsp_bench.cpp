// The language server in process, timed as an editor uses it: from a change
// of one value to the diagnostics of both texts written (the typing pause
// left out), and hover, completion and inlay hints over a screen of rows.
// The clock is the server's own manual one, so only the server's work is
// timed. With --write-session FILE it writes instead the session that
// bench/measure.sh feeds to `scenario_tool lsp` for its peak memory.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/scenario/synthetic_route.h"
#include "sources/scenario_data.h"
#include "sources/text_writer.h"
#include "tools/lsp/server.h"

namespace {

using nlohmann::json;
using namespace scenario;
using namespace scenario::tools::lsp;

const char kLineUri[] = "file:///s/line.txt";
const char kTrainUri[] = "file:///s/train.txt";
constexpr int kScreenRows = 60;

struct Texts {
  std::string line;
  std::string train;
};

const Texts& carried_texts() {
  static const Texts texts = [] {
    const ScenarioData& d = carried_scenario();
    return Texts{text_file_bytes(d.line_description), text_file_bytes(d.train_description)};
  }();
  return texts;
}

const Texts& thousand_km_texts() {
  static const Texts texts = [] {
    authoring::SyntheticRoute s = authoring::synthetic_route(authoring::kSyntheticMaxLengthM);
    return Texts{std::move(s.line_description), std::move(s.train_description)};
  }();
  return texts;
}

/// Counts what the server writes; keeps nothing, as a pipe would not.
class CountingOutbox final : public Outbox {
 public:
  void send(const std::string& body) override {
    ++messages;
    if (body.find("\"textDocument/publishDiagnostics\"") != std::string::npos) ++published;
  }
  size_t messages = 0;
  size_t published = 0;
};

class ManualClock final : public Clock {
 public:
  Time now() const override { return time; }
  Time time{};
};

std::string message(const json& m) { return m.dump(); }

json open_params(const char* uri, const char* language, const std::string& text) {
  return {
      {"textDocument", {{"uri", uri}, {"languageId", language}, {"version", 1}, {"text", text}}}};
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

/// The train text's first speed row and the column of its last digit: the
/// value an edit changes back and forth.
std::pair<int, int> edited_value(const std::string& train) {
  const std::vector<std::string> lines = lines_of(train);
  for (size_t k = 0; k < lines.size(); ++k) {
    const std::string& l = lines[k];
    if (l.rfind("velocita", 0) == 0 && !l.empty() && l.back() >= '0' && l.back() <= '9') {
      return {static_cast<int>(k), static_cast<int>(l.size()) - 1};
    }
  }
  throw std::runtime_error("no speed row in the train text");
}

/// The position of each row's first value on a screen of the train text:
/// after the first comma and its blanks.
std::vector<std::pair<int, int>> screen_values(const std::string& train) {
  std::vector<std::pair<int, int>> places;
  const std::vector<std::string> lines = lines_of(train);
  for (int k = 0; k < kScreenRows && static_cast<size_t>(k) < lines.size(); ++k) {
    const std::string& l = lines[static_cast<size_t>(k)];
    size_t at = l.find(',');
    if (at == std::string::npos) continue;
    at = l.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos) continue;
    places.emplace_back(k, static_cast<int>(at));
  }
  return places;
}

json change_params(int version, int line, int character, const std::string& text) {
  return {{"textDocument", {{"uri", kTrainUri}, {"version", version}}},
          {"contentChanges",
           {{{"range",
              {{"start", {{"line", line}, {"character", character}}},
               {"end", {{"line", line}, {"character", character + 1}}}}},
             {"text", text}}}}};
}

json position_params(const char* uri, int line, int character) {
  return {{"textDocument", {{"uri", uri}}},
          {"position", {{"line", line}, {"character", character}}}};
}

/// A server with both texts open and checked.
struct Session {
  explicit Session(const Texts& texts) {
    feed({{"jsonrpc", "2.0"},
          {"id", 0},
          {"method", "initialize"},
          {"params", {{"capabilities", json::object()}}}});
    feed({{"jsonrpc", "2.0"},
          {"method", "textDocument/didOpen"},
          {"params", open_params(kLineUri, "scenario-line", texts.line)}});
    feed({{"jsonrpc", "2.0"},
          {"method", "textDocument/didOpen"},
          {"params", open_params(kTrainUri, "scenario-train", texts.train)}});
    settle();
  }
  void feed(const json& m) { handle(message(m)); }
  void handle(const std::string& body) { server.handle(parse_message(body)); }
  /// Every pending check run: the typing pause passed.
  void settle() {
    clock.time += Duration{10000};
    server.run_due(clock.time);
  }

  CountingOutbox out;
  MemoryDisk disk;
  ManualClock clock;
  Server server{out, disk, clock, carried_scenario(), PathStyle::kPosix};
};

/// One edit of a value in the train text, then the check of the pair:
/// handling the message and the due checks, up to both texts' diagnostics.
void BM_ChangeToDiagnostics(benchmark::State& state, const Texts& texts) {
  Session s(texts);
  const auto [line, character] = edited_value(texts.train);
  const std::string original(1, lines_of(texts.train)[static_cast<size_t>(line)].back());
  const std::string other = original == "5" ? "0" : "5";
  int version = 1;
  for (auto _ : state) {
    ++version;
    const std::string body = message(
        {{"jsonrpc", "2.0"},
         {"method", "textDocument/didChange"},
         {"params", change_params(version, line, character, version % 2 ? original : other)}});
    const size_t published = s.out.published;
    s.handle(body);
    s.settle();
    if (s.out.published != published + 2) state.SkipWithError("not both texts published");
  }
}
BENCHMARK_CAPTURE(BM_ChangeToDiagnostics, carried, carried_texts())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ChangeToDiagnostics, 1000km, thousand_km_texts())
    ->Unit(benchmark::kMillisecond);

/// A hover on the first value of each row of a screen. `after_change`: the
/// first screen after an edit, which pays for the scenario's facts.
void BM_HoverScreen(benchmark::State& state, bool after_change) {
  const Texts& texts = carried_texts();
  Session s(texts);
  const auto [line, character] = edited_value(texts.train);
  const std::string original(1, lines_of(texts.train)[static_cast<size_t>(line)].back());
  std::vector<std::string> hovers;
  int id = 1;
  for (const auto& [row, column] : screen_values(texts.train)) {
    hovers.push_back(message({{"jsonrpc", "2.0"},
                              {"id", id++},
                              {"method", "textDocument/hover"},
                              {"params", position_params(kTrainUri, row, column)}}));
  }
  for (const std::string& h : hovers) s.handle(h);
  int version = 1;
  for (auto _ : state) {
    if (after_change) {
      state.PauseTiming();
      ++version;
      s.feed({{"jsonrpc", "2.0"},
              {"method", "textDocument/didChange"},
              {"params", change_params(version, line, character, original)}});
      s.settle();
      state.ResumeTiming();
    }
    for (const std::string& h : hovers) s.handle(h);
  }
  state.counters["hovers"] = static_cast<double>(hovers.size());
}
BENCHMARK_CAPTURE(BM_HoverScreen, warm, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HoverScreen, after_change, true)->Unit(benchmark::kMillisecond);

/// Completion at the start of a row of the train text.
void BM_CompletionAtKey(benchmark::State& state) {
  const Texts& texts = carried_texts();
  Session s(texts);
  const int row = edited_value(texts.train).first;
  const std::string body = message({{"jsonrpc", "2.0"},
                                    {"id", 1},
                                    {"method", "textDocument/completion"},
                                    {"params", position_params(kTrainUri, row, 0)}});
  for (auto _ : state) s.handle(body);
}
BENCHMARK(BM_CompletionAtKey)->Unit(benchmark::kMillisecond);

/// The inlay hints of a screen of the train text.
void BM_InlayHintsScreen(benchmark::State& state) {
  Session s(carried_texts());
  const std::string body = message({{"jsonrpc", "2.0"},
                                    {"id", 1},
                                    {"method", "textDocument/inlayHint"},
                                    {"params",
                                     {{"textDocument", {{"uri", kTrainUri}}},
                                      {"range",
                                       {{"start", {{"line", 0}, {"character", 0}}},
                                        {"end", {{"line", kScreenRows}, {"character", 0}}}}}}}});
  for (auto _ : state) s.handle(body);
}
BENCHMARK(BM_InlayHintsScreen)->Unit(benchmark::kMillisecond);

/// The session whose peak memory bench/measure.sh takes: both 1000 km texts
/// opened, 500 edits with a hover after each, shutdown and exit.
int write_session(const char* path) {
  const Texts& texts = thousand_km_texts();
  const auto [line, character] = edited_value(texts.train);
  std::string out;
  const auto add = [&](const json& m) { out += frame(m.dump()); };
  add({{"jsonrpc", "2.0"},
       {"id", 0},
       {"method", "initialize"},
       {"params", {{"processId", nullptr}, {"capabilities", json::object()}}}});
  add({{"jsonrpc", "2.0"}, {"method", "initialized"}, {"params", json::object()}});
  add({{"jsonrpc", "2.0"},
       {"method", "textDocument/didOpen"},
       {"params", open_params(kLineUri, "scenario-line", texts.line)}});
  add({{"jsonrpc", "2.0"},
       {"method", "textDocument/didOpen"},
       {"params", open_params(kTrainUri, "scenario-train", texts.train)}});
  for (int k = 0; k < 500; ++k) {
    add({{"jsonrpc", "2.0"},
         {"method", "textDocument/didChange"},
         {"params", change_params(k + 2, line, character, std::to_string(k % 10))}});
    add({{"jsonrpc", "2.0"},
         {"id", k + 1},
         {"method", "textDocument/hover"},
         {"params", position_params(kTrainUri, line, 1)}});
  }
  add({{"jsonrpc", "2.0"}, {"id", 501}, {"method", "shutdown"}});
  add({{"jsonrpc", "2.0"}, {"method", "exit"}});
  std::ofstream file(path, std::ios::binary);
  file << out;
  file.close();
  if (!file) {
    std::fprintf(stderr, "cannot write %s\n", path);
    return 1;
  }
  std::printf("%zu bytes of texts\n", texts.line.size() + texts.train.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--write-session") == 0) return write_session(argv[2]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
