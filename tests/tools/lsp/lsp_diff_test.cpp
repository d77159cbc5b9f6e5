#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/child_process.h"
#include "tools/lsp/server.h"
#include "tools/tool_test_support.h"

// The command that lists what changed since the last commit: a recorded
// session against committed texts held in memory, and one against a scratch
// git repository on disk.

namespace scenario::tools::lsp {
namespace {

using nlohmann::json;

class RecordingOutbox final : public Outbox {
 public:
  void send(const std::string& body) override { sent.push_back(json::parse(body)); }
  std::vector<json> sent;
};

class StillClock final : public Clock {
 public:
  Time now() const override { return {}; }
};

std::string joined(std::span<const std::string_view> lines) {
  std::string out;
  for (const std::string_view l : lines) out += std::string(l) + "\r\n";
  return out;
}

// A server on `disk`: messages in, the reply to each request out.
struct Session {
  explicit Session(Disk& disk, std::string folder)
      : root(std::move(folder)),
        server(outbox, disk, clock, carried_scenario(), PathStyle::kPosix) {
    send(1, "initialize", {{"capabilities", json::object()}});
  }
  json send(int id, const std::string& method, json params) {
    const size_t before = outbox.sent.size();
    server.handle(Incoming{Incoming::Kind::kRequest, id, method, std::move(params), 0, ""});
    for (size_t k = before; k < outbox.sent.size(); ++k) {
      if (outbox.sent[k].value("id", json()) == id) return outbox.sent[k];
    }
    return nullptr;
  }
  void open(const std::string& name, const std::string& text) {
    server.handle(Incoming{
        Incoming::Kind::kNotification,
        nullptr,
        "textDocument/didOpen",
        {{"textDocument",
          {{"uri", uri(name)}, {"languageId", "plaintext"}, {"version", 1}, {"text", text}}}},
        0,
        ""});
  }
  json diff(int id, const json& arguments) {
    return send(id, "workspace/executeCommand",
                {{"command", Server::kDiffAgainstHead}, {"arguments", arguments}});
  }
  std::string uri(const std::string& name) const { return "file://" + root + "/" + name; }

  std::string root;
  RecordingOutbox outbox;
  StillClock clock;
  Server server;
};

const std::string kMovedFrom = "segnale,   30300,";
const std::string kMovedTo = "segnale,   30500,";

// Each change comes back where the editor shows it: the text's URI, its
// line in the buffer as it stands (saved or not), and the change in words.
TEST(LspDiff, ChangesSinceTheCommitAreListedOnTheirLines) {
  const std::string line = joined(carried_scenario().line_description);
  const std::string train = joined(carried_scenario().train_description);
  MemoryDisk disk;
  disk.write("/s/line.txt", line);
  disk.write("/s/train.txt", train);
  disk.commit("/s/line.txt", line);
  disk.commit("/s/train.txt", train);
  Session s(disk, "/s");
  const json init = s.outbox.sent.front();
  EXPECT_EQ(init["result"]["capabilities"]["executeCommandProvider"]["commands"],
            json::array({Server::kDiffAgainstHead}));

  // Unsaved edits in both texts: a signal moved and the next one removed in
  // the open train text, the gradient changed in the open line text.
  s.open("train.txt", testing::with(testing::with(train, kMovedFrom, kMovedTo),
                                    "segnale,   36800,   1, 4, 1,  0, 0,    0,  0,0,0, 0\r\n", ""));
  s.open("line.txt", testing::with(line, "pendenza,  29300,   24", "pendenza,  29300,   18"));
  const json reply = s.diff(2, {s.uri("train.txt")});
  ASSERT_TRUE(reply.contains("result")) << reply.dump();
  const std::string removed =
      "km 36.800 removed: left_type 1, left_aspect_1 4, left_aspect_2 1, left_aspect_3 0, "
      "repeater 0, right_type 0, right_aspect_1 0, right_aspect_2 0, right_aspect_3 0, time 0 "
      "(HEAD: line 69)";
  const auto change = [](const std::string& uri, int at, const std::string& message) {
    return json{{"uri", uri},
                {"range",
                 {{"start", {{"line", at}, {"character", 0}}},
                  {"end", {{"line", at + 1}, {"character", 0}}}}},
                {"message", message}};
  };
  // The removed signal stands at its old line, now its successor's.
  const json expected = {
      change("file:///s/train.txt", 67, "km 30.300 → 30.500 moved +200 m"),
      change("file:///s/train.txt", 68, removed),
      change("file:///s/line.txt", 70, "km 29.300–31.250: 24 → 18 per mille"),
  };
  EXPECT_EQ(reply["result"], expected) << reply["result"].dump(1);

  // From the line text the same changes come back.
  EXPECT_EQ(s.diff(3, {s.uri("line.txt")})["result"], expected);
}

TEST(LspDiff, WhatCannotBeComparedIsAnErrorThatSaysWhy) {
  const std::string train = joined(carried_scenario().train_description);
  MemoryDisk disk;
  disk.write("/s/train.txt", train);
  disk.write("/s/notes.txt", "notes\r\n");
  Session s(disk, "/s");
  s.open("train.txt", train);
  s.open("notes.txt", "notes\r\n");
  struct Case {
    const char* name;
    json params;
    int code;
    std::string message;
  } cases[] = {
      {"another command",
       {{"command", "scenario.other"}, {"arguments", {s.uri("train.txt")}}},
       kInvalidParams,
       "unknown command \"scenario.other\""},
      {"no argument",
       {{"command", Server::kDiffAgainstHead}, {"arguments", json::array()}},
       kInvalidParams,
       "the argument is the URI of an open text"},
      {"a text that is not open",
       {{"command", Server::kDiffAgainstHead}, {"arguments", {s.uri("line.txt")}}},
       kInvalidParams,
       "the text is not open"},
      {"a text never committed",
       {{"command", Server::kDiffAgainstHead}, {"arguments", {s.uri("train.txt")}}},
       kRequestFailed,
       "train.txt: no committed version: no committed version of /s/train.txt"},
      {"no description",
       {{"command", Server::kDiffAgainstHead}, {"arguments", {s.uri("notes.txt")}}},
       kRequestFailed,
       "only a line or train description saved in a folder has a committed version"},
  };
  int id = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const json reply = s.send(++id, "workspace/executeCommand", c.params);
    ASSERT_TRUE(reply.contains("error")) << reply.dump();
    EXPECT_EQ(reply["error"]["code"], c.code);
    EXPECT_EQ(reply["error"]["message"], c.message);
  }
}

bool have_git() {
  return run_child("git", {"--version"}, "").outcome == ChildResult::Outcome::kExited;
}

void git(const std::string& dir, std::vector<std::string> args) {
  args.insert(args.begin(), {"-c", "user.name=t", "-c", "user.email=t@example.invalid"});
  const ChildResult r = run_child("git", args, dir);
  ASSERT_EQ(r.outcome, ChildResult::Outcome::kExited) << r.why;
  ASSERT_EQ(r.exit_code, 0) << r.error;
}

// The real thing: `git show HEAD:./NAME` in the text's folder, a folder
// below the repository's top, with the partner committed too.
TEST(LspDiff, ComparesWithTheCommitOfAScratchRepository) {
  if (!have_git()) GTEST_SKIP() << "no git on this host";
  testing::TempDir dir;
  const std::string folder = dir / "sc";
  std::filesystem::create_directory(folder);
  const std::string line = joined(carried_scenario().line_description);
  const std::string train = joined(carried_scenario().train_description);
  testing::write_file(folder + "/line.txt", line);
  testing::write_file(folder + "/train.txt", train);
  git(dir.path(), {"init", "-q"});
  git(dir.path(), {"add", "sc/line.txt", "sc/train.txt"});
  git(dir.path(), {"commit", "-q", "-m", "first"});
  // Saved since: the move is on disk and in the buffer.
  testing::write_file(folder + "/train.txt", testing::with(train, kMovedFrom, kMovedTo));

  HostDisk disk;
  Session s(disk, folder);
  s.open("train.txt", testing::with(train, kMovedFrom, kMovedTo));
  const json reply = s.diff(2, {s.uri("train.txt")});
  ASSERT_TRUE(reply.contains("result")) << reply.dump();
  ASSERT_EQ(reply["result"].size(), 1u) << reply.dump(1);
  EXPECT_EQ(reply["result"][0]["message"], "km 30.300 → 30.500 moved +200 m");
  EXPECT_EQ(reply["result"][0]["range"]["start"]["line"], 67);

  // Outside any repository, git's own reason comes back.
  testing::TempDir elsewhere;
  testing::write_file(elsewhere / "train.txt", train);
  Session alone(disk, elsewhere.path());
  alone.open("train.txt", train);
  const json refused = alone.diff(3, {alone.uri("train.txt")});
  ASSERT_TRUE(refused.contains("error")) << refused.dump();
  EXPECT_EQ(refused["error"]["code"], kRequestFailed);
  EXPECT_NE(refused["error"]["message"].get<std::string>().find(
                "train.txt: no committed version: fatal:"),
            std::string::npos)
      << refused.dump();
}

}  // namespace
}  // namespace scenario::tools::lsp
