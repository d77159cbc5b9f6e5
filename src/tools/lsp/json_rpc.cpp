/*
 * Turns one frame body into an Incoming in three steps: a syntax and depth pass that builds no
 * value, a full parse, then sorting the object into a request, notification, response or invalid
 * message. The first pass uses DepthCheck, so nesting beyond kMaxJsonDepth fails before any
 * recursive build. Once the body is an object, a string or integer id is kept even when a later
 * check fails, so the error answer names the request.
 */
#include "tools/lsp/json_rpc.h"

#include <cstddef>
#include <string>

namespace scenario::tools::lsp {
namespace {

using nlohmann::json;

// Checks syntax and depth before any value is built: json::parse alone
// recurses once per level, and a body of a few megabytes of "[" would
// overflow the stack before it failed.
class DepthCheck : public nlohmann::json_sax<json> {
 public:
  bool too_deep = false;

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return enter(); }
  bool key(string_t&) override { return true; }
  bool end_object() override { return leave(); }
  bool start_array(std::size_t) override { return enter(); }
  bool end_array() override { return leave(); }
  // Returning false makes sax_parse stop and return false, which parse_message reports as
  // kParseError.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  bool enter() {
    // With a limit of 64, the 64th nested opening is accepted and the 65th stops the parse.
    if (++depth_ > kMaxJsonDepth) {
      too_deep = true;
      return false;
    }
    return true;
  }
  bool leave() {
    --depth_;
    return true;
  }
  int depth_ = 0;
};

Incoming invalid(int error, json id, std::string why) {
  Incoming in;
  in.kind = Incoming::Kind::kInvalid;
  in.error = error;
  in.id = std::move(id);
  in.why = std::move(why);
  return in;
}

bool readable_id(const json& id) { return id.is_string() || id.is_number_integer(); }

}  // namespace

Incoming parse_message(std::string_view body) {
  DepthCheck check;
  if (!json::sax_parse(body.begin(), body.end(), &check)) {
    return invalid(kParseError, nullptr, check.too_deep ? "nested too deeply" : "not JSON");
  }
  // Without exceptions a failure comes back as a discarded value; the first pass already accepted
  // this body, so the check is a second guard.
  json message = json::parse(body.begin(), body.end(), nullptr, false);
  if (message.is_discarded()) return invalid(kParseError, nullptr, "not JSON");
  if (!message.is_object()) return invalid(kInvalidRequest, nullptr, "not an object");

  // The id is answered even when the rest is wrong, so that the peer can
  // tell which of its requests failed.
  json id = nullptr;
  const auto id_at = message.find("id");
  const bool has_id = id_at != message.end();
  // An id of any other type is not copied, so the answers that follow carry a null id.
  if (has_id && readable_id(*id_at)) id = *id_at;

  const auto version = message.find("jsonrpc");
  // Compared as a JSON value, so the number 2.0 or a missing field both fail; a readable id is
  // still returned with the error.
  if (version == message.end() || *version != "2.0") {
    return invalid(kInvalidRequest, id, "not JSON-RPC 2.0");
  }
  if (has_id && !readable_id(*id_at)) {
    return invalid(kInvalidRequest, nullptr, "an id that is neither a string nor an integer");
  }

  const auto method = message.find("method");
  if (method == message.end()) {
    // With no method, only an object carrying an id and a result or error counts as a response;
    // its content is not kept.
    if (has_id && (message.contains("result") || message.contains("error"))) {
      Incoming in;
      in.kind = Incoming::Kind::kResponse;
      in.id = std::move(id);
      return in;
    }
    return invalid(kInvalidRequest, id, "no method");
  }
  if (!method->is_string()) return invalid(kInvalidRequest, id, "a method that is no string");

  Incoming in;
  // The id's presence alone decides, and any id present here was already checked to be a string or
  // an integer.
  in.kind = has_id ? Incoming::Kind::kRequest : Incoming::Kind::kNotification;
  in.id = std::move(id);
  in.method = method->get<std::string>();
  const auto params = message.find("params");
  if (params != message.end()) in.params = std::move(*params);
  return in;
}

}  // namespace scenario::tools::lsp
