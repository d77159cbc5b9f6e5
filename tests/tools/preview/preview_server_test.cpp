#include "tools/preview/preview_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "authoring/scenario/synthetic_route.h"
#include "tools/tool_test_support.h"

#if defined(__linux__)
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace scenario::tools {
namespace {

using authoring::kSyntheticMaxLengthM;
using authoring::kSyntheticMinLengthM;
using authoring::synthetic_route;
using authoring::SyntheticRoute;

using testing::TempDir;
using testing::write_file;

TEST(PreviewRouting, AnswersByHostThenPathThenMethod) {
  struct Case {
    const char* method;
    const char* target;
    const char* host;
    int status;
    PreviewBody body;
    bool head;
  };
  constexpr auto kPage = PreviewBody::kPage, kData = PreviewBody::kData,
                 kEvents = PreviewBody::kEventStream, kText = PreviewBody::kText;
  const Case cases[] = {
      {"GET", "/", "127.0.0.1:8765", 200, kPage, false},
      {"GET", "/", "localhost:8765", 200, kPage, false},
      {"GET", "/data", "127.0.0.1:8765", 200, kData, false},
      {"GET", "/events", "127.0.0.1:8765", 200, kEvents, false},
      {"HEAD", "/", "127.0.0.1:8765", 200, kPage, true},
      {"HEAD", "/events", "127.0.0.1:8765", 200, kEvents, true},
      // The page asks for its data with a query that defeats caches.
      {"GET", "/data?v=3", "127.0.0.1:8765", 200, kData, false},
      {"GET", "/?", "127.0.0.1:8765", 200, kPage, false},
      // Another site's page reaching the server through a name of its own,
      // or through another port.
      {"GET", "/", "attacker.example:8765", 403, kText, false},
      {"GET", "/", "127.0.0.1:8766", 403, kText, false},
      {"GET", "/", "127.0.0.1", 403, kText, false},
      {"GET", "/", "", 403, kText, false},
      {"GET", "/", "127.0.0.1:87650", 403, kText, false},
      // The Host is looked at first: a foreign page learns nothing of the paths.
      {"GET", "/nothing", "attacker.example:8765", 403, kText, false},
      {"GET", "/nothing", "127.0.0.1:8765", 404, kText, false},
      {"GET", "/data/", "127.0.0.1:8765", 404, kText, false},
      {"GET", "//data", "127.0.0.1:8765", 404, kText, false},
      {"GET", "/../data", "127.0.0.1:8765", 404, kText, false},
      {"GET", "http://127.0.0.1:8765/", "127.0.0.1:8765", 404, kText, false},
      {"POST", "/nothing", "127.0.0.1:8765", 404, kText, false},
      {"POST", "/", "127.0.0.1:8765", 405, kText, false},
      {"OPTIONS", "/events", "127.0.0.1:8765", 405, kText, false},
      // Methods are case-sensitive.
      {"get", "/", "127.0.0.1:8765", 405, kText, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.target + " Host: " + c.host);
    const PreviewAnswer a = route_preview_request(c.method, c.target, c.host, 8765);
    EXPECT_EQ(a.status, c.status);
    EXPECT_EQ(a.body, c.body);
    EXPECT_EQ(a.head, c.head);
    const std::string text = c.status == 403   ? "this server answers only http://127.0.0.1:8765/\n"
                             : c.status == 404 ? "not found\n"
                             : c.status == 405 ? "method not allowed\n"
                                               : "";
    EXPECT_EQ(a.text, text);
  }
}

TEST(PreviewRouting, RefusesAnUnreadableRequestWithAShortText) {
  const struct {
    RequestFault fault;
    int status;
    const char* text;
  } cases[] = {
      {RequestFault::kMalformed, 400, "bad request: not an HTTP/1.1 request\n"},
      {RequestFault::kHeadTooLarge, 431, "request header fields too large\n"},
      {RequestFault::kBodyTooLarge, 413, "request body too large\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    const PreviewAnswer a = refuse_unreadable_request(c.fault);
    EXPECT_EQ(a.status, c.status);
    EXPECT_EQ(a.body, PreviewBody::kText);
    EXPECT_EQ(a.text, c.text);
  }
}

// A run of connections coming and going, each step with the connections
// the limits close.
enum class Op { kAdmit, kStream, kEvict, kForget };
struct Step {
  Op op;
  uint64_t id;                   // for kEvict: the one expected, 0 for none
  std::vector<uint64_t> closed;  // for kAdmit and kStream
  size_t open;
  size_t streams;
};

void play(ConnectionLimits limits, const std::vector<Step>& steps) {
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    SCOPED_TRACE("step " + std::to_string(i + 1));
    switch (s.op) {
      case Op::kAdmit:
        EXPECT_EQ(limits.admit(s.id), s.closed);
        break;
      case Op::kStream:
        EXPECT_EQ(limits.make_stream(s.id), s.closed);
        break;
      case Op::kEvict:
        EXPECT_EQ(limits.evict_one().value_or(0), s.id);
        break;
      case Op::kForget:
        limits.forget(s.id);
        break;
    }
    EXPECT_EQ(limits.open(), s.open);
    EXPECT_EQ(limits.streams(), s.streams);
  }
}

TEST(PreviewConnectionLimits, BeyondTheLimitTheOldestRequestIsClosed) {
  play(ConnectionLimits(3, 2), {
                                   {Op::kAdmit, 1, {}, 1, 0},
                                   {Op::kAdmit, 2, {}, 2, 0},
                                   {Op::kAdmit, 3, {}, 3, 0},
                                   {Op::kAdmit, 4, {1}, 3, 0},
                                   // One that ended is no longer counted...
                                   {Op::kForget, 3, {}, 2, 0},
                                   {Op::kAdmit, 5, {}, 3, 0},
                                   // ...nor one already given back to close.
                                   {Op::kForget, 1, {}, 3, 0},
                                   // Streams are kept while a request can go.
                                   {Op::kStream, 2, {}, 3, 1},
                                   {Op::kAdmit, 6, {4}, 3, 1},
                                   {Op::kAdmit, 7, {5}, 3, 1},
                               });
}

TEST(PreviewConnectionLimits, BeyondTheStreamLimitTheFirstStreamStartedIsClosed) {
  play(ConnectionLimits(8, 2), {
                                   {Op::kAdmit, 1, {}, 1, 0},
                                   {Op::kAdmit, 2, {}, 2, 0},
                                   {Op::kAdmit, 3, {}, 3, 0},
                                   // Started in another order than accepted:
                                   // age counts from the start of the stream.
                                   {Op::kStream, 3, {}, 3, 1},
                                   {Op::kStream, 1, {}, 3, 2},
                                   {Op::kStream, 2, {3}, 2, 2},
                                   {Op::kForget, 1, {}, 1, 1},
                                   {Op::kAdmit, 4, {}, 2, 1},
                                   {Op::kStream, 4, {}, 2, 2},
                               });
}

TEST(PreviewConnectionLimits, OnlyStreamsOpenMakeRoomWithTheOldestStream) {
  play(ConnectionLimits(2, 2), {
                                   {Op::kAdmit, 1, {}, 1, 0},
                                   {Op::kStream, 1, {}, 1, 1},
                                   {Op::kAdmit, 2, {}, 2, 1},
                                   {Op::kStream, 2, {}, 2, 2},
                                   {Op::kAdmit, 3, {1}, 2, 1},
                               });
  // A limit of nothing keeps the newest alone rather than closing it.
  play(ConnectionLimits(0, 0), {
                                   {Op::kAdmit, 1, {}, 1, 0},
                                   {Op::kStream, 1, {}, 1, 1},
                                   {Op::kAdmit, 2, {1}, 1, 0},
                               });
}

TEST(PreviewConnectionLimits, OutOfDescriptorsTheOldestRequestGoesFirstThenStreams) {
  play(ConnectionLimits(8, 4), {
                                   {Op::kEvict, 0, {}, 0, 0},
                                   {Op::kAdmit, 1, {}, 1, 0},
                                   {Op::kAdmit, 2, {}, 2, 0},
                                   {Op::kAdmit, 3, {}, 3, 0},
                                   {Op::kStream, 1, {}, 3, 1},
                                   {Op::kEvict, 2, {}, 2, 1},
                                   {Op::kEvict, 3, {}, 1, 1},
                                   {Op::kEvict, 1, {}, 0, 0},
                                   {Op::kEvict, 0, {}, 0, 0},
                               });
}

#if defined(__linux__)

// The real server, started as a child process on 127.0.0.1 with port 0.
class LiveServer {
 public:
  // `max_descriptors`: the server's RLIMIT_NOFILE; 0 keeps the test's.
  // `more`: options after the texts.
  LiveServer(const TempDir& dir, const std::string& line, const std::string& train,
             rlim_t max_descriptors = 0, const std::vector<std::string>& more = {})
      : err_path_(dir / "server.err") {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return;
    const int err = ::open(err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const std::string tool = SCENARIO_TOOL_PATH;
    std::vector<std::string> args = {tool, "preview", line, train, "--serve", "--port", "0"};
    args.insert(args.end(), more.begin(), more.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      // Only async-signal-safe calls between fork and exec.
      if (max_descriptors != 0) {
        const rlimit limit{max_descriptors, max_descriptors};
        setrlimit(RLIMIT_NOFILE, &limit);
      }
      dup2(out[1], STDOUT_FILENO);
      dup2(err, STDERR_FILENO);
      execv(argv[0], argv.data());
      _exit(127);
    }
    ::close(out[1]);
    ::close(err);
    out_ = out[0];
    // The line that names the port comes after the first compile.
    const std::string& said = this->said("(Ctrl+C ends)\n", std::chrono::seconds(120));
    const size_t at = said.find("serving http://127.0.0.1:");
    if (at != std::string::npos) port_ = std::stoi(said.substr(at + 25));
  }
  ~LiveServer() {
    if (pid_ > 0) stop();
    if (out_ >= 0) ::close(out_);
  }
  LiveServer(const LiveServer&) = delete;
  LiveServer& operator=(const LiveServer&) = delete;

  int port() const { return port_; }
  // What it printed on standard output, once `what` is in it or `within`
  // has passed.
  const std::string& said(const std::string& what,
                          std::chrono::milliseconds within = std::chrono::milliseconds(0)) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (said_.find(what) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd p{out_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      char chunk[4096];
      const ssize_t n = read(out_, chunk, sizeof chunk);
      if (n <= 0) break;  // it ended
      said_.append(chunk, static_cast<size_t>(n));
    }
    return said_;
  }
  std::string err() const { return testing::read_file(err_path_); }

  // SIGTERM as Ctrl+C would; the exit status, or -1 when it had to be killed.
  int stop() {
    kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100; ++i) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return -1;
  }

  // A field of /proc/PID/status in KiB (VmHWM, VmRSS).
  long status_kib(const std::string& field) const {
    const std::string status = testing::read_file("/proc/" + std::to_string(pid_) + "/status");
    const size_t at = status.find(field + ":");
    return at == std::string::npos ? -1 : std::stol(status.substr(at + field.size() + 1));
  }
  // Sets the server's descriptor limit, giving the one it had.
  bool limit_descriptors(rlim_t soft, rlimit* was = nullptr) const {
    rlimit now{};
    if (prlimit(pid_, RLIMIT_NOFILE, nullptr, &now) != 0) return false;
    if (was != nullptr) *was = now;
    now.rlim_cur = soft;
    return prlimit(pid_, RLIMIT_NOFILE, &now, nullptr) == 0;
  }
  // The descriptor its next open would get.
  rlim_t lowest_free_descriptor() const {
    std::set<rlim_t> used;
    for (const auto& e :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid_) + "/fd")) {
      used.insert(std::stoul(e.path().filename().string()));
    }
    rlim_t fd = 0;
    while (used.count(fd) != 0) ++fd;
    return fd;
  }
  size_t descriptors() const {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid_) + "/fd")) {
      ++n;
    }
    return n;
  }

 private:
  std::string err_path_;
  pid_t pid_ = -1;
  int out_ = -1;
  int port_ = 0;
  std::string said_;
};

// A blocking connection to the server; -1 on failure.
int connect_to(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(static_cast<uint16_t>(port));
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// What arrives on `fd` until the server closes it, or until `within` passes
// (then nullopt).
std::optional<std::string> read_to_end(int fd, std::chrono::milliseconds within) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  std::string got;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char chunk[65536];
    const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return got;
    got.append(chunk, static_cast<size_t>(n));
  }
}

// One request on a connection of its own; the whole response, or nullopt
// when it did not come within `within`.
std::optional<std::string> exchange(int port, const std::string& request,
                                    std::chrono::milliseconds within = std::chrono::seconds(5)) {
  const int fd = connect_to(port);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> got;
  if (send_all(fd, request)) got = read_to_end(fd, within);
  ::close(fd);
  return got;
}

std::string get(int port, const std::string& target, const std::string& method = "GET") {
  return method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
         "\r\n\r\n";
}

int status_of(const std::optional<std::string>& response) {
  if (!response || response->rfind("HTTP/1.1 ", 0) != 0) return 0;
  return std::stoi(response->substr(9, 3));
}

std::string body_of(const std::string& response) {
  const size_t at = response.find("\r\n\r\n");
  return at == std::string::npos ? "" : response.substr(at + 4);
}

size_t count_of(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The data's readError, or nothing. The one field alone: the whole data is
// slow to parse in a sanitized build.
std::string read_error_of(const std::string& data) {
  const std::string key = "\"readError\":\"";
  const size_t from = data.find(key);
  if (from == std::string::npos) return "";
  size_t end = from + key.size();
  while (end < data.size() && data[end] != '"') end += data[end] == '\\' ? 2 : 1;
  return nlohmann::json::parse(data.substr(from + key.size() - 1, end - from - key.size() + 2))
      .get<std::string>();
}

// The texts of a generated route, written into `dir`.
struct RouteTexts {
  RouteTexts(const TempDir& dir, int32_t length_m)
      : line(dir / "line.txt"), train(dir / "train.txt") {
    const SyntheticRoute route = synthetic_route(length_m);
    write_file(line, route.line_description);
    write_file(train, route.train_description);
  }
  std::string line, train;
};

// The build with sanitizers (the address sanitizer stands for both): they
// multiply memory and time, so the bars below hold for the plain build.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// The undefined-behaviour sanitizer checks the type behind a virtual call
// by writing the object into a pipe of its own: in a process with no
// descriptor left it reports every type it has not checked before as
// invalid, and ends the server.
constexpr const char* kNoShortageWhenSanitized =
    "a sanitized server cannot run out of descriptors: the sanitizer needs them too";

// The test needs a few hundred descriptors of its own for the clients.
bool enough_descriptors_here(rlim_t needed) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
  if (limit.rlim_cur >= needed) return true;
  if (limit.rlim_max < needed) return false;
  limit.rlim_cur = needed;
  return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

TEST(PreviewServerLive, KeepsAcceptingOnceOutOfDescriptors) {
  if (kSanitized) GTEST_SKIP() << kNoShortageWhenSanitized;
  ASSERT_TRUE(enough_descriptors_here(512));
  TempDir dir;
  const RouteTexts texts(dir, kSyntheticMaxLengthM);
  LiveServer server(dir, texts.line, texts.train, 64);
  ASSERT_NE(server.port(), 0) << server.err();

  // More idle connections than the server has descriptors: the kernel
  // queues them all, the server runs out while taking them.
  std::vector<int> idle;
  for (int i = 0; i < 200; ++i) {
    const int fd = connect_to(server.port());
    ASSERT_GE(fd, 0);
    idle.push_back(fd);
  }
  for (int i = 0; i < 100 && server.err().empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Closing the oldest (idle) connection makes room: a client is answered
  // even while the idle ones are still open.
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(status_of(exchange(server.port(), get(server.port(), "/data", "HEAD"))), 200);
  const auto during = std::chrono::steady_clock::now() - started;

  for (const int fd : idle) ::close(fd);
  started = std::chrono::steady_clock::now();
  const std::optional<std::string> page = exchange(server.port(), get(server.port(), "/"));
  const auto after = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(status_of(page), 200);
  EXPECT_LT(after, std::chrono::seconds(5));
  // Told once for the whole episode, however many accepts failed.
  EXPECT_EQ(count_of(server.err(), "out of file descriptors"), 1u) << server.err();
  EXPECT_EQ(server.stop(), 0);
  std::printf(
      "answered within %lld ms while 200 idle connections were open, %lld ms after\n",
      static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(during).count()),
      static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(after).count()));
}

TEST(PreviewServerLive, AReadThatFailedOnTextsThatAreThereIsTriedAgain) {
  if (kSanitized) GTEST_SKIP() << kNoShortageWhenSanitized;
  TempDir dir;
  const RouteTexts texts(dir, kSyntheticMinLengthM);
  LiveServer server(dir, texts.line, texts.train);
  ASSERT_NE(server.port(), 0) << server.err();
  // No descriptor left to open the text with when it is saved: nothing on
  // disk changes once the shortage ends, and the save must show all the
  // same (as after a text made readable again by its permissions alone).
  rlimit was{};
  ASSERT_TRUE(server.limit_descriptors(server.lowest_free_descriptor(), &was));
  write_file(texts.train, testing::with(testing::read_file(texts.train), "numero vetture,    6",
                                        "numero vetture,    7"));
  EXPECT_NE(server.said("compiled version 2", std::chrono::seconds(10)).find("compiled version 2"),
            std::string::npos);
  ASSERT_TRUE(server.limit_descriptors(was.rlim_cur));
  std::string data;
  for (int i = 0; i < 50; ++i) {
    data = body_of(exchange(server.port(), get(server.port(), "/data")).value_or(""));
    if (data.find("\"numero vetture\",[\"7\"]") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_NE(data.find("\"numero vetture\",[\"7\"]"), std::string::npos);
  EXPECT_EQ(read_error_of(data), "");
  EXPECT_EQ(server.stop(), 0);
}

// The older version is read once, when the server starts; each save of the
// new texts is compared with it again.
TEST(PreviewServerLive, AgainstComparesEachSaveWithTheOlderVersionReadOnce) {
  TempDir dir;
  const SyntheticRoute route = synthetic_route(kSyntheticMinLengthM);
  for (const char* side : {"old", "new"}) {
    std::filesystem::create_directories(dir / side);
    write_file(dir / side + "/line.txt", route.line_description);
    write_file(dir / side + "/train.txt", route.train_description);
  }
  const std::string line = dir / "new/line.txt", train = dir / "new/train.txt";
  LiveServer server(dir, line, train, 0, {"--against", dir / "old"});
  ASSERT_NE(server.port(), 0) << server.err();
  const auto changes = [&](const std::string& version) {
    EXPECT_NE(server.said(version, std::chrono::seconds(10)).find(version), std::string::npos);
    const std::string data =
        body_of(exchange(server.port(), get(server.port(), "/data")).value_or(""));
    const nlohmann::json d = nlohmann::json::parse(data, nullptr, false);
    return d.is_object() && d.contains("against") ? d["against"]["changes"]
                                                  : nlohmann::json(nullptr);
  };
  EXPECT_EQ(changes("compiled version 1"), nlohmann::json::array());

  // Once OLD is gone from the disk, a save still compares with it as read.
  std::filesystem::remove(dir / "old/train.txt");
  write_file(train, testing::with(testing::read_file(train), "numero vetture,    6",
                                  "numero vetture,    7"));
  const nlohmann::json after = changes("compiled version 2");
  ASSERT_EQ(after.size(), 1u) << after.dump();
  EXPECT_EQ(after[0]["section"], "general");
  EXPECT_EQ(after[0]["new"], train + ":2");
  EXPECT_EQ(server.stop(), 0);
}

TEST(PreviewServerLive, ClientsThatDoNotReadCostNoCopyOfThePage) {
  ASSERT_TRUE(enough_descriptors_here(512));
  TempDir dir;
  const RouteTexts texts(dir, kSyntheticMaxLengthM);
  LiveServer server(dir, texts.line, texts.train, 1024);
  ASSERT_NE(server.port(), 0) << server.err();
  const std::optional<std::string> page = exchange(server.port(), get(server.port(), "/"));
  ASSERT_EQ(status_of(page), 200);
  const long page_kib = static_cast<long>(body_of(*page).size() / 1024);
  ASSERT_GT(page_kib, 4000);  // the 1000 km route's page, some 4.4 MB
  const long compile_peak_kib = server.status_kib("VmHWM");

  std::vector<int> stalled;
  const std::string request = get(server.port(), "/");
  for (int i = 0; i < 200; ++i) {
    const int fd = connect_to(server.port());
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(send_all(fd, request));
    stalled.push_back(fd);
  }
  // Time for the server to take them all and write what the sockets hold.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  // The oldest stalled ones make room for a new client.
  EXPECT_EQ(status_of(exchange(server.port(), get(server.port(), "/data", "HEAD"))), 200);
  // The whole process's peak, its first compile included: what the server
  // needs to run at all on such a route.
  const long peak_kib = server.status_kib("VmHWM");
  const long bar_kib = 4 * page_kib + 64 * 1024;
  if (!kSanitized) {
    EXPECT_LE(peak_kib, bar_kib);
  }
  for (const int fd : stalled) ::close(fd);
  EXPECT_EQ(server.stop(), 0);
  std::printf(
      "page %ld KiB; the server's peak, its first compile and 200 clients that do not read, "
      "%ld KiB (bar %ld KiB); after the first compile %ld KiB\n",
      page_kib, peak_kib, bar_kib, compile_peak_kib);
}

TEST(PreviewServerLive, AnEventStreamClosedByThePageIsGoneAtOnce) {
  TempDir dir;
  const RouteTexts texts(dir, kSyntheticMinLengthM);
  LiveServer server(dir, texts.line, texts.train);
  ASSERT_NE(server.port(), 0) << server.err();
  const auto open_stream = [&] {
    const int fd = connect_to(server.port());
    EXPECT_TRUE(send_all(fd, get(server.port(), "/events")));
    std::string got;
    char chunk[4096];
    while (got.find("event: hello") == std::string::npos) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 5000) <= 0) break;
      const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
      if (n <= 0) break;
      got.append(chunk, static_cast<size_t>(n));
    }
    EXPECT_NE(got.find("event: hello"), std::string::npos) << got;
    return fd;
  };
  const size_t before = server.descriptors();
  const int fd = open_stream();
  EXPECT_EQ(server.descriptors(), before + 1);
  ::close(fd);
  // Not at the next ping, 15 s away: at once.
  for (int i = 0; i < 50 && server.descriptors() != before; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(server.descriptors(), before);

  // Beyond the limit, the stream started first is closed.
  std::vector<int> streams;
  for (size_t i = 0; i <= kMaxPreviewEventStreams; ++i) streams.push_back(open_stream());
  const std::optional<std::string> rest = read_to_end(streams.front(), std::chrono::seconds(5));
  EXPECT_TRUE(rest.has_value()) << "the first stream is still open";
  pollfd p{streams.back(), POLLIN, 0};
  EXPECT_EQ(poll(&p, 1, 200), 0) << "the newest stream was closed";
  for (const int s : streams) ::close(s);
  EXPECT_EQ(server.stop(), 0);
}

TEST(PreviewServerLive, AnswersWhatItCannotReadWithAStatus) {
  TempDir dir;
  const RouteTexts texts(dir, kSyntheticMinLengthM);
  LiveServer server(dir, texts.line, texts.train);
  ASSERT_NE(server.port(), 0) << server.err();
  const std::string host = "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\n";
  const struct {
    std::string request;
    int status;
  } cases[] = {
      {"GARBAGE\r\n\r\n", 400},
      {"GET / HTTP/1.1\r\n" + host + "Content-Length: x\r\n\r\n", 400},
      {"GET / HTTP/1.1\r\n" + host + "X: " + std::string(10000, 'a') + "\r\n\r\n", 431},
      // Refused from its length alone, before any byte of the body.
      {"POST / HTTP/1.1\r\n" + host + "Content-Length: 1000000\r\n\r\n", 413},
      {"POST / HTTP/1.1\r\n" + host + "Content-Length: 5\r\n\r\nhello", 405},
      {"GET /data HTTP/1.1\r\nHost: 127.0.0.1:1\r\n\r\n", 403},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request.substr(0, 40));
    const std::optional<std::string> got = exchange(server.port(), c.request);
    EXPECT_EQ(status_of(got), c.status) << got.value_or("(nothing)");
  }
  // Cut short: the client says it sends no more.
  const int fd = connect_to(server.port());
  ASSERT_TRUE(send_all(fd, "GET /data HTTP/1.1\r\n"));
  shutdown(fd, SHUT_WR);
  const std::optional<std::string> cut = read_to_end(fd, std::chrono::seconds(5));
  ::close(fd);
  EXPECT_EQ(status_of(cut), 400);
  EXPECT_EQ(body_of(cut.value_or("")), "bad request: not an HTTP/1.1 request\n");
  EXPECT_EQ(server.stop(), 0);
}

TEST(PreviewServerLive, AWatchedTextThatIsNoFileSaysWhatItIs) {
  TempDir dir;
  const RouteTexts texts(dir, kSyntheticMinLengthM);
  LiveServer server(dir, texts.line, texts.train);
  ASSERT_NE(server.port(), 0) << server.err();
  const std::string kept = testing::read_file(texts.train);
  // The read error the page shows once it changed from `was`.
  const auto read_error_after = [&](const std::string& was) {
    std::string now = was;
    for (int i = 0; i < 100 && now == was; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const std::optional<std::string> got = exchange(server.port(), get(server.port(), "/data"));
      if (status_of(got) != 200) continue;
      now = read_error_of(body_of(*got));
    }
    return now;
  };
  const std::string prefix = "scenario_tool: cannot read the train description '" + texts.train;
  std::filesystem::remove(texts.train);
  EXPECT_EQ(read_error_after(""), prefix + "': no such file\n");
  // From missing to a folder: the text is read again, and named for what it is.
  std::filesystem::create_directory(texts.train);
  EXPECT_EQ(read_error_after(prefix + "': no such file\n"),
            prefix + "': it is a folder, not a text\n");
  std::filesystem::remove(texts.train);
  ASSERT_EQ(mkfifo(texts.train.c_str(), 0644), 0);
  EXPECT_EQ(read_error_after(prefix + "': it is a folder, not a text\n"),
            prefix + "': it is a pipe, a device or a socket, not a text\n");
  std::filesystem::remove(texts.train);
  write_file(texts.train, kept);
  EXPECT_EQ(read_error_after(prefix + "': it is a pipe, a device or a socket, not a text\n"), "");
  EXPECT_EQ(server.stop(), 0);
}

#else

TEST(PreviewServerLive, NeedsLinux) {
  GTEST_SKIP() << "the live server tests start a child process and read /proc";
}

#endif

}  // namespace
}  // namespace scenario::tools
