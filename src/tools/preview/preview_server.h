#pragma once

// What the live page's server answers and how many connections it keeps
// open, apart from its sockets so that both are plain functions of what
// arrives.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/preview/preview_command.h"

namespace scenario::tools {

/// Connections open at once, event streams included. A browser opens six
/// to a server at most; the rest is room for several browsers and tabs.
constexpr size_t kMaxPreviewConnections = 128;
/// Event streams open at once: one per open page.
constexpr size_t kMaxPreviewEventStreams = 16;
/// The largest request body read (no request needs one); a larger one is
/// refused with 413, so that a client cannot make the server hold more.
constexpr size_t kMaxPreviewRequestBody = 64 * 1024;

/// What a response carries.
enum class PreviewBody {
  kPage,         // the live page of the latest compile
  kData,         // its data alone, as JSON
  kEventStream,  // the start of the event stream (for HEAD: its headers)
  kText,         // the short text in PreviewAnswer::text
};

struct PreviewAnswer {
  int status = 200;
  PreviewBody body = PreviewBody::kText;
  bool head = false;  // HEAD: the headers alone, with the length of the body
  std::string text;
};

/// The answer to a request that was read whole: 403 unless the Host names
/// 127.0.0.1 or localhost with `port` (a page of another site reaching this
/// server through a name of its own), 404 for any path but /, /data and
/// /events (a query is ignored), 405 for a method but GET and HEAD.
PreviewAnswer route_preview_request(std::string_view method, std::string_view target,
                                    std::string_view host, unsigned port);

/// Why a request could not be read.
enum class RequestFault {
  kMalformed,     // not HTTP, or cut short
  kHeadTooLarge,  // request line and header fields beyond the reader's limit
  kBodyTooLarge,  // a body beyond kMaxPreviewRequestBody
};

/// 400, 431 or 413 with a short text.
PreviewAnswer refuse_unreadable_request(RequestFault fault);

/// The connections the server has open, numbered in the order they were
/// accepted, and which ones to close when a limit is reached: always the
/// oldest of their kind. A request is answered within milliseconds, so the
/// oldest one still open is the one most likely stalled (a client that
/// sends nothing or reads nothing); the newest event stream is the page
/// the author has just opened. Numbers given back to be closed are no
/// longer counted.
class ConnectionLimits {
 public:
  ConnectionLimits(size_t max_open, size_t max_streams)
      : max_open_(max_open), max_streams_(max_streams) {}

  /// Counts the new request connection `id`; returns those to close to
  /// stay within max_open, oldest first (never `id` itself).
  std::vector<uint64_t> admit(uint64_t id);
  /// Request connection `id` becomes an event stream; returns the streams
  /// to close to stay within max_streams (never `id` itself).
  std::vector<uint64_t> make_stream(uint64_t id);
  /// The one to close when the host has no descriptor left for a new
  /// connection: the oldest request, else the oldest stream; nothing when
  /// none is open.
  std::optional<uint64_t> evict_one();
  /// Connection `id` ended; nothing for one no longer counted.
  void forget(uint64_t id);

  size_t open() const { return requests_.size() + streams_.size(); }
  size_t streams() const { return streams_.size(); }

 private:
  size_t max_open_;
  size_t max_streams_;
  // In the order they were counted: the oldest first. A few dozen at most,
  // so a search is as quick as any index.
  std::vector<uint64_t> requests_;
  std::vector<uint64_t> streams_;
};

/// Serves the page on 127.0.0.1:port (port 0: one the system chooses, named
/// in the "serving" line) until SIGINT or SIGTERM, compiling again
/// whenever one of the texts changes on disk. Returns the exit status.
int serve_preview(const PreviewRequest& req, std::ostream& out, std::ostream& err);

}  // namespace scenario::tools
