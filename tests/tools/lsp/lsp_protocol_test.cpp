/*
 * Drives the language server in process with framed bytes and checks what it sends back. A Session
 * passes raw input to a FrameReader, hands each completed frame to the Server, then advances a
 * manual clock and runs whatever work has come due, so deferred checks finish between frames.
 * Everything the server sends is parsed back into JSON in a recording outbox, in order, and
 * helpers reduce it to reply summaries, published diagnostics or the params of one notification
 * method. The tests cover the protocol's lifecycle and error codes, position encoding negotiation,
 * diagnostics for a line and train pair, a text without its partner, the size limits, text
 * encodings, editor features, and shutdown with checks still pending.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "authoring/check/check.h"
#include "tools/lsp/server.h"
#include "tools/tool_test_support.h"

namespace scenario::tools::lsp {
namespace {

using nlohmann::json;

// Parses every body the server sends, so a body that is not JSON throws and fails the test instead
// of being compared as a string.
class RecordingOutbox final : public Outbox {
 public:
  void send(const std::string& body) override { sent.push_back(json::parse(body)); }
  // Replies and notifications in the order they were sent, interleaved.
  std::vector<json> sent;
};

// The server reads time only through this, so time moves only when a test adds to it.
class ManualClock final : public Clock {
 public:
  Time now() const override { return time; }
  Time time{};
};

// Wraps the dumped message in the header that frame() builds, ready for the FrameReader.
std::string framed(const json& message) { return frame(message.dump()); }

// Params default to an empty object; passing nullptr sends "params": null instead.
std::string request(int id, const std::string& method, json params = json::object()) {
  return framed({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
}

// Carries no id, so the server owes no reply and replies() lists nothing for it.
std::string notification(const std::string& method, json params = json::object()) {
  return framed({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
}

// Its id 1 is why every case below expects "1:result" first.
const std::string kInit = request(1, "initialize", {{"capabilities", json::object()}});

// A server in process: its input as raw bytes, its output as messages, and
// a clock that moves only when told, far enough for every check to run.
struct Session {
  // When set, feed() splits the input into single bytes, so every header and body arrives cut at
  // every possible point.
  explicit Session(bool one_byte_at_a_time = false) : byte_by_byte(one_byte_at_a_time) {}

  void feed(const std::string& bytes) {
    if (byte_by_byte) {
      for (char c : bytes) take(std::string(1, c));
    } else {
      take(bytes);
    }
  }
  // The reader may complete zero, one or several frames from one piece. Each is handled before the
  // clock moves, so work that the frame schedules is already queued when run_due looks for what is
  // due.
  void take(const std::string& piece) {
    for (const Frame& f : reader.feed(piece)) {
      server.handle(f);
      clock.time += Duration{1000};
      server.run_due(clock.time);
    }
  }
  // Tells the server whether the reader still holds a partial frame when input stops; the exit
  // status can depend on it.
  void end() { server.end_of_input(reader.inside_frame()); }

  /// The replies to requests and errors, as "id:result" or "id:error CODE".
  std::vector<std::string> replies() const {
    // Messages with a method are notifications and are skipped. The id is dumped as JSON, so a
    // null id reads "null" and a string id keeps its quotes.
    std::vector<std::string> out;
    for (const json& m : outbox.sent) {
      if (m.contains("method")) continue;
      const std::string id = m["id"].dump();
      out.push_back(m.contains("error")
                        ? id + ":error " + std::to_string(m["error"]["code"].get<int>())
                        : id + ":result");
    }
    return out;
  }
  /// The diagnostics last published for `uri`; null when none were.
  json last_published(const std::string& uri) const {
    json last;
    for (const json& p : notifications("textDocument/publishDiagnostics")) {
      // Later notifications overwrite earlier ones, so the last one for the uri wins.
      if (p["uri"] == uri) last = p;
    }
    return last;
  }
  // Replies have no method, so value() gives "" for them and they never match a method name.
  std::vector<json> notifications(const std::string& method) const {
    std::vector<json> out;
    for (const json& m : outbox.sent) {
      // Only params are kept, in the order sent.
      if (m.value("method", "") == method) out.push_back(m["params"]);
    }
    return out;
  }

  bool byte_by_byte;
  RecordingOutbox outbox;
  MemoryDisk disk;
  ManualClock clock;
  FrameReader reader;
  // Declared after the outbox, disk and clock because it is built from them, and members are
  // initialized in declaration order.
  Server server{outbox, disk, clock, carried_scenario(), PathStyle::kPosix};
};

// Each case runs twice, whole and byte by byte, and must give the same replies and the same exit
// status after input ends, so reply order and status do not depend on how the bytes are split.
TEST(LspProtocol, EveryStreamEndsInADefinedReplyAndStatus) {
  // Shutdown is sent with null params; the cases expect a result for it.
  const std::string shutdown_exit = request(9, "shutdown", nullptr) + notification("exit");
  // Used only after shutdown, where a request of any kind must be refused.
  const std::string hover = request(2, "textDocument/hover",
                                    {{"textDocument", {{"uri", "file:///s/line.txt"}}},
                                     {"position", {{"line", 0}, {"character", 0}}}});
  // Notifications, including "initialized" before initialize and the "$/" ones, must produce no
  // reply. An unknown "$/" request still gets -32601. Frames that cannot be parsed, or whose id
  // cannot be read, are answered with a null id. End of input inside a header or body after
  // shutdown still gives status 1.
  struct Case {
    const char* what;
    std::string bytes;
    // Summaries in replies() form, in the order the server sent them.
    std::vector<std::string> replies;
    int status;  // after the input ends
  } cases[] = {
      {"initialize, shutdown, exit", kInit + shutdown_exit, {"1:result", "9:result"}, 0},
      {"exit alone", kInit + notification("exit"), {"1:result"}, 1},
      {"end of input after shutdown", kInit + request(9, "shutdown"), {"1:result", "9:result"}, 0},
      {"end of input without shutdown", kInit, {"1:result"}, 1},
      {"a request before initialize",
       request(5, "shutdown") + notification("initialized") + kInit,
       {"5:error -32002", "1:result"},
       1},
      {"initialize twice", kInit + kInit, {"1:result", "1:error -32600"}, 1},
      {"unknown methods",
       kInit + request(3, "foo/bar") + notification("foo/baz") + notification("$/foo") +
           request(4, "$/foo"),
       {"1:result", "3:error -32601", "4:error -32601"},
       1},
      {"body not JSON", kInit + frame("{\"jsonrpc\":"), {"1:result", "null:error -32700"}, 1},
      {"invalid UTF-8",
       kInit + frame("{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"\xff\"}"),
       {"1:result", "null:error -32700"},
       1},
      {"nested deeper than any message",
       kInit + frame(std::string(100000, '[')),
       {"1:result", "null:error -32700"},
       1},
      {"no JSON-RPC messages",
       kInit + frame("[1]") + frame("3") + frame(R"({"id":4,"method":"shutdown"})") +
           frame(R"({"jsonrpc":"2.0","id":{},"method":"shutdown"})"),
       {"1:result", "null:error -32600", "null:error -32600", "4:error -32600",
        "null:error -32600"},
       1},
      {"params of another shape",
       kInit + request(2, "textDocument/didOpen") +
           framed({{"jsonrpc", "2.0"}, {"id", 3}, {"method", "shutdown"}, {"params", 3}}),
       {"1:result", "2:error -32601", "3:result"},
       0},
      {"broken headers, each followed by a frame that is answered",
       "Content-Type: x\r\n\r\n" + kInit + "Content-Length: x\r\n\r\n{}" +
           request(2, "initialized") + "Content-Length: 99999999999999999999\r\n\r\n" +
           request(3, "initialized") +
           "Content-Type: text/json; charset=latin1\r\nContent-Length: 2\r\n\r\n{}" +
           request(4, "shutdown") + notification("exit"),
       {"null:error -32700", "1:result", "null:error -32700", "2:error -32601", "null:error -32700",
        "3:error -32601", "null:error -32700", "4:result"},
       0},
      {"a body above the limit is skipped",
       "Content-Length: 300000000\r\n\r\n" + std::string(1000, 'x'),
       {"null:error -32600"},
       1},
      {"two frames in one piece, lower case, bare LF",
       "content-length: " +
           std::to_string(json::parse(kInit.substr(kInit.find('{'))).dump().size()) + "\n\n" +
           kInit.substr(kInit.find('{')) + shutdown_exit,
       {"1:result", "9:result"},
       0},
      {"end of input inside a header",
       kInit + request(9, "shutdown") + "Content-Len",
       {"1:result", "9:result"},
       1},
      {"end of input inside a body",
       kInit + request(9, "shutdown") + "Content-Length: 9\r\n\r\n{",
       {"1:result", "9:result"},
       1},
      {"a request after shutdown",
       kInit + request(9, "shutdown") + hover + notification("exit"),
       {"1:result", "9:result", "2:error -32600"},
       0},
      {"cancel answers nothing",
       kInit + notification("$/cancelRequest", {{"id", 1}}),
       {"1:result"},
       1},
  };
  // A fresh Session for every run, so no state passes from one case or mode to the next.
  for (const Case& c : cases) {
    for (const bool byte_by_byte : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (byte_by_byte ? ", byte by byte" : ", whole"));
      Session s(byte_by_byte);
      s.feed(c.bytes);
      // Input ends here, and the exit status is read after it.
      s.end();
      EXPECT_EQ(s.replies(), c.replies);
      EXPECT_EQ(s.server.exit_status(), c.status);
    }
  }
}

// A client offering "utf-8" in general.positionEncodings gets it, while one offering only "utf-32"
// falls back to "utf-16". The older offsetEncoding field appears in the result only when the
// client sent it, and then repeats the chosen encoding.
TEST(LspProtocol, InitializeNegotiatesThePositionEncoding) {
  struct Case {
    json capabilities;
    const char* encoding;
    bool offset_encoding;
  } cases[] = {
      {json::object(), "utf-16", false},
      {{{"general", {{"positionEncodings", {"utf-8", "utf-16"}}}}}, "utf-8", false},
      {{{"general", {{"positionEncodings", {"utf-32"}}}}}, "utf-16", false},
      {{{"offsetEncoding", {"utf-8"}}}, "utf-8", true},
      {{{"offsetEncoding", {"utf-16"}}}, "utf-16", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.capabilities.dump());
    Session s;
    // No end() call: only the initialize reply is wanted, so the outbox must hold exactly one
    // message.
    s.feed(request(1, "initialize", {{"capabilities", c.capabilities}}));
    ASSERT_EQ(s.outbox.sent.size(), 1u);
    const json& result = s.outbox.sent[0]["result"];
    EXPECT_EQ(result["capabilities"]["positionEncoding"], c.encoding);
    // Value 2 is incremental sync in the LSP, which the later didChange with a range depends on.
    EXPECT_EQ(result["capabilities"]["textDocumentSync"]["change"], 2);
    EXPECT_EQ(result["serverInfo"]["name"], "scenario_tool");
    EXPECT_EQ(result.contains("offsetEncoding"), c.offset_encoding);
    if (c.offset_encoding) {
      EXPECT_EQ(result["offsetEncoding"], c.encoding);
    }
  }
}

// The version is always 1; later edits in these tests send 2 and up.
json open_params(const std::string& uri, const std::string& language, const std::string& text) {
  return {
      {"textDocument", {{"uri", uri}, {"languageId", language}, {"version", 1}, {"text", text}}}};
}

// The expected diagnostics come from calling the checker directly on the same texts and paths. The
// published ones must match those for the train text one to one, in the same order, with the
// checker's 1-based line and column shifted to 0-based and an error given severity 1 and anything
// else 2.
TEST(LspSession, DiagnosticsAreCheckOfThePairMappedOntoTheBuffer) {
  const std::string line = testing::kSmallLine;
  // Misspelling the key "sabbia" as "sabbai" yields the unknown-key diagnostic asserted below.
  const std::string train = testing::with(testing::kSmallTrain, "sabbia,    300", "sabbai,    300");
  Session s;
  // On disk as saved before: the open buffers win over the files.
  s.disk.write("/s/line.txt", line);
  s.disk.write("/s/train.txt", testing::kSmallTrain);
  // The client declares relatedInformation support, which the next test leaves out.
  s.feed(request(1, "initialize",
                 {{"capabilities",
                   {{"textDocument", {{"publishDiagnostics", {{"relatedInformation", true}}}}}}}}));
  s.feed(notification("textDocument/didOpen",
                      open_params("file:///s/line.txt", "scenario-line", line)));
  // Opened with languageId "plaintext", yet still checked as half of the pair, as the assertions
  // that follow expect.
  s.feed(
      notification("textDocument/didOpen", open_params("file:///s/train.txt", "plaintext", train)));

  const std::vector<Diagnostic> expected =
      authoring::check_texts(line, train, {"/s/line.txt", "/s/train.txt", "", ""});
  std::vector<Diagnostic> in_train;
  for (const Diagnostic& d : expected) {
    if (d.at.file == SourceOrigin::File::kTrainDescription) in_train.push_back(d);
  }
  // Guards against a vacuous pass: the misspelt key must yield at least one train diagnostic.
  ASSERT_FALSE(in_train.empty());
  const json last = s.last_published("file:///s/train.txt");
  ASSERT_FALSE(last.is_null());
  EXPECT_EQ(last["version"], 1);
  ASSERT_EQ(last["diagnostics"].size(), in_train.size());
  for (size_t k = 0; k < in_train.size(); ++k) {
    SCOPED_TRACE(in_train[k].rule);
    const json& d = last["diagnostics"][k];
    EXPECT_EQ(d["code"], in_train[k].rule);
    EXPECT_EQ(d["range"]["start"]["line"], in_train[k].at.line - 1);
    EXPECT_EQ(d["range"]["start"]["character"], in_train[k].at.column - 1);
    EXPECT_EQ(d["severity"], in_train[k].severity == Severity::kError ? 1 : 2);
  }
  EXPECT_EQ(last["diagnostics"][0]["code"], "unknown-key");
  // End character 6 is the length of "sabbai", which starts at character 0.
  EXPECT_EQ(last["diagnostics"][0]["range"]["end"]["character"], 6);
  // A partner was found: nothing is said of a text alone.
  EXPECT_TRUE(s.notifications("window/showMessage").empty());

  // Mended in the buffer: the diagnostics follow, with the new version.
  s.feed(notification(
      "textDocument/didChange",
      {{"textDocument", {{"uri", "file:///s/train.txt"}, {"version", 2}}},
       {"contentChanges",
        {{{"range",
           {{"start", {{"line", 3}, {"character", 4}}}, {"end", {{"line", 3}, {"character", 6}}}}},
          {"text", "ia"}}}}}));
  const json mended = s.last_published("file:///s/train.txt");
  EXPECT_EQ(mended["version"], 2);
  EXPECT_TRUE(mended["diagnostics"].empty()) << mended.dump();
}

TEST(LspSession, ANoteInThePartnerPointsAtItsUri) {
  // A second signal in the cell of the first: the note names the holder.
  const std::string train =
      testing::with(testing::kSmallTrain, "[fine]",
                    "segnale,   5060,   1, 4, 1,  0, 0,    1,  3,1,0, 0\r\n[fine]");
  // Only the train is written to disk; the line text exists only as an open buffer.
  Session s;
  s.disk.write("/s/train.txt", train);
  s.feed(kInit);
  s.feed(notification("textDocument/didOpen",
                      open_params("file:///s/train.txt", "scenario-train", train)));
  // The line text is opened after the train, so the last diagnostics for the train come from the
  // check run once its partner is open.
  s.feed(notification("textDocument/didOpen",
                      open_params("file:///s/line.txt", "scenario-line", testing::kSmallLine)));
  const json last = s.last_published("file:///s/train.txt");
  bool noted = false;
  for (const json& d : last["diagnostics"]) {
    // The client asked for no related information: the notes are in the text.
    if (d["code"] == "cell-taken") {
      // Only the last cell-taken diagnostic seen decides the result.
      noted = d["message"].get<std::string>().find("\nnote: ") != std::string::npos;
    }
  }
  EXPECT_TRUE(noted) << last.dump();
}

// A train text with no line text open or on disk gets one window message across two checks, open
// and then change, while both publications carry no diagnostics.
TEST(LspSession, ATextAloneIsCheckedAloneAndSaysSoOnce) {
  Session s;
  s.feed(kInit);
  const std::string uri = "file:///s/Valle_R1-.txt";
  s.feed(notification("textDocument/didOpen", open_params(uri, "plaintext", testing::kSmallTrain)));
  s.feed(notification("textDocument/didChange",
                      {{"textDocument", {{"uri", uri}, {"version", 2}}},
                       {"contentChanges", {{{"text", testing::kSmallTrain}}}}}));
  // Two checks, yet only one message.
  const std::vector<json> told = s.notifications("window/showMessage");
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0]["message"].get<std::string>().find("Valle_R1-.txt has no line description"),
            std::string::npos);
  const std::vector<json> published = s.notifications("textDocument/publishDiagnostics");
  // One publication for didOpen and one for didChange.
  ASSERT_EQ(published.size(), 2u);
  // The train text's own rows are sound; the missing line text is not its fault.
  EXPECT_TRUE(published.back()["diagnostics"].empty()) << published.back().dump();

  // Its line text appears on disk: checked as a pair, from the file.
  s.disk.write("/s/Valle_linea.txt", testing::kSmallLine);
  // The notification lists no changes; the test expects the pair check then to publish nothing and
  // to send no second message.
  s.feed(notification("workspace/didChangeWatchedFiles", {{"changes", json::array()}}));
  EXPECT_EQ(s.notifications("window/showMessage").size(), 1u);
  EXPECT_TRUE(s.notifications("textDocument/publishDiagnostics").back()["diagnostics"].empty());
}

TEST(LspSession, ATextPastTheToolsLimitsIsToldOnceAndLeftUncheckedUntilAnEditBringsItUnder) {
  const std::string uri = "file:///s/train.txt";
  const std::string train = testing::with(testing::kSmallTrain, "sabbia,    300", "sabbai,    300");
  // One line more than the tools read: cheaper to build than 64 MiB, the
  // same state.
  const std::string too_long = train + std::string(500001, '\n');
  Session s;
  s.feed(kInit);
  s.feed(notification("textDocument/didOpen",
                      open_params("file:///s/line.txt", "scenario-line", testing::kSmallLine)));
  s.feed(notification("textDocument/didOpen", open_params(uri, "scenario-train", train)));
  ASSERT_FALSE(s.last_published(uri)["diagnostics"].empty());
  // Messages from before any text passed the limits; exactly one more is allowed afterwards.
  const size_t told_before = s.notifications("window/showMessage").size();
  const auto replace = [&](int version, const std::string& text) {
    s.feed(notification("textDocument/didChange",
                        {{"textDocument", {{"uri", uri}, {"version", version}}},
                         {"contentChanges", {{{"text", text}}}}}));
  };
  const auto errors_told = [&] {
    std::vector<std::string> told;
    for (const json& m : s.notifications("window/showMessage")) {
      // Type 1 is an error in the LSP MessageType.
      if (m["type"] == 1) told.push_back(m["message"]);
    }
    return told;
  };
  const json at = {{"textDocument", {{"uri", uri}}}, {"position", {{"line", 3}, {"character", 1}}}};

  replace(2, too_long);
  // A second over-limit version, one newline longer, must not repeat the error message.
  replace(3, too_long + "\n");
  ASSERT_EQ(errors_told().size(), 1u);
  EXPECT_NE(errors_told()[0].find("train.txt holds"), std::string::npos) << errors_told()[0];
  // Counts every newline, the train's own plus the 500001 added, as the message must report.
  const auto lines = std::count(too_long.begin(), too_long.end(), '\n');
  EXPECT_NE(errors_told()[0].find(std::to_string(lines) + " lines"), std::string::npos)
      << errors_told()[0];
  // Version 3 is published with an empty list, which replaces the version 2 diagnostics in the
  // editor.
  EXPECT_EQ(s.last_published(uri)["version"], 3);
  EXPECT_TRUE(s.last_published(uri)["diagnostics"].empty());
  // Its partner is checked against an empty text, and not told it is alone.
  EXPECT_TRUE(s.last_published("file:///s/line.txt")["diagnostics"].is_array());
  EXPECT_EQ(s.notifications("window/showMessage").size(), told_before + 1);
  // Hover, formatting and inlay hints on the over-limit text: null, an empty edit list and an
  // empty hint list.
  s.feed(request(5, "textDocument/hover", at));
  s.feed(request(6, "textDocument/formatting", {{"textDocument", {{"uri", uri}}}}));
  s.feed(request(
      7, "textDocument/inlayHint",
      {{"textDocument", {{"uri", uri}}},
       {"range",
        {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 9}, {"character", 0}}}}}}));
  const std::vector<json>& sent = s.outbox.sent;
  // The first message with that id. "no result" if the reply carries an error instead, "no reply"
  // if none came; value() gives null for a missing id, so notifications never match.
  const auto result_of = [&](int id) {
    for (const json& m : sent) {
      if (m.value("id", json()) == id) return m.value("result", json("no result"));
    }
    return json("no reply");
  };
  EXPECT_TRUE(result_of(5).is_null());
  EXPECT_EQ(result_of(6), json::array());
  EXPECT_EQ(result_of(7), json::array());

  // Back under the limits: checked again; past them again: told again.
  replace(4, train);
  EXPECT_EQ(s.last_published(uri)["diagnostics"][0]["code"], "unknown-key");
  s.feed(request(8, "textDocument/hover", at));
  EXPECT_FALSE(result_of(8).is_null());
  // Past the limits once more, a second error message is sent.
  replace(5, too_long);
  EXPECT_EQ(errors_told().size(), 2u);
}

TEST(LspSession, EncodingIsJudgedFromTheBytesOnDiskAndTheBuffersCharacters) {
  Session s;
  // Saved as UTF-8: the editor shows "È" where the builder reads two bytes.
  const std::string on_disk = testing::with(testing::kSmallTrain, "FINE", "FIN\xC3\x88");
  s.disk.write("/s/train.txt", on_disk);
  s.disk.write("/s/line.txt", testing::kSmallLine);
  s.feed(kInit);
  // The buffer as an editor decoding UTF-8 has it, with one character no
  // code page holds: U+0151 on the VALDORNO row.
  const std::string buffer = testing::with(on_disk, "VALDORNO", "VALD\xC5\x91RNO");
  s.feed(notification("textDocument/didOpen",
                      open_params("file:///s/train.txt", "scenario-train", buffer)));
  // Diagnostics are reduced to "code line:character", 0-based as published, and compared in order.
  const json last = s.last_published("file:///s/train.txt");
  std::vector<std::string> found;
  for (const json& d : last["diagnostics"]) {
    found.push_back(d["code"].get<std::string>() + " " +
                    std::to_string(d["range"]["start"]["line"].get<int>()) + ":" +
                    std::to_string(d["range"]["start"]["character"].get<int>()));
  }
  // The station rows are lines 10 and 11 counted from 0; the UTF-8 "È" is
  // character 75 of its line as the editor shows it (byte 76 on disk), the
  // "ő" character 76 of its own.
  const std::vector<std::string> expected = {"utf-8-text 11:75", "not-cp1252 10:76"};
  EXPECT_EQ(found, expected) << last.dump();
}

// `text` (ASCII) with LSP text edits applied, last first.
std::string applied_edits(std::string text, json edits) {
  // starts[k] is the byte offset where line k begins. For "ab\ncd", starts is {0, 3}, so position
  // {1, 1} is offset 4. at() throws for a line past the last.
  std::vector<size_t> starts = {0};
  for (size_t k = 0; k < text.size(); ++k) {
    if (text[k] == '\n') starts.push_back(k + 1);
  }
  const auto offset = [&](const json& p) {
    return starts.at(p["line"].get<size_t>()) + p["character"].get<size_t>();
  };
  std::vector<json> sorted(edits.begin(), edits.end());
  // Applying edits from the end backwards keeps the offsets of the edits still to come valid,
  // since text before a replacement does not move.
  std::sort(sorted.begin(), sorted.end(), [&](const json& a, const json& b) {
    return offset(a["range"]["start"]) > offset(b["range"]["start"]);
  });
  for (const json& e : sorted) {
    const size_t from = offset(e["range"]["start"]);
    // The length replaced is the end offset minus the start offset; an insertion has a length of
    // 0.
    text.replace(from, offset(e["range"]["end"]) - from, e["newText"].get<std::string>());
  }
  return text;
}

std::string without_blanks(std::string text) {
  // Only spaces and tabs are removed; newlines and CR stay, so the comparisons still see the line
  // structure.
  std::erase_if(text, [](char c) { return c == ' ' || c == '\t'; });
  return text;
}

TEST(LspSession, FeaturesAnswerAtTheClientsPositions) {
  // sabbai on line 3, a second signal in the first one's cell on line 14.
  const std::string train =
      testing::with(testing::with(testing::kSmallTrain, "sabbia,    300", "sabbai,    300"),
                    "[fine]", "segnale,   5060,   1, 4, 1,  0, 0,    1,  3,1,0, 0\r\n[fine]");
  const std::string uri = "file:///s/train.txt";
  Session s;
  // The client declares markdown hover, hierarchical symbols and snippet completion, so the
  // replies below can use each.
  s.feed(request(1, "initialize",
                 {{"capabilities",
                   {{"textDocument",
                     {{"hover", {{"contentFormat", {"markdown"}}}},
                      {"documentSymbol", {{"hierarchicalDocumentSymbolSupport", true}}},
                      {"completion", {{"completionItem", {{"snippetSupport", true}}}}}}}}}}));
  s.feed(notification("textDocument/didOpen",
                      open_params("file:///s/line.txt", "scenario-line", testing::kSmallLine)));
  s.feed(notification("textDocument/didOpen", open_params(uri, "scenario-train", train)));
  const json published = s.last_published(uri);
  // Clears the outbox first so the single message left is this request's reply. Every request
  // reuses id 50, which works because replies are never looked up by id here.
  const auto ask = [&](const std::string& method, json params) {
    params["textDocument"] = {{"uri", uri}};
    s.outbox.sent.clear();
    s.feed(request(50, method, params));
    EXPECT_EQ(s.outbox.sent.size(), 1u);
    return s.outbox.sent.empty() ? json() : s.outbox.sent.back();
  };
  // A 0-based client position.
  const auto at = [](int line, int character) {
    return json{{"line", line}, {"character", character}};
  };

  // Hover on a key word and on a value.
  const std::string on_key =
      ask("textDocument/hover", {{"position", at(10, 2)}})["result"]["contents"]["value"];
  EXPECT_NE(on_key.find("stazione"), std::string::npos) << on_key;
  const std::string on_speed =
      ask("textDocument/hover", {{"position", at(8, 18)}})["result"]["contents"]["value"];
  EXPECT_NE(on_speed.find("speed_kmh"), std::string::npos) << on_speed;
  // A position given as a number instead of an object must be refused with invalid params.
  EXPECT_EQ(ask("textDocument/hover", {{"position", 3}})["error"]["code"], kInvalidParams);

  // Inlay hints before every value of the station row.
  const json hints = ask("textDocument/inlayHint",
                         {{"range", {{"start", at(10, 0)}, {"end", at(10, 90)}}}})["result"];
  // One hint before each value of the station row: 17 of them, the first at character 16.
  ASSERT_EQ(hints.size(), 17u) << hints.dump();
  EXPECT_EQ(hints[0]["label"], "position_m:");
  EXPECT_EQ(hints[0]["position"], at(10, 16));

  // Completion in key position under [stazioni]: its kind first.
  const json items = ask("textDocument/completion", {{"position", at(11, 0)}})["result"];
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items[0]["label"], "stazione");
  // Value 2 marks the insert text as a snippet, which the client declared it supports.
  EXPECT_EQ(items[0]["insertTextFormat"], 2);

  // The outline holds both stations under [stazioni].
  std::vector<std::string> stations;
  const json symbols = ask("textDocument/documentSymbol", json::object())["result"];
  for (const json& section : symbols) {
    if (section["name"] != "[stazioni]") continue;
    for (const json& child : section["children"]) stations.push_back(child["name"]);
  }
  EXPECT_EQ(stations, (std::vector<std::string>{"VALDORNO", "FINE"}));

  // From the second signal to the one already in its cell.
  const json places = ask("textDocument/definition", {{"position", at(14, 3)}})["result"];
  ASSERT_EQ(places.size(), 1u) << places.dump();
  EXPECT_EQ(places[0]["uri"], uri);
  EXPECT_EQ(places[0]["range"]["start"]["line"], 13);

  // The misspelt key word mended by its code action.
  json unknown;
  for (const json& d : published["diagnostics"]) {
    if (d["code"] == "unknown-key") unknown = d;
  }
  ASSERT_FALSE(unknown.is_null()) << published.dump();
  // The code action is asked for the unknown-key diagnostic's range, with that diagnostic in the
  // context.
  const json actions =
      ask("textDocument/codeAction",
          {{"range", unknown["range"]}, {"context", {{"diagnostics", {unknown}}}}})["result"];
  ASSERT_EQ(actions.size(), 1u) << actions.dump();
  // Only the first 40 characters are compared, because the rest of the text still holds the added
  // signal.
  EXPECT_EQ(applied_edits(train, actions[0]["edit"]["changes"][uri]).substr(0, 40),
            std::string(testing::kSmallTrain).substr(0, 40));

  // Formatting changes blanks only, and no line count.
  const json edits = ask("textDocument/formatting", {{"options", json::object()}})["result"];
  const std::string formatted = applied_edits(train, edits);
  // Ignoring blanks, the formatted text is the same, and the newline count shows no line was added
  // or removed.
  EXPECT_EQ(without_blanks(formatted), without_blanks(train));
  EXPECT_EQ(std::count(formatted.begin(), formatted.end(), '\n'),
            std::count(train.begin(), train.end(), '\n'));
}

TEST(LspSession, ManyDocumentsAndShutdownBeforeThePendingChecks) {
  Session s;
  s.feed(kInit);
  std::string bytes;
  // 150 folders, each with a line and a train text, sent as one string: 300 opens, each followed
  // by a clock step and run_due inside take().
  for (int k = 0; k < 150; ++k) {
    const std::string folder = "file:///w/s" + std::to_string(k) + "/";
    bytes += notification("textDocument/didOpen",
                          open_params(folder + "line.txt", "scenario-line", testing::kSmallLine));
    bytes +=
        notification("textDocument/didOpen",
                     open_params(folder + "train.txt", "scenario-train", testing::kSmallTrain));
  }
  s.feed(bytes);
  const size_t published = s.notifications("textDocument/publishDiagnostics").size();
  EXPECT_GE(published, 300u);
  // Edits pend for the typing pause; shutdown comes first and drops them.
  for (int k = 0; k < 150; ++k) {
    const std::string uri = "file:///w/s" + std::to_string(k) + "/train.txt";
    // Handed to the server directly instead of through feed(), so the clock does not move and
    // run_due does not run; the checks these edits schedule stay pending.
    s.server.handle(parse_message(json{{"jsonrpc", "2.0"},
                                       {"method", "textDocument/didChange"},
                                       {"params",
                                        {{"textDocument", {{"uri", uri}, {"version", 2}}},
                                         {"contentChanges", {{{"text", testing::kSmallTrain}}}}}}}
                                      .dump()));
  }
  s.server.handle(parse_message(R"({"jsonrpc":"2.0","id":7,"method":"shutdown"})"));
  // Well past the 1000-unit step that lets checks run, so anything still queued would be due now.
  s.clock.time += Duration{10000};
  s.server.run_due(s.clock.time);
  // No publication after the pending edits, and the shutdown reply is the last one sent.
  EXPECT_EQ(s.notifications("textDocument/publishDiagnostics").size(), published);
  EXPECT_EQ(s.replies().back(), "7:result");
}

}  // namespace
}  // namespace scenario::tools::lsp
