/*
 * Tests FrameReader, frame and parse_message. The reader splits a byte stream into frames:
 * messages, unreadable headers and bodies over the size limit. parse_message then sorts each body
 * into a request, notification or response, or an invalid message with a JSON-RPC error code. The
 * helpers reduce each frame to one line of text, so a whole stream's outcome is compared at once.
 * Every stream is fed both whole and one byte at a time, and both ways must give the same frames
 * and the same end state.
 */
#include "tools/lsp/transport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/lsp/json_rpc.h"

namespace scenario::tools::lsp {
namespace {

// What the server would make of each frame of `stream`, one line each, and
// whether the stream stops inside a frame.
struct Reading {
  std::vector<std::string> outcomes;
  bool inside_frame = false;
};

// Frames the reader rejects are shown by kind, a bad header with its reason; only message frames
// are parsed. An invalid message shows its error code and its id as JSON, null when no id could be
// read, e.g. "-32600 4".
std::string outcome(const Frame& f) {
  switch (f.kind) {
    case Frame::Kind::kBadHeader:
      return "bad header: " + f.why;
    case Frame::Kind::kTooLarge:
      return "too large";
    case Frame::Kind::kMessage:
      break;
  }
  const Incoming in = parse_message(f.body);
  switch (in.kind) {
    case Incoming::Kind::kRequest:
      // Params appear only when present, as compact JSON, so a request without params ends after
      // its method.
      return "request " + in.id.dump() + " " + in.method +
             (in.params.is_null() ? "" : " " + in.params.dump());
    case Incoming::Kind::kNotification:
      return "notification " + in.method;
    case Incoming::Kind::kResponse:
      return "response " + in.id.dump();
    case Incoming::Kind::kInvalid:
      break;
  }
  return std::to_string(in.error) + " " + in.id.dump();
}

// Feeding one byte per call checks that the reader keeps its state across calls: a frame split at
// any byte must come out as if fed whole.
Reading read(std::string_view stream, bool byte_by_byte) {
  FrameReader reader;
  Reading r;
  const auto take = [&](std::string_view piece) {
    for (const Frame& f : reader.feed(piece)) r.outcomes.push_back(outcome(f));
  };
  if (byte_by_byte) {
    for (size_t i = 0; i < stream.size(); ++i) take(stream.substr(i, 1));
  } else {
    take(stream);
  }
  // This is read only after all input: true only when the stream stops inside a header block or
  // before the body its length announces has fully arrived.
  r.inside_frame = reader.inside_frame();
  return r;
}

// Prefixes the body with a Content-Length header giving its byte count.
std::string msg(std::string_view json) { return frame(json); }

// This ping follows a broken frame in many cases, to show the reader finds and answers the next
// frame.
const std::string kPingBody = R"({"jsonrpc":"2.0","id":99,"method":"ping"})";
const std::string kPing = msg(kPingBody);
constexpr const char* kPong = "request 99 ping";

// The depth counts the enclosing object plus depth-1 nested arrays as params; nested(64) holds 63
// arrays. The cases show 64 levels are read and 65 are refused.
std::string nested(int depth) {
  return R"({"jsonrpc":"2.0","method":"deep","params":)" + std::string(depth - 1, '[') +
         std::string(depth - 1, ']') + "}";
}

TEST(Transport, EveryStreamEndsInDefinedOutcomesWholeOrByteByByte) {
  struct Case {
    const char* what;
    std::string stream;
    std::vector<std::string> expected;
    bool inside_frame = false;
  };
  // These break the header limits by one step: a line of over 9000 bytes against 8 KiB, and 33
  // lines against 32. In the charset case, Content-Length: 21 covers exactly the fake header in
  // the body, so it is skipped and not read as a header.
  const std::string long_line = "X-Padding: " + std::string(9000, 'a') + "\r\n";
  std::string many_lines;
  for (int i = 0; i < 33; ++i) many_lines += "X-Line: " + std::to_string(i) + "\r\n";
  const Case cases[] = {
      // Well-formed messages of each kind.
      {"request, notification, response",
       msg(R"({"jsonrpc":"2.0","id":"a","method":"initialize","params":{}})") +
           msg(R"({"jsonrpc":"2.0","method":"initialized"})") +
           msg(R"({"jsonrpc":"2.0","id":3,"result":null})"),
       {R"(request "a" initialize {})", "notification initialized", "response 3"}},
      // The handler, not the reader, judges the shape of params.
      {"params of any shape are passed on",
       msg(R"({"jsonrpc":"2.0","id":5,"method":"textDocument/hover","params":3})"),
       {"request 5 textDocument/hover 3"}},
      // Bodies that are no JSON: a parse error without an id.
      {"body not JSON", msg("{\"jsonrpc\":") + kPing, {"-32700 null", kPong}},
      {"trailing bytes after the value",
       msg(R"({"jsonrpc":"2.0","id":1,"method":"x"} x)") + kPing,
       {"-32700 null", kPong}},
      {"invalid UTF-8 in a string",
       msg("{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"a\xC3\"}") + kPing,
       {"-32700 null", kPong}},
      {"an empty body", "Content-Length: 0\r\n\r\n" + kPing, {"-32700 null", kPong}},
      {"nesting 100000 deep", msg(std::string(100000, '[')) + kPing, {"-32700 null", kPong}},
      {"nesting at the limit is read", msg(nested(64)), {"notification deep"}},
      {"one level more is not", msg(nested(65)), {"-32700 null"}},
      // JSON that is no JSON-RPC message: an invalid request, with the id
      // whenever it can be read.
      {"an array (no batches)", msg(R"([{"jsonrpc":"2.0","id":1,"method":"x"}])"), {"-32600 null"}},
      {"a number", msg("17"), {"-32600 null"}},
      {"no jsonrpc member", msg(R"({"id":4,"method":"x"})"), {"-32600 4"}},
      {"another version", msg(R"({"jsonrpc":"1.0","id":"q","method":"x"})"), {R"(-32600 "q")"}},
      {"an id that is an object",
       msg(R"({"jsonrpc":"2.0","id":{"a":1},"method":"x"})"),
       {"-32600 null"}},
      {"an id with a fraction", msg(R"({"jsonrpc":"2.0","id":1.5,"method":"x"})"), {"-32600 null"}},
      {"a null id", msg(R"({"jsonrpc":"2.0","id":null,"method":"x"})"), {"-32600 null"}},
      {"a method that is no string", msg(R"({"jsonrpc":"2.0","id":6,"method":6})"), {"-32600 6"}},
      {"neither method nor result", msg(R"({"jsonrpc":"2.0","id":7})"), {"-32600 7"}},
      // Headers that cannot be read: reported once, and the next frame is
      // found and answered.
      {"no Content-Length",
       "Content-Type: application/vscode-jsonrpc; charset=utf-8\r\n\r\n{\"a\":1}" + kPing,
       {"bad header: no Content-Length header", kPong}},
      {"Content-Length: x",
       "Content-Length: x\r\n\r\n{}" + kPing,
       {"bad header: a Content-Length that is no length", kPong}},
      {"Content-Length: -1",
       "Content-Length: -1\r\n\r\n{}" + kPing,
       {"bad header: a Content-Length that is no length", kPong}},
      {"Content-Length in hexadecimal",
       "Content-Length: 0x2\r\n\r\n{}" + kPing,
       {"bad header: a Content-Length that is no length", kPong}},
      {"a length past 64 bits",
       "Content-Length: 99999999999999999999\r\n\r\n{}" + kPing,
       {"bad header: a Content-Length that is no length", kPong}},
      {"two different lengths",
       "Content-Length: 2\r\nContent-Length: 3\r\n\r\n{}" + kPing,
       {"bad header: two different Content-Length headers", kPong}},
      // With the length known, the body is skipped exactly, even where it
      // holds something that looks like a header.
      {"charset latin1",
       "Content-Type: application/vscode-jsonrpc; charset=latin1\r\nContent-Length: 21\r\n\r\n"
       "Content-Length: 2\r\n\r\n" +
           kPing,
       {"bad header: a charset other than UTF-8", kPong}},
      {"a header line over 8 KiB",
       long_line + "Content-Length: 2\r\n\r\n{}" + kPing,
       {"bad header: a header line longer than 8 KiB", kPong}},
      {"more than 32 header lines",
       many_lines + "Content-Length: 2\r\n\r\n{}" + kPing,
       {"bad header: more than 32 header lines", kPong}},
      {"a line that is no header",
       "hello there\r\n\r\n" + kPing,
       {"bad header: a line that is no header", kPong}},
      {"a header name with a blank",
       "Content Length: 2\r\n\r\n{}" + kPing,
       {"bad header: a line that is no header", kPong}},
      // What clients send besides the bare minimum.
      {"names in any case, LF-only lines, blanks around the value",
       "content-LENGTH:  " + std::to_string(kPingBody.size()) + " \n\n" + kPingBody,
       {kPong}},
      {"charset utf8, quoted or not",
       "Content-Type: application/vscode-jsonrpc; charset=\"UTF-8\"\r\n" + kPing +
           "Content-Type: x; charset=utf8\r\n" + kPing,
       {kPong, kPong}},
      {"blank lines between frames", "\r\n\r\n" + kPing + "\n" + kPing, {kPong, kPong}},
      // The end of input: inside a frame or between frames.
      {"end inside a header", kPing + "Content-Length: 5\r\n", {kPong}, true},
      {"end inside a body", kPing + "Content-Length: 5\r\n\r\n{}", {kPong}, true},
      {"end after a frame", kPing, {kPong}, false},
      {"end inside bytes that are no frame",
       "garbage\r\n\r\nmore",
       {"bad header: a line that is no header"},
       false},
  };
  for (const Case& c : cases) {
    // Each case runs in both feeding modes, and the trace names the mode of a failure.
    for (const bool byte_by_byte : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (byte_by_byte ? ", byte by byte" : ", whole"));
      const Reading r = read(c.stream, byte_by_byte);
      EXPECT_EQ(r.outcomes, c.expected);
      EXPECT_EQ(r.inside_frame, c.inside_frame);
    }
  }
}

// A declared length one past kMaxBodyBytes is reported as too large as soon as the blank line ends
// the header, before any body byte. The body is then fed in 1 MiB pieces, and the reader must hold
// under 64 KiB throughout and afterwards read the next frame as usual.
TEST(Transport, ABodyAbove256MiBIsSkippedUnheldAndTheNextFrameRead) {
  FrameReader reader;
  std::vector<std::string> outcomes;
  const auto take = [&](std::string_view piece) {
    for (const Frame& f : reader.feed(piece)) outcomes.push_back(outcome(f));
  };
  const uint64_t length = kMaxBodyBytes + 1;
  take("Content-Length: " + std::to_string(length) + "\r\n\r\n");
  EXPECT_EQ(outcomes, std::vector<std::string>{"too large"});
  const std::string piece(1 << 20, '[');
  size_t most_held = 0;
  for (uint64_t sent = 0; sent < length;) {
    // The last piece is cut to what remains; n never exceeds 1 MiB, so the cast to size_t cannot
    // lose bits.
    const size_t n = static_cast<size_t>(std::min<uint64_t>(piece.size(), length - sent));
    take(std::string_view(piece).substr(0, n));
    sent += n;
    most_held = std::max(most_held, reader.held_bytes());
  }
  EXPECT_TRUE(!reader.inside_frame());
  take(kPing);
  EXPECT_EQ(outcomes, (std::vector<std::string>{"too large", kPong}));
  EXPECT_LT(most_held, size_t{64} << 10);
}

TEST(Transport, FrameDeclaresTheBodysLengthInBytes) {
  // The declared length counts bytes, not characters: this body is 10 bytes, two of them the
  // escaped pair.
  EXPECT_EQ(frame("{\"a\":\"\xC3\xA8\"}"), "Content-Length: 10\r\n\r\n{\"a\":\"\xC3\xA8\"}");
  // Even an empty body gets a header, with length 0.
  EXPECT_EQ(frame(""), "Content-Length: 0\r\n\r\n");
}

}  // namespace
}  // namespace scenario::tools::lsp
