#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

// One message of the language server's input, read from a frame's body.
// Only what the peer sent is trusted as far as it was checked here: a
// request has a string or integer id and a method name; everything else is
// a notification, a response, or invalid.

namespace scenario::tools::lsp {

// The JSON-RPC and protocol error codes the server answers with.
inline constexpr int kParseError = -32700;
inline constexpr int kInvalidRequest = -32600;
inline constexpr int kMethodNotFound = -32601;
inline constexpr int kInvalidParams = -32602;
inline constexpr int kInternalError = -32603;
inline constexpr int kServerNotInitialized = -32002;
inline constexpr int kRequestCancelled = -32800;
inline constexpr int kRequestFailed = -32803;

/// Deepest nesting of arrays and objects read. No message of the protocol
/// comes near it; a deeper one would make the parser's recursion (and the
/// value's destructor) the peer's to control.
inline constexpr int kMaxJsonDepth = 64;

struct Incoming {
  enum class Kind {
    kRequest,       ///< answer it: `id`, `method`, `params`
    kNotification,  ///< `method`, `params`; no answer
    kResponse,      ///< an answer to a request of ours; the server sends none
    kInvalid,       ///< answer with `error`, and `id` (null when unreadable)
  };
  Kind kind = Kind::kInvalid;
  nlohmann::json id;  ///< a string or an integer; null when there is none
  std::string method;
  nlohmann::json params;  ///< as sent (the handler judges its shape); null when absent
  int error = 0;          ///< kParseError or kInvalidRequest, for kInvalid
  std::string why;        ///< what was wrong, for kInvalid; never the peer's text
};

/// The message a body holds. Never throws: malformed JSON (invalid UTF-8
/// included) or nesting deeper than kMaxJsonDepth is kParseError with a
/// null id; JSON that is no JSON-RPC 2.0 message is kInvalidRequest, with
/// the id when it is a string or an integer.
Incoming parse_message(std::string_view body);

}  // namespace scenario::tools::lsp
