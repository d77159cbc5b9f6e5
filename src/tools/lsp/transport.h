#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The framing of the language server's standard input and output: each
// message is a block of header lines, a blank line, and a body of exactly
// the length the Content-Length header declares. The reader takes bytes in
// whatever pieces a read returns and never trusts the peer: a header block
// it cannot read is reported once and read to its blank line; then its body
// is skipped by the declared length when there is one, else the next frame
// is found by its Content-Length header (a body ends in no line end, so
// reading it as header lines would lose every frame after it). A body too
// large is skipped unread.

namespace scenario::tools::lsp {

/// The largest body taken; a larger one is skipped without being held.
inline constexpr uint64_t kMaxBodyBytes = uint64_t{256} << 20;
/// Limits of one header block, far above any real client's.
inline constexpr size_t kMaxHeaderLineBytes = 8 * 1024;
inline constexpr size_t kMaxHeaderLines = 32;

struct Frame {
  enum class Kind {
    kMessage,    ///< `body` holds the whole body
    kBadHeader,  ///< a header block that cannot be read, `why` says what; answered
                 ///< as a parse error with a null id
    kTooLarge,   ///< a declared length above kMaxBodyBytes; the body is skipped,
                 ///< and answered as an invalid request with a null id
  };
  Kind kind = Kind::kMessage;
  std::string body;
  std::string why;
};

class FrameReader {
 public:
  /// The frames `bytes` completes, in order. Bytes of an unfinished frame
  /// are kept for the next call, except a skipped body's, which are counted
  /// and dropped.
  std::vector<Frame> feed(std::string_view bytes);

  /// Whether the input so far stops inside a frame: a header begun, or a
  /// body shorter than declared.
  bool inside_frame() const;

  /// Bytes held for the frame being read: the memory a peer can make the
  /// reader use.
  size_t held_bytes() const { return line_.capacity() + body_.capacity(); }

 private:
  enum class State {
    kHeader,  ///< reading header lines
    kBody,    ///< reading `remaining_` more body bytes into body_
    kSkip,    ///< dropping `remaining_` more body bytes
    kResync,  ///< dropping bytes until a Content-Length header begins
  };

  void take_byte(char c, std::vector<Frame>& frames);
  void end_header_line(std::vector<Frame>& frames);
  void end_header_block(std::vector<Frame>& frames);
  void start_header();

  State state_ = State::kHeader;
  std::string line_;            // the header line being read
  bool line_too_long_ = false;  // the rest of this line is being dropped
  size_t header_lines_ = 0;     // lines of the block read so far
  bool has_length_ = false;
  uint64_t length_ = 0;
  std::string header_fault_;  // the first fault of the block, reported at its end
  uint64_t remaining_ = 0;
  std::string body_;
  size_t resync_matched_ = 0;  // characters of "content-length:" matched so far
};

/// `json` framed for the output: its Content-Length header, then the body.
std::string frame(std::string_view json);

}  // namespace scenario::tools::lsp
