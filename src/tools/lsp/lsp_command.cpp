#include "tools/lsp/lsp_command.h"

#include <CLI/CLI.hpp>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/console.h"
#include "tools/lsp/server.h"

namespace scenario::tools {

namespace {

using lsp::Frame;
using lsp::FrameReader;

/// Each message framed and flushed at once: the client waits for it.
class StreamOutbox final : public lsp::Outbox {
 public:
  explicit StreamOutbox(std::ostream& out) : out_(out) {}
  void send(const std::string& json) override {
    const std::string framed = lsp::frame(json);
    out_.write(framed.data(), static_cast<std::streamsize>(framed.size()));
    out_.flush();
  }

 private:
  std::ostream& out_;
};

/// Pieces of the input as a thread reads them, so that the server can wait
/// for input and for a due check at once on every host.
struct InputQueue {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<std::string> pieces;
  bool ended = false;
};

// Whatever has come, as soon as it has: the client sends one message and
// waits for the answer, so a read that waits for a full buffer never ends.
void read_input(std::FILE* in, const std::shared_ptr<InputQueue>& queue) {
  char buffer[64 * 1024];
  while (true) {
    const size_t n = read_available(in, buffer, sizeof buffer);
    const std::lock_guard<std::mutex> lock(queue->mutex);
    if (n == 0) {
      queue->ended = true;
      queue->ready.notify_one();
      return;
    }
    queue->pieces.emplace_back(buffer, n);
    queue->ready.notify_one();
  }
}

}  // namespace

int run_lsp(std::FILE* in, std::ostream& out, const ScenarioData& carried) {
  StreamOutbox outbox(out);
  lsp::HostDisk disk;
  lsp::SteadyClock clock;
  lsp::Server server(outbox, disk, clock, carried);
  FrameReader reader;
  // The queue outlives this function in the reader thread, which may be
  // blocked in a read when `exit` comes: it is left to the process's end.
  const auto queue = std::make_shared<InputQueue>();
  std::thread(read_input, in, queue).detach();
  while (!server.exit_status()) {
    std::deque<std::string> pieces;
    bool ended = false;
    {
      std::unique_lock<std::mutex> lock(queue->mutex);
      const auto has_work = [&] { return !queue->pieces.empty() || queue->ended; };
      if (const std::optional<lsp::Time> due = server.next_due()) {
        queue->ready.wait_until(lock, *due, has_work);
      } else {
        queue->ready.wait(lock, has_work);
      }
      pieces.swap(queue->pieces);
      ended = queue->ended;
    }
    for (const std::string& piece : pieces) {
      for (const Frame& frame : reader.feed(piece)) {
        server.handle(frame);
        if (server.exit_status()) break;
        // What a message made due (an opened text) runs before the next
        // message, which may be shutdown.
        server.run_due(clock.now());
      }
      if (server.exit_status()) break;
    }
    if (server.exit_status()) break;
    server.run_due(clock.now());
    if (ended) server.end_of_input(reader.inside_frame());
  }
  return *server.exit_status();
}

Runner add_lsp_command(CLI::App& app, const ToolContext& context) {
  CLI::App* cmd = app.add_subcommand(
      "lsp", "Language server for editors, on standard input and output (JSON-RPC)");
  // Clients add it to say which transport they use; it is the only one.
  cmd->add_flag("--stdio")->description(
      "Talk over standard input and output (the default, and only, way)");
  return [context] {
    use_binary_stdio();
    return run_lsp(stdin, context.out, context.carried);
  };
}

}  // namespace scenario::tools
