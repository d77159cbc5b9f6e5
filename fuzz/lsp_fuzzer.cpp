// libFuzzer entry for the language server: the input is the byte stream a
// client writes to the server's standard input, framed by FrameReader and
// handed to a Server whose disk holds the carried texts and whose clock moves
// a second after each message, so that every check falls due. It must hold:
// - every message the server writes is JSON-RPC 2.0: a notification with a
//   method, or a response with an id and exactly one of result and error;
// - a request is answered once, at once, with its own id; a message that is
//   invalid or a frame that cannot be read gets one error; a notification or
//   a response gets no answer, and a check answers nothing;
// - diagnostics name an open text, carry its version, and every range lies
//   inside that text as the client counts it, start before end; a closed
//   text's are an empty list without a version;
// - the end of the input gives status 0 or 1.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "sources/scenario_data.h"
#include "sources/text_writer.h"
#include "tools/lsp/server.h"

namespace {

using nlohmann::json;
using scenario::tools::lsp::ClientPosition;
using scenario::tools::lsp::Document;
using scenario::tools::lsp::Duration;
using scenario::tools::lsp::Frame;
using scenario::tools::lsp::FrameReader;
using scenario::tools::lsp::Incoming;
using scenario::tools::lsp::MemoryDisk;
using scenario::tools::lsp::PositionEncoding;
using scenario::tools::lsp::Server;
using scenario::tools::lsp::Time;

[[noreturn]] void fail(const char* property, const std::string& message) {
  std::fprintf(stderr, "property failed: %s\nmessage: %.2000s\n", property, message.c_str());
  __builtin_trap();
}

#define LSP_PROPERTY(cond, message)    \
  do {                                 \
    if (!(cond)) fail(#cond, message); \
  } while (0)

class CapturingOutbox final : public scenario::tools::lsp::Outbox {
 public:
  void send(const std::string& body) override { sent.push_back(body); }
  std::vector<std::string> sent;
};

class ManualClock final : public scenario::tools::lsp::Clock {
 public:
  Time now() const override { return time; }
  Time time{};
};

/// The carried texts on disk, in the folders the seeds' URIs name, so that a
/// text opened alone finds its partner there.
MemoryDisk carried_disk() {
  const scenario::ScenarioData& data = scenario::carried_scenario();
  const std::string line = scenario::text_file_bytes(data.line_description);
  const std::string train = scenario::text_file_bytes(data.train_description);
  MemoryDisk disk;
  for (const char* dir : {"/s/", "/Z:/s/"}) {
    disk.write(std::string(dir) + "line.txt", line);
    disk.write(std::string(dir) + "train.txt", train);
  }
  return disk;
}

bool is_position(const json& p) {
  return p.is_object() && p.contains("line") && p["line"].is_number_integer() &&
         p.contains("character") && p["character"].is_number_integer();
}

ClientPosition position_of(const json& p) {
  return {p["line"].get<int>(), p["character"].get<int>()};
}

/// A position the client can hold: on a line of the text, not past its end,
/// not inside a character. Such a position survives the trip to the text's
/// own place and back unchanged; any other is clamped or rounded on the way.
bool inside(const Document& document, ClientPosition p, PositionEncoding encoding) {
  if (p.line < 0 || p.character < 0 || p.line >= document.positions().client_line_count()) {
    return false;
  }
  const auto& positions = document.positions();
  return positions.to_client(positions.from_client(p, encoding), encoding) == p;
}

void check_diagnostics(Server& server, const json& params, const std::string& body) {
  LSP_PROPERTY(params.is_object() && params.contains("uri") && params["uri"].is_string(), body);
  const Document* document = server.open_document(params["uri"].get<std::string>());
  LSP_PROPERTY(params.contains("diagnostics") && params["diagnostics"].is_array(), body);
  if (document == nullptr) {
    // A closed text's diagnostics are cleared, with no version to carry.
    LSP_PROPERTY(params["diagnostics"].empty() && !params.contains("version"), body);
    return;
  }
  LSP_PROPERTY(params.contains("version") && params["version"] == document->version(), body);
  const PositionEncoding encoding = server.position_encoding();
  for (const json& d : params["diagnostics"]) {
    LSP_PROPERTY(d.is_object() && d.contains("range") && d["range"].is_object(), body);
    const json& range = d["range"];
    LSP_PROPERTY(
        is_position(range.value("start", json())) && is_position(range.value("end", json())), body);
    const ClientPosition start = position_of(range["start"]);
    const ClientPosition end = position_of(range["end"]);
    LSP_PROPERTY(inside(*document, start, encoding), body);
    LSP_PROPERTY(inside(*document, end, encoding), body);
    LSP_PROPERTY(
        start.line < end.line || (start.line == end.line && start.character <= end.character),
        body);
  }
}

/// The messages written since `from`, each checked to be JSON-RPC 2.0; the
/// responses among them returned.
std::vector<json> responses_since(Server& server, const CapturingOutbox& out, size_t from) {
  std::vector<json> responses;
  for (size_t i = from; i < out.sent.size(); ++i) {
    const std::string& body = out.sent[i];
    const json m = json::parse(body, nullptr, false);
    LSP_PROPERTY(m.is_object(), body);
    LSP_PROPERTY(m.value("jsonrpc", json()) == "2.0", body);
    if (m.contains("method")) {
      // The server asks the client nothing: a message with a method is a
      // notification.
      LSP_PROPERTY(m["method"].is_string() && !m.contains("id"), body);
      if (m["method"] == "textDocument/publishDiagnostics") {
        check_diagnostics(server, m.value("params", json()), body);
      }
      continue;
    }
    LSP_PROPERTY(m.contains("id"), body);
    const json& id = m["id"];
    LSP_PROPERTY(id.is_null() || id.is_string() || id.is_number_integer(), body);
    LSP_PROPERTY(m.contains("result") != m.contains("error"), body);
    if (m.contains("error")) {
      const json& e = m["error"];
      LSP_PROPERTY(e.is_object() && e.value("code", json()).is_number_integer() &&
                       e.value("message", json()).is_string(),
                   body);
    }
    responses.push_back(m);
  }
  return responses;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const MemoryDisk disk_template = carried_disk();
  MemoryDisk disk = disk_template;
  CapturingOutbox out;
  ManualClock clock;
  Server server(out, disk, clock, scenario::carried_scenario(),
                scenario::tools::lsp::PathStyle::kPosix);
  FrameReader reader;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const Frame& frame : reader.feed(bytes)) {
    if (server.exit_status()) break;
    // What the frame asks for, judged the way the server reads it.
    Incoming message;
    size_t answers = 1;
    if (frame.kind == Frame::Kind::kMessage) {
      message = scenario::tools::lsp::parse_message(frame.body);
      if (message.kind == Incoming::Kind::kNotification ||
          message.kind == Incoming::Kind::kResponse) {
        answers = 0;
      }
    }
    const size_t before = out.sent.size();
    server.handle(frame);
    const std::vector<json> replies = responses_since(server, out, before);
    const std::string what = frame.body.substr(0, 2000);
    LSP_PROPERTY(replies.size() == answers, what);
    if (answers == 1 && frame.kind == Frame::Kind::kMessage) {
      LSP_PROPERTY(replies.front()["id"] == message.id, what);
    }
    if (answers == 1 && frame.kind != Frame::Kind::kMessage) {
      LSP_PROPERTY(replies.front()["id"].is_null() && replies.front().contains("error"), what);
    }
    if (server.exit_status()) break;
    clock.time += Duration{1000};
    const size_t before_checks = out.sent.size();
    server.run_due(clock.time);
    LSP_PROPERTY(responses_since(server, out, before_checks).empty(), what);
  }
  server.end_of_input(reader.inside_frame());
  LSP_PROPERTY(server.exit_status() == 0 || server.exit_status() == 1, std::string());
  return 0;
}
