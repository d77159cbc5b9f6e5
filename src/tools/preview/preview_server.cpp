// The live page: one thread runs everything (accepting, answering, watching
// the texts, compiling), so that no state is shared between threads and a
// signal ends it all by stopping one io_context.

#include "tools/preview/preview_server.h"

// clang-format off
// First: Boost 1.74's Asio uses std::exchange without including <utility>.
#include <utility>
// clang-format on
#include <algorithm>
#include <array>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

#include "output/compile_stage.h"
#include "platform/host_path.h"
#include "tools/exit_status.h"
#include "tools/preview/preview_data.h"
#include "tools/preview/preview_page.h"
#include "tools/tool_files.h"

namespace scenario::tools {

PreviewAnswer route_preview_request(std::string_view method, std::string_view target,
                                    std::string_view host, unsigned port) {
  const std::string at = ":" + std::to_string(port);
  const std::string_view path = target.substr(0, target.find('?'));
  const bool get = method == "GET";
  const bool head = method == "HEAD";
  if (host != "127.0.0.1" + at && host != "localhost" + at) {
    return {403, PreviewBody::kText, false,
            "this server answers only http://127.0.0.1" + at + "/\n"};
  }
  if (path != "/" && path != "/data" && path != "/events") {
    return {404, PreviewBody::kText, false, "not found\n"};
  }
  if (!get && !head) return {405, PreviewBody::kText, false, "method not allowed\n"};
  const PreviewBody body = path == "/"       ? PreviewBody::kPage
                           : path == "/data" ? PreviewBody::kData
                                             : PreviewBody::kEventStream;
  return {200, body, head, {}};
}

PreviewAnswer refuse_unreadable_request(RequestFault fault) {
  switch (fault) {
    case RequestFault::kHeadTooLarge:
      return {431, PreviewBody::kText, false, "request header fields too large\n"};
    case RequestFault::kBodyTooLarge:
      return {413, PreviewBody::kText, false, "request body too large\n"};
    case RequestFault::kMalformed:
      break;
  }
  return {400, PreviewBody::kText, false, "bad request: not an HTTP/1.1 request\n"};
}

namespace {

// Takes `id` out of `ids`; false when it was not there.
bool erase_id(std::vector<uint64_t>& ids, uint64_t id) {
  const auto it = std::find(ids.begin(), ids.end(), id);
  if (it == ids.end()) return false;
  ids.erase(it);
  return true;
}

}  // namespace

std::vector<uint64_t> ConnectionLimits::admit(uint64_t id) {
  requests_.push_back(id);
  std::vector<uint64_t> closing;
  while (open() > max_open_) {
    if (requests_.front() != id) {
      closing.push_back(requests_.front());
      requests_.erase(requests_.begin());
    } else if (!streams_.empty()) {
      closing.push_back(streams_.front());
      streams_.erase(streams_.begin());
    } else {
      break;  // a limit of nothing: the new one stays alone
    }
  }
  return closing;
}

std::vector<uint64_t> ConnectionLimits::make_stream(uint64_t id) {
  erase_id(requests_, id);
  streams_.push_back(id);
  std::vector<uint64_t> closing;
  while (streams_.size() > max_streams_ && streams_.front() != id) {
    closing.push_back(streams_.front());
    streams_.erase(streams_.begin());
  }
  return closing;
}

std::optional<uint64_t> ConnectionLimits::evict_one() {
  for (std::vector<uint64_t>* ids : {&requests_, &streams_}) {
    if (ids->empty()) continue;
    const uint64_t oldest = ids->front();
    ids->erase(ids->begin());
    return oldest;
  }
  return std::nullopt;
}

void ConnectionLimits::forget(uint64_t id) {
  if (!erase_id(requests_, id)) erase_id(streams_, id);
}

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

constexpr auto kPollInterval = std::chrono::milliseconds(200);
constexpr auto kKeepAlive = std::chrono::seconds(15);
constexpr auto kReadTimeout = std::chrono::seconds(30);
// How long the rest of an unreadable request is waited for after the answer.
constexpr auto kLinger = std::chrono::seconds(2);
// How long accepting pauses after a failure that closing a connection
// cannot cure, so that a lasting fault does not spin the one thread.
constexpr auto kAcceptBackoff = std::chrono::milliseconds(100);
// Descriptor failures closer together than this are one episode, told once.
constexpr auto kExhaustionQuiet = std::chrono::seconds(10);
// Events waiting behind a write that does not finish: a page that takes
// none of them for so long has stopped reading.
constexpr size_t kMaxQueuedEvents = 64;
// How often a read that failed on texts that are there is tried again.
constexpr auto kRereadInterval = std::chrono::seconds(1);

// What tells a save without reading the text: editors that save by
// renaming change the time, those that write in place change time or size.
// The kind of entry too, so that a text that turns from missing into a
// folder, or from a folder into a pipe, is read (and reported) again.
struct Watched {
  HostEntry entry = HostEntry::kNone;
  std::optional<HostFileStamp> stamp;
  bool operator==(const Watched&) const = default;
};

Watched watch(const std::string& path) { return {host_entry(path), host_file_stamp(path)}; }

// A watched text that is not an ordinary file says what it is: "no such
// file" for a folder would send the author looking for a missing text.
bool read_watched(const char* what, const std::string& path, std::string* text, std::ostream& why) {
  const HostEntry entry = host_entry(path);
  if (entry == HostEntry::kDirectory || entry == HostEntry::kOther) {
    why << "scenario_tool: cannot read the " << what << " '" << path << "': "
        << (entry == HostEntry::kDirectory ? "it is a folder, not a text"
                                           : "it is a pipe, a device or a socket, not a text")
        << "\n";
    return false;
  }
  return read_from_disk(what, path, text, why);
}

using Buffer = std::shared_ptr<const std::string>;

class Server;

// What the server closes itself: a request being answered or an event
// stream.
class Connection {
 public:
  Connection(Server& server, uint64_t id) : server_(server), id_(id) {}
  virtual ~Connection() = default;
  /// Closes the socket now, giving its descriptor back; the server no
  /// longer counts it.
  virtual void close() = 0;

 protected:
  Server& server_;
  const uint64_t id_;
};

// One request per connection: the page and the data are whole documents,
// the event stream keeps its connection.
class Exchange : public Connection, public std::enable_shared_from_this<Exchange> {
 public:
  Exchange(tcp::socket socket, Server& server, uint64_t id)
      : Connection(server, id), stream_(std::move(socket)) {
    parser_.body_limit(kMaxPreviewRequestBody);
  }
  void start();
  void close() override {
    ended_ = true;
    stream_.close();
  }

 private:
  void on_read(const beast::error_code& ec);
  void answer(const PreviewAnswer& a, unsigned version);
  void drain();
  void end();

  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  http::request_parser<http::string_body> parser_;
  http::response<http::span_body<const char>> res_;
  // What the response's body points into, alive while it is written: the
  // page and the data are shared by every connection, never copied.
  Buffer body_;
  std::string text_;
  // The request was not read whole: what is left of it is read and dropped
  // before the socket closes, as closing on unread bytes resets the
  // connection and the client may lose the answer.
  bool linger_ = false;
  bool ended_ = false;
};

class EventStream : public Connection, public std::enable_shared_from_this<EventStream> {
 public:
  EventStream(beast::tcp_stream stream, Server& server, uint64_t id)
      : Connection(server, id), stream_(std::move(stream)) {}
  void start(uint64_t version);
  void send(const std::string& event);
  void close() override {
    ended_ = true;
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
    stream_.socket().close(ec);
  }

 private:
  void read_next();
  void write_next();
  void end();

  beast::tcp_stream stream_;
  std::vector<std::string> queue_;
  std::array<char, 512> scratch_{};
  bool writing_ = false;
  bool ended_ = false;
};

class Server {
 public:
  Server(const PreviewRequest& req, std::ostream& out, std::ostream& err)
      : req_(req),
        out_(out),
        err_(err),
        acceptor_(ioc_),
        timer_(ioc_),
        keep_alive_(ioc_),
        backoff_(ioc_),
        signals_(ioc_, SIGINT, SIGTERM) {}

  int run() {
    recompile(false);
    beast::error_code ec;
    const tcp::endpoint at(asio::ip::make_address_v4("127.0.0.1"),
                           static_cast<unsigned short>(req_.port));
    acceptor_.open(at.protocol(), ec);
    if (!ec) acceptor_.bind(at, ec);
    if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
    // Port 0: the system chose one, and the Host check needs it.
    if (!ec) port_ = acceptor_.local_endpoint(ec).port();
    if (ec) {
      err_ << "scenario_tool: cannot listen on 127.0.0.1:" << req_.port << ": " << ec.message()
           << "\n";
      return kExitCannotCreate;
    }
    out_ << "serving http://127.0.0.1:" << port_ << "/ (Ctrl+C ends)" << std::endl;
    signals_.async_wait([this](const beast::error_code&, int) { stop(); });
    accept();
    poll();
    ping();
    ioc_.run();
    out_ << "stopped" << std::endl;
    return 0;
  }

  const Buffer& page() const { return page_; }
  const Buffer& data() const { return data_; }
  unsigned port() const { return port_; }

  // The request connection `id` has become an event stream.
  void start_stream(beast::tcp_stream stream, uint64_t id) {
    auto s = std::make_shared<EventStream>(std::move(stream), *this, id);
    open_[id] = s;
    streams_[id] = s;
    for (const uint64_t old : limits_.make_stream(id)) close_connection(old);
    s->start(version_);
  }

  // Connection `id` ended by itself.
  void forget(uint64_t id) {
    limits_.forget(id);
    open_.erase(id);
    streams_.erase(id);
  }

 private:
  void accept() {
    acceptor_.async_accept([this](beast::error_code ec, tcp::socket socket) {
      if (ec == asio::error::operation_aborted) return;  // closed by stop()
      if (ec) {
        accept_failed(ec);
        return;
      }
      accept_failing_ = false;
      const uint64_t id = next_id_++;
      auto ex = std::make_shared<Exchange>(std::move(socket), *this, id);
      open_[id] = ex;
      for (const uint64_t old : limits_.admit(id)) close_connection(old);
      ex->start();
      accept();
    });
  }

  // Accepting never ends but with the server: a failure that stopped it for
  // good would leave a live process that nobody can reach.
  void accept_failed(const beast::error_code& ec) {
    if (ec == asio::error::connection_aborted || ec == asio::error::connection_reset) {
      accept();  // the client gave up while it waited: nothing of ours is wrong
      return;
    }
    const bool exhausted =
        ec == asio::error::no_descriptors || ec == beast::errc::too_many_files_open_in_system;
    if (exhausted) {
      const auto now = std::chrono::steady_clock::now();
      if (!last_exhausted_ || now - *last_exhausted_ > kExhaustionQuiet) {
        err_ << "scenario_tool: out of file descriptors (" << ec.message()
             << "): closing the oldest connections to accept new ones" << std::endl;
      }
      last_exhausted_ = now;
      // The oldest connection is most likely a stalled one; its descriptor
      // lets the waiting client in at once.
      if (const std::optional<uint64_t> old = limits_.evict_one()) {
        close_connection(*old);
        accept();
        return;
      }
    } else if (!accept_failing_) {
      err_ << "scenario_tool: cannot accept a connection (" << ec.message() << "); trying again"
           << std::endl;
    }
    accept_failing_ = !exhausted;
    backoff_.expires_after(kAcceptBackoff);
    backoff_.async_wait([this](const beast::error_code& e) {
      if (!e) accept();
    });
  }

  void close_connection(uint64_t id) {
    const auto it = open_.find(id);
    if (it == open_.end()) return;
    const std::shared_ptr<Connection> c = it->second.lock();
    open_.erase(it);
    streams_.erase(id);
    if (c) c->close();
  }

  void poll() {
    timer_.expires_after(kPollInterval);
    timer_.async_wait([this](const beast::error_code& ec) {
      if (ec) return;
      const bool saved = !(watch(req_.line_text_path) == line_seen_) ||
                         !(watch(req_.train_text_path) == train_seen_);
      const bool reread =
          reread_ && std::chrono::steady_clock::now() - last_read_ >= kRereadInterval;
      if ((saved || reread) && recompile(!saved)) {
        publish("event: update\ndata: " + std::to_string(version_) + "\n\n");
      }
      poll();
    });
  }

  // Proxies drop a silent connection; a comment line keeps it open.
  void ping() {
    keep_alive_.expires_after(kKeepAlive);
    keep_alive_.async_wait([this](const beast::error_code& ec) {
      if (ec) return;
      publish(": ping\n\n");
      ping();
    });
  }

  void publish(const std::string& event) {
    // A copy: a stream that fails to take it leaves the table.
    const auto streams = streams_;
    for (const auto& [id, weak] : streams) {
      if (const std::shared_ptr<EventStream> s = weak.lock()) s->send(event);
    }
  }

  // Compiles the texts as they are now; true when that made a new version.
  // `retry`: nothing was saved, but the last read failed on texts that are
  // there (no descriptor left, no permission); the same failure again makes
  // no new version.
  bool recompile(bool retry) {
    last_read_ = std::chrono::steady_clock::now();
    line_seen_ = watch(req_.line_text_path);
    train_seen_ = watch(req_.train_text_path);
    std::string line_text, train_text;
    std::ostringstream why;
    // A text caught half-written or missing shows as a problem of the page,
    // never as the end of the server.
    const bool read = read_watched("line description", req_.line_text_path, &line_text, why) &&
                      read_watched("train description", req_.train_text_path, &train_text, why);
    // A failure that no save will end is tried again now and then.
    reread_ =
        !read && line_seen_.entry == HostEntry::kFile && train_seen_.entry == HostEntry::kFile;
    if (retry && !read && why.str() == read_error_) return false;
    const auto started = std::chrono::steady_clock::now();
    const uint64_t version = version_ + 1;
    std::string data;
    try {
      // An editor that saves by renaming leaves a text missing for a moment:
      // the page keeps the last compile meanwhile, as an empty one would
      // list problems that are not there and shrink the route under the
      // author's view.
      data = read ? preview_data_json(line_text, train_text, req_, &workspace_, version)
                  : unreadable_data_json(last_good_ ? *last_good_ : std::string(), why.str(), req_,
                                         version);
    } catch (const std::exception& e) {
      err_ << "scenario_tool: compile failed: " << e.what() << "\n";
      return false;
    }
    read_error_ = read ? std::string() : why.str();
    version_ = version;
    // New buffers: connections still writing the old ones keep them.
    page_ = std::make_shared<const std::string>(preview_page(data, true));
    data_ = std::make_shared<const std::string>(std::move(data));
    if (read) last_good_ = data_;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - started)
                        .count();
    out_ << "compiled version " << version_ << " in " << ms << " ms" << std::endl;
    return true;
  }

  void stop() {
    beast::error_code ec;
    acceptor_.close(ec);
    timer_.cancel();
    keep_alive_.cancel();
    backoff_.cancel();
    while (!open_.empty()) close_connection(open_.begin()->first);
    ioc_.stop();
  }

  PreviewRequest req_;
  std::ostream& out_;
  std::ostream& err_;
  asio::io_context ioc_{1};
  tcp::acceptor acceptor_;
  asio::steady_timer timer_;
  asio::steady_timer keep_alive_;
  asio::steady_timer backoff_;
  asio::signal_set signals_;
  unsigned port_ = 0;
  uint64_t next_id_ = 1;
  ConnectionLimits limits_{kMaxPreviewConnections, kMaxPreviewEventStreams};
  // Every connection open, by number; those that are event streams again.
  // Weak: a connection lives as long as an operation of its own is pending.
  std::map<uint64_t, std::weak_ptr<Connection>> open_;
  std::map<uint64_t, std::weak_ptr<EventStream>> streams_;
  std::optional<std::chrono::steady_clock::time_point> last_exhausted_;
  bool accept_failing_ = false;
  Watched line_seen_, train_seen_;
  bool reread_ = false;
  std::chrono::steady_clock::time_point last_read_;
  std::string read_error_;  // why the texts of this version could not be read
  Buffer page_, data_;
  // The data of the last texts that could be read: one of the data_ buffers.
  Buffer last_good_;
  // The compiles' room, kept from one save to the next.
  CompileWorkspace workspace_;
  uint64_t version_ = 0;
};

void Exchange::start() {
  stream_.expires_after(kReadTimeout);
  http::async_read(
      stream_, buffer_, parser_,
      [self = shared_from_this()](const beast::error_code& ec, size_t) { self->on_read(ec); });
}

void Exchange::on_read(const beast::error_code& ec) {
  if (ended_) return;
  if (ec == http::error::end_of_stream || ec == beast::error::timeout) {
    end();  // nothing asked, or too slowly: nothing to answer
    return;
  }
  if (ec) {
    // The parser's own errors mean the request was unreadable; any other
    // is the socket's, with nobody left to answer.
    if (ec.category() != http::make_error_code(http::error::bad_target).category()) {
      end();
      return;
    }
    linger_ = true;
    answer(refuse_unreadable_request(ec == http::error::body_limit     ? RequestFault::kBodyTooLarge
                                     : ec == http::error::header_limit ? RequestFault::kHeadTooLarge
                                                                       : RequestFault::kMalformed),
           11);
    return;
  }
  const http::request<http::string_body>& req = parser_.get();
  const auto view = [](beast::string_view s) { return std::string_view(s.data(), s.size()); };
  const PreviewAnswer a = route_preview_request(view(req.method_string()), view(req.target()),
                                                view(req[http::field::host]), server_.port());
  if (a.status == 200 && a.body == PreviewBody::kEventStream && !a.head) {
    ended_ = true;
    server_.start_stream(std::move(stream_), id_);
    return;
  }
  answer(a, req.version());
}

void Exchange::answer(const PreviewAnswer& a, unsigned version) {
  res_.version(version);
  res_.result(static_cast<unsigned>(a.status));
  res_.keep_alive(false);
  res_.set(http::field::cache_control, "no-store");
  std::string_view bytes;
  switch (a.body) {
    case PreviewBody::kPage:
      body_ = server_.page();
      bytes = *body_;
      res_.set(http::field::content_type, "text/html; charset=utf-8");
      break;
    case PreviewBody::kData:
      body_ = server_.data();
      bytes = *body_;
      res_.set(http::field::content_type, "application/json");
      break;
    case PreviewBody::kEventStream:
      res_.set(http::field::content_type, "text/event-stream");
      break;
    case PreviewBody::kText:
      text_ = a.text;
      bytes = text_;
      res_.set(http::field::content_type, "text/plain");
      break;
  }
  if (a.status == 405) res_.set(http::field::allow, "GET, HEAD");
  res_.content_length(bytes.size());
  if (!a.head) res_.body() = {bytes.data(), bytes.size()};
  stream_.expires_after(kReadTimeout);
  http::async_write(stream_, res_, [self = shared_from_this()](const beast::error_code&, size_t) {
    if (self->ended_) return;
    beast::error_code ignored;
    self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    if (!self->linger_) {
      self->end();
      return;
    }
    self->stream_.expires_after(kLinger);
    self->drain();
  });
}

void Exchange::drain() {
  stream_.async_read_some(buffer_.prepare(4096),
                          [self = shared_from_this()](const beast::error_code& ec, size_t) {
                            if (self->ended_) return;
                            if (ec) {
                              self->end();  // the client closed, or kLinger passed
                              return;
                            }
                            self->drain();
                          });
}

void Exchange::end() {
  ended_ = true;
  beast::error_code ignored;
  stream_.socket().close(ignored);
  server_.forget(id_);
}

void EventStream::start(uint64_t version) {
  stream_.expires_never();
  queue_.push_back(
      "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-store\r\n"
      "Connection: keep-alive\r\n\r\nretry: 500\nevent: hello\ndata: " +
      std::to_string(version) + "\n\n");
  write_next();
  read_next();
}

// A read stays pending for as long as the stream is open: the page sends
// nothing, so its completion means the page went away, and the descriptor
// is given back at once rather than at the next failed write.
void EventStream::read_next() {
  stream_.socket().async_read_some(
      asio::buffer(scratch_), [self = shared_from_this()](const beast::error_code& ec, size_t) {
        if (self->ended_) return;
        if (ec) {
          self->end();
          return;
        }
        self->read_next();
      });
}

void EventStream::send(const std::string& event) {
  if (ended_) return;
  if (queue_.size() >= kMaxQueuedEvents) {
    end();
    return;
  }
  queue_.push_back(event);
  if (!writing_) write_next();
}

void EventStream::write_next() {
  if (queue_.empty()) {
    writing_ = false;
    return;
  }
  writing_ = true;
  auto buffer = std::make_shared<std::string>(std::move(queue_.front()));
  queue_.erase(queue_.begin());
  asio::async_write(stream_.socket(), asio::buffer(*buffer),
                    [self = shared_from_this(), buffer](const beast::error_code& ec, size_t) {
                      if (self->ended_) return;
                      if (ec) {
                        self->end();
                        return;
                      }
                      self->write_next();
                    });
}

void EventStream::end() {
  if (ended_) return;
  close();
  server_.forget(id_);
}

}  // namespace

int serve_preview(const PreviewRequest& req, std::ostream& out, std::ostream& err) {
  try {
    Server server(req, out, err);
    return server.run();
  } catch (const std::exception& e) {
    err << "scenario_tool: " << e.what() << "\n";
    return kExitSoftware;
  }
}

}  // namespace scenario::tools
