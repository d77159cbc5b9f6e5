/*
 * Runs the language server's side of each message. handle() checks the lifecycle state (starting,
 * running, shut down) and dispatches through kMethods to one handler per method, turning
 * BadParams, Failed and JSON exceptions into error replies for requests. Opens, edits, saves and
 * disk changes go to scheduler_, and run_due() checks each due text together with its partner: the
 * description of the other role in the same folder, open or read from disk. Diagnostics are merged
 * with what the file on disk shows of its encoding. Editor features read a per-document cached
 * EditorText and ScenarioFacts and convert places through each Document's TextPositions in the
 * encoding chosen at initialize.
 */
#include "tools/lsp/server.h"

#include <algorithm>
#include <utility>

#include "authoring/check/check.h"
#include "authoring/check/lint.h"
#include "authoring/editor/completion.h"
#include "authoring/editor/definition.h"
#include "authoring/editor/editor_text.h"
#include "authoring/editor/fixes.h"
#include "authoring/editor/hover.h"
#include "authoring/editor/inlay_hints.h"
#include "authoring/editor/outline.h"
#include "authoring/editor/version_changes.h"
#include "authoring/route/scenario_facts.h"
#include "authoring/scenario/pairing.h"
#include "authoring/text/text_encoding.h"
#include "authoring/text/text_format.h"
#include "output/compile_stage.h"
#include "scenario_version.h"
#include "tools/tool_files.h"

namespace scenario::tools::lsp {

using nlohmann::json;

namespace {

/// A request's params of a shape the handler cannot use.
struct BadParams {
  // Becomes the message of the InvalidParams error reply.
  std::string why;
};

/// A request that was understood but cannot be done (git missing, a text
/// never committed).
struct Failed {
  // Becomes the message of the RequestFailed error reply.
  std::string why;
};

enum class MethodKind { kRequest, kNotification };

const json& member(const json& object, std::string_view key) {
  // A static null, so a missing member can be returned by reference and chains of member() calls
  // end in null instead of throwing.
  static const json kNull;
  if (!object.is_object()) return kNull;
  const auto it = object.find(key);
  return it == object.end() ? kNull : *it;
}

const json& required(const json& object, std::string_view key, json::value_t type) {
  const json& value = member(object, key);
  // A number the peer writes as 1 or as 1.0 is the same position.
  const bool number = type == json::value_t::number_integer &&
                      (value.is_number_integer() || value.is_number_unsigned());
  // A missing key reads as null and fails here. When an integer is wanted, the unsigned kind
  // nlohmann gives a parsed non-negative number is accepted too; other types must match exactly.
  if (!number && value.type() != type) throw BadParams{"\"" + std::string(key) + "\" missing"};
  return value;
}

std::string text_uri(const json& params) {
  return required(required(params, "textDocument", json::value_t::object), "uri",
                  json::value_t::string)
      .get<std::string>();
}

int clamped_int(const json& value) {
  // Clamps to 0..INT32_MAX: -5 becomes 0, and 2^40 becomes 2147483647.
  if (value.is_number_unsigned()) {
    return static_cast<int>(std::min<uint64_t>(value.get<uint64_t>(), INT32_MAX));
  }
  const int64_t v = value.get<int64_t>();
  return static_cast<int>(std::clamp<int64_t>(v, 0, INT32_MAX));
}

ClientPosition position_of(const json& p) {
  return {clamped_int(required(p, "line", json::value_t::number_integer)),
          clamped_int(required(p, "character", json::value_t::number_integer))};
}

json position_json(ClientPosition p) { return {{"line", p.line}, {"character", p.character}}; }

/// Whether `list` (a JSON array of strings) names `value`.
bool lists(const json& list, std::string_view value) {
  // Anything but an array lists nothing; entries that are not strings are skipped.
  if (!list.is_array()) return false;
  return std::any_of(list.begin(), list.end(),
                     [&](const json& v) { return v.is_string() && v.get<std::string>() == value; });
}

SourceOrigin::File file_of(TextRole role) {
  // Every role other than kLine maps to the train description, so callers keep kOther texts away
  // from it.
  return role == TextRole::kLine ? SourceOrigin::File::kLineDescription
                                 : SourceOrigin::File::kTrainDescription;
}

std::string file_name(const std::string& path) {
  size_t at = path.size();
  while (at > 0 && path[at - 1] != '/' && path[at - 1] != '\\') --at;
  return path.substr(at);
}

/// The unheld character's own message, under the rule of the bytes the
/// builder cannot read, as its fix is the same.
Diagnostic unheld_diagnostic(const authoring::UnheldCharacter& u, SourceOrigin::File file) {
  char hex[16];
  // At least four hex digits, more from U+10000 up: U+1F600.
  std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(u.code_point));
  std::string ch;
  const char32_t c = u.code_point;
  // The character as UTF-8, for the message.
  if (c < 0x80) {
    ch += static_cast<char>(c);
  } else if (c < 0x800) {
    ch += static_cast<char>(0xC0 | (c >> 6));
    ch += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    ch += static_cast<char>(0xE0 | (c >> 12));
    ch += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    ch += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    // From U+10000 a code point takes four bytes, for example U+1F600 as F0 9F 98 80.
    ch += static_cast<char>(0xF0 | (c >> 18));
    ch += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    ch += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    ch += static_cast<char>(0x80 | (c & 0x3F));
  }
  Diagnostic d;
  d.severity = Severity::kError;
  d.rule = "not-cp1252";
  d.at = SourceOrigin{file, u.line, u.column, "?"};
  // The range is exactly one column wide, the character's own.
  d.end_column = u.column + 1;
  d.message = "\"" + ch + "\" (" + hex +
              ") is not in code page 1252: the builder cannot read it, and saving writes \"?\" "
              "or fails; use a character code page 1252 holds";
  return d;
}

/// The lines of `text` at LF, as the readers count them.
std::vector<std::string_view> lf_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  // Always yields at least one entry: "" gives one empty line, and "a\n" gives "a" and an empty
  // line. CRs stay inside their line.
  while (true) {
    const size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

/// Places a diagnostic of the bytes on disk in the buffer's view: where the
/// line reads the same, at its column; where the editor decoded the file as
/// UTF-8, at the same character; else at the line's start.
void place_on_buffer(Diagnostic& d, std::string_view disk, std::string_view view) {
  if (d.rule == "byte-order-mark") {
    d.at.line = 0;
    return;
  }
  const std::vector<std::string_view> disk_lines = lf_lines(disk);
  const std::vector<std::string_view> view_lines = lf_lines(view);
  const auto k = static_cast<size_t>(d.at.line - 1);
  if (d.at.line < 1 || k >= disk_lines.size() || k >= view_lines.size()) {
    d.at.column = 1;
    d.end_column = 0;
    return;
  }
  const std::string_view disk_line = disk_lines[k];
  // The same bytes on both sides: the disk columns hold as they are.
  if (disk_line == view_lines[k]) return;
  // The editor read the file as UTF-8, so a disk column counts UTF-8 bytes while the view has one
  // byte per code point. Count the code points before it: for "é=1" a diagnostic at disk column 3
  // lands at view column 2.
  if (authoring::utf8_to_cp1252(disk_line).bytes == view_lines[k]) {
    const auto code_points_before = [&](int column) {
      size_t at = 0;
      int n = 0;
      const auto stop = static_cast<size_t>(std::max(column - 1, 0));
      while (at < stop && at < disk_line.size()) {
        authoring::next_code_point(disk_line, at);
        ++n;
      }
      return n + 1;
    };
    // end_column 0 means no end and stays 0.
    const int end = d.end_column > 0 ? code_points_before(d.end_column) : 0;
    d.at.column = code_points_before(d.at.column);
    d.end_column = end;
    return;
  }
  d.at.column = 1;
  d.end_column = 0;
}

/// What makes an open text larger than the tools read from disk, for the
/// message that says so; none when it is within their limits. An open text
/// gets no check and no features beyond those limits: a compile of it would
/// hold the server for seconds at every keystroke.
std::optional<std::string> too_large(const Document& document) {
  const std::string& bytes = document.view().bytes;
  // Lines end at LF, as the tools count them; a last line without one counts.
  const auto ends = static_cast<uint64_t>(std::count(bytes.begin(), bytes.end(), '\n'));
  // A last line without LF counts as a line: "a\nb" is 2 lines, "a\n" is 1, "" is 0.
  const uint64_t lines = ends + (!bytes.empty() && bytes.back() != '\n' ? 1 : 0);
  if (bytes.size() <= kMaxDescriptionBytes && lines <= kMaxDescriptionLines) return std::nullopt;
  // The shift by 20 gives the limit in whole MiB, rounded down.
  return std::to_string(bytes.size()) + " bytes and " + std::to_string(lines) +
         " lines, more than the " + std::to_string(kMaxDescriptionBytes >> 20) + " MiB or " +
         std::to_string(kMaxDescriptionLines) + " lines the tools read";
}

}  // namespace

struct Server::Method {
  // A pointer to the Server member that handles the method; its result is sent only for a request.
  std::string_view name;
  json (Server::*handler)(const json& params);
  // Must match whether the message came as a request or as a notification, or handle() treats it
  // as unknown.
  MethodKind kind;
};

// Every method the server knows. What the state allows (before initialize,
// after shutdown) is decided in handle(), for all of them alike.
const Server::Method Server::kMethods[] = {
    {"initialize", &Server::initialize, MethodKind::kRequest},
    {"initialized", &Server::initialized, MethodKind::kNotification},
    {"shutdown", &Server::shutdown, MethodKind::kRequest},
    {"exit", &Server::exit, MethodKind::kNotification},
    {"textDocument/didOpen", &Server::did_open, MethodKind::kNotification},
    {"textDocument/didChange", &Server::did_change, MethodKind::kNotification},
    {"textDocument/didClose", &Server::did_close, MethodKind::kNotification},
    {"textDocument/didSave", &Server::did_save, MethodKind::kNotification},
    {"workspace/didChangeWatchedFiles", &Server::did_change_watched_files,
     MethodKind::kNotification},
    {"$/cancelRequest", &Server::cancel_request, MethodKind::kNotification},
    {"textDocument/hover", &Server::hover, MethodKind::kRequest},
    {"textDocument/inlayHint", &Server::inlay_hint, MethodKind::kRequest},
    {"textDocument/completion", &Server::completion, MethodKind::kRequest},
    {"textDocument/documentSymbol", &Server::document_symbol, MethodKind::kRequest},
    {"textDocument/definition", &Server::definition, MethodKind::kRequest},
    {"textDocument/codeAction", &Server::code_action, MethodKind::kRequest},
    {"textDocument/formatting", &Server::formatting, MethodKind::kRequest},
    {"textDocument/rangeFormatting", &Server::range_formatting, MethodKind::kRequest},
    {"workspace/executeCommand", &Server::execute_command, MethodKind::kRequest},
};

std::vector<std::string_view> Server::method_names() {
  std::vector<std::string_view> names;
  // In table order.
  for (const Method& m : kMethods) names.push_back(m.name);
  return names;
}

Server::Server(Outbox& out, Disk& disk, const Clock& clock, const ScenarioData& carried,
               PathStyle style)
    : out_(out),
      disk_(disk),
      clock_(clock),
      carried_(carried),
      style_(style),
      documents_(style),
      workspace_(std::make_unique<CompileWorkspace>()) {}

Server::~Server() = default;

void Server::handle(const Frame& frame) {
  switch (frame.kind) {
    case Frame::Kind::kMessage:
      handle(parse_message(frame.body));
      return;
    case Frame::Kind::kBadHeader:
      // The id of a frame that could not be read is unknown, so the reply carries a null id.
      reply_error(nullptr, kParseError, "unreadable header: " + frame.why);
      return;
    case Frame::Kind::kTooLarge:
      reply_error(nullptr, kInvalidRequest, "message too large");
      return;
  }
}

void Server::handle(const Incoming& message) {
  // Once exit or the end of the input has set the status, nothing more is handled.
  if (exit_status_) return;
  switch (message.kind) {
    case Incoming::Kind::kInvalid:
      reply_error(message.id, message.error, message.why);
      return;
    case Incoming::Kind::kResponse:
      return;  // the server asks nothing, so no answer is awaited
    case Incoming::Kind::kRequest:
    case Incoming::Kind::kNotification:
      break;
  }
  const bool request = message.kind == Incoming::Kind::kRequest;
  const Method* method = nullptr;
  // Names in kMethods are distinct, so at most one entry matches.
  for (const Method& m : kMethods) {
    if (m.name == message.method) method = &m;
  }
  // Tested before the method lookup: after shutdown even an unknown request hears that the server
  // is shut down, and only exit still runs.
  if (state_ == State::kShutDown && message.method != "exit") {
    if (request) reply_error(message.id, kInvalidRequest, "the server is shut down");
    return;
  }
  // A known method sent the wrong way, as a notification for a request or the reverse, counts as
  // unknown.
  if (method == nullptr || (method->kind == MethodKind::kRequest) != request) {
    // An unknown notification, "$/" ones included, is dropped unanswered.
    if (request) reply_error(message.id, kMethodNotFound, "unknown method");
    return;
  }
  // Before initialize only initialize and exit run; an exit then yields status 1, as no shutdown
  // came.
  if (state_ == State::kStarting && method->name != "initialize" && method->name != "exit") {
    if (request) reply_error(message.id, kServerNotInitialized, "initialize first");
    return;
  }
  // Only a request reaches here, since initialize sent as a notification already failed the kind
  // test above.
  if (state_ != State::kStarting && method->name == "initialize") {
    reply_error(message.id, kInvalidRequest, "initialized already");
    return;
  }
  try {
    // Notifications never get a reply, not even an error, so a bad notification is dropped
    // silently.
    json result = (this->*method->handler)(message.params);
    if (request) reply(message.id, std::move(result));
  } catch (const BadParams& e) {
    if (request) reply_error(message.id, kInvalidParams, e.why);
  } catch (const Failed& e) {
    if (request) reply_error(message.id, kRequestFailed, e.why);
  } catch (const json::exception&) {
    if (request) reply_error(message.id, kInvalidParams, "params of another shape");
  }
}

void Server::reply(const json& id, json result) {
  // error_handler_t::replace puts U+FFFD in place of invalid UTF-8 in strings instead of throwing
  // during the dump.
  out_.send(json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}}.dump(
      -1, ' ', false, json::error_handler_t::replace));
}

void Server::reply_error(const json& id, int code, std::string_view message) {
  out_.send(json{{"jsonrpc", "2.0"},
                 {"id", id},
                 {"error", {{"code", code}, {"message", std::string(message)}}}}
                .dump(-1, ' ', false, json::error_handler_t::replace));
}

void Server::notify(std::string_view method, json params) {
  out_.send(
      json{{"jsonrpc", "2.0"}, {"method", std::string(method)}, {"params", std::move(params)}}.dump(
          -1, ' ', false, json::error_handler_t::replace));
}

void Server::end_of_input(bool inside_frame) {
  // The first verdict stands. Status is 0 only when shutdown came and the input ended between
  // frames; a frame cut short or no shutdown gives 1.
  if (exit_status_) return;
  exit_status_ = state_ == State::kShutDown && !inside_frame ? 0 : 1;
}

json Server::initialize(const json& params) {
  // Null params are allowed: member() then yields null everywhere and every capability keeps its
  // default.
  if (!params.is_object() && !params.is_null()) throw BadParams{"params must be an object"};
  const json& capabilities = member(params, "capabilities");
  // UTF-16 is every client's; UTF-8 only where the client offers it.
  const json& offered = member(member(capabilities, "general"), "positionEncodings");
  const json& offset_encoding = member(capabilities, "offsetEncoding");
  // UTF-8 is chosen when the client lists it in the standard positionEncodings or in the older
  // offsetEncoding array.
  if (lists(offered, "utf-8") || lists(offset_encoding, "utf-8")) {
    encoding_ = PositionEncoding::kUtf8;
  }
  // Comparing with true makes a missing or non-boolean value count as false; the other capability
  // flags below work the same way.
  related_information_ = member(member(member(capabilities, "textDocument"), "publishDiagnostics"),
                                "relatedInformation") == true;
  const json& text_document = member(capabilities, "textDocument");
  markdown_hover_ = lists(member(member(text_document, "hover"), "contentFormat"), "markdown");
  snippets_ = member(member(member(text_document, "completion"), "completionItem"),
                     "snippetSupport") == true;
  hierarchical_symbols_ =
      member(member(text_document, "documentSymbol"), "hierarchicalDocumentSymbolSupport") == true;
  document_changes_ =
      member(member(member(capabilities, "workspace"), "workspaceEdit"), "documentChanges") == true;
  const json& options = member(params, "initializationOptions");
  // A non-integer value is ignored; an integer is clamped to 0..INT32_MAX milliseconds.
  if (const json& debounce = member(options, "debounceMs"); debounce.is_number_integer()) {
    scheduler_.set_debounce(Duration{clamped_int(debounce)});
  }
  if (const json& name = member(options, "scenario"); name.is_string()) {
    scenario_name_ = name.get<std::string>();
  }
  if (const json& code = member(options, "train"); code.is_string()) {
    train_code_ = code.get<std::string>();
  }
  // Set before the reply is sent, so the messages that follow are accepted.
  state_ = State::kRunning;
  const std::string encoding = encoding_ == PositionEncoding::kUtf8 ? "utf-8" : "utf-16";
  // In LSP, change 2 is incremental sync, so each didChange carries ranged edits. Saves carry no
  // text, and did_save reads the file from disk instead.
  json result = {{"capabilities",
                  {{"positionEncoding", encoding},
                   {"textDocumentSync",
                    {{"openClose", true}, {"change", 2}, {"save", {{"includeText", false}}}}},
                   {"hoverProvider", true},
                   {"inlayHintProvider", true},
                   {"completionProvider", {{"triggerCharacters", {"["}}}},
                   {"documentSymbolProvider", true},
                   {"definitionProvider", true},
                   {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}},
                   {"documentFormattingProvider", true},
                   {"documentRangeFormattingProvider", true},
                   {"executeCommandProvider", {{"commands", {kDiffAgainstHead}}}}}},
                 {"serverInfo", {{"name", "scenario_tool"}, {"version", SCENARIO_VERSION}}}};
  // Clients that predate positionEncoding take the answer from here.
  if (offset_encoding.is_array()) result["offsetEncoding"] = encoding;
  return result;
}

json Server::initialized(const json&) { return nullptr; }

json Server::shutdown(const json&) {
  state_ = State::kShutDown;
  scheduler_.clear();
  return nullptr;
}

json Server::exit(const json&) {
  exit_status_ = state_ == State::kShutDown ? 0 : 1;
  return nullptr;
}

json Server::did_open(const json& params) {
  // Only textDocument.uri and text are required; a missing languageId becomes "" and a missing
  // version 0.
  const json& item = required(params, "textDocument", json::value_t::object);
  const std::string uri = required(item, "uri", json::value_t::string).get<std::string>();
  const json& language = member(item, "languageId");
  const json& version = member(item, "version");
  const Document& opened =
      documents_.open(uri, language.is_string() ? language.get<std::string>() : "",
                      version.is_number_integer() ? clamped_int(version) : 0,
                      required(item, "text", json::value_t::string).get<std::string>());
  // The disk verdict is read before scheduling, so the first check already merges it.
  read_disk_verdict(opened);
  schedule_with_dependents(opened, true);
  return nullptr;
}

json Server::did_change(const json& params) {
  const std::string uri = text_uri(params);
  const json& version = member(member(params, "textDocument"), "version");
  std::vector<TextChange> changes;
  // Every entry is parsed before anything is applied, so a bad entry throws BadParams and leaves
  // the document untouched.
  for (const json& c : required(params, "contentChanges", json::value_t::array)) {
    TextChange change;
    change.text = required(c, "text", json::value_t::string).get<std::string>();
    if (const json& range = member(c, "range"); range.is_object()) {
      change.range = TextChange::Range{position_of(required(range, "start", json::value_t::object)),
                                       position_of(required(range, "end", json::value_t::object))};
    }
    changes.push_back(std::move(change));
  }
  Document* document = documents_.find(uri);
  // A given version is clamped; without one, the document's version plus one, or 0 for an unknown
  // document.
  const int next_version = version.is_number_integer() ? clamped_int(version)
                           : document != nullptr       ? document->version() + 1
                                                       : 0;
  // When documents_ refuses the change, nothing is scheduled. Otherwise the check waits for the
  // debounce pause.
  if (!documents_.change(uri, next_version, changes, encoding_)) return nullptr;
  schedule_with_dependents(*documents_.find(uri), false);
  return nullptr;
}

json Server::did_close(const json& params) {
  const std::string uri = text_uri(params);
  Document* document = documents_.find(uri);
  if (document == nullptr) return nullptr;
  // Copied out first: these are used after documents_.close(uri).
  const std::string opened_uri = document->uri();
  const std::optional<std::string> path = document->path();
  const TextRole role = document->role();
  scheduler_.forget(opened_uri);
  // Bars checks that started before the close from publishing for this URI again.
  scheduler_.closed(opened_uri);
  // Every per-URI cache is dropped, so a reopened text starts fresh.
  disk_verdicts_.erase(opened_uri);
  told_alone_.erase(opened_uri);
  told_too_large_.erase(opened_uri);
  published_.erase(opened_uri);
  editor_texts_.erase(opened_uri);
  facts_.erase(opened_uri);
  documents_.close(uri);
  // An empty list clears the editor's marks for the closed text.
  notify("textDocument/publishDiagnostics", {{"uri", opened_uri}, {"diagnostics", json::array()}});
  // Its partners now read it from disk.
  if (path && role != TextRole::kOther) {
    const char separator = style_ == PathStyle::kWindows ? '\\' : '/';
    const std::string folder = split_folder(*path, separator).first;
    for (const auto& [key, other] : documents_.all()) {
      // Every open text of the opposite role in the same folder is checked again at once, whether
      // or not it had this text as its partner.
      if (other->role() != TextRole::kOther && other->role() != role && other->path() &&
          split_folder(*other->path(), separator).first == folder) {
        scheduler_.changed(other->uri(), clock_.now(), true);
      }
    }
  }
  return nullptr;
}

json Server::did_save(const json& params) {
  Document* document = documents_.find(text_uri(params));
  if (document == nullptr) return nullptr;
  // The saved bytes on disk changed, so their encoding verdict is read again before the immediate
  // check.
  read_disk_verdict(*document);
  schedule_with_dependents(*document, true);
  return nullptr;
}

json Server::did_change_watched_files(const json&) {
  // A partner read from disk is read again at every check: checking every
  // open text again is all a change on disk needs.
  for (const auto& [key, document] : documents_.all()) {
    // kOther texts are scheduled too; check() returns at once for them.
    scheduler_.changed(document->uri(), clock_.now(), true);
  }
  return nullptr;
}

json Server::cancel_request(const json&) {
  // Every request is answered before the next message is read: none is
  // ever waiting to be cancelled.
  return nullptr;
}

void Server::schedule_with_dependents(const Document& changed, bool immediate) {
  const Time now = clock_.now();
  scheduler_.changed(changed.uri(), now, immediate);
  // Only line and train descriptions with a path have dependents.
  if (changed.role() == TextRole::kOther || !changed.path()) return;
  const char separator = style_ == PathStyle::kWindows ? '\\' : '/';
  const std::string folder = split_folder(*changed.path(), separator).first;
  for (const auto& [key, other] : documents_.all()) {
    // Skips the changed text itself, texts of the same role or of role kOther, texts without a
    // path, and texts in other folders.
    if (other.get() == &changed || other->role() == TextRole::kOther ||
        other->role() == changed.role() || !other->path() ||
        split_folder(*other->path(), separator).first != folder) {
      continue;
    }
    const std::optional<Partner> partner = find_partner(*other);
    // A candidate is rescheduled only when its own partner lookup resolves to this very document,
    // so a text paired with another open text is left alone.
    if (partner && partner->open == &changed) scheduler_.changed(other->uri(), now, immediate);
  }
}

std::optional<Server::Partner> Server::find_partner(const Document& document) {
  if (!document.path() || document.role() == TextRole::kOther) return std::nullopt;
  const char separator = style_ == PathStyle::kWindows ? '\\' : '/';
  // Named, not bound: clang 14 cannot capture a structured binding in the
  // lambda below.
  const std::pair<std::string, std::string> split = split_folder(*document.path(), separator);
  const std::string& folder = split.first;
  const std::string& name = split.second;
  // Names come from authoring::partner_names of this text's name; only a line text gets the folder
  // listing from disk, and a train text passes an empty list.
  const std::vector<std::string> candidates = authoring::partner_names(
      name, document.role() == TextRole::kLine ? disk_.names(folder) : std::vector<std::string>{});
  std::vector<std::string> names = candidates;
  // A line text's trains that are open but not yet saved count as well.
  if (document.role() == TextRole::kLine) {
    for (const auto& [key, other] : documents_.all()) {
      if (other->role() != TextRole::kTrain || !other->path()) continue;
      const auto [other_folder, other_name] = split_folder(*other->path(), separator);
      if (other_folder != folder ||
          std::find(names.begin(), names.end(), other_name) != names.end()) {
        continue;
      }
      const std::vector<std::string> back = authoring::partner_names(other_name, {});
      if (std::find(back.begin(), back.end(), name) != back.end()) names.push_back(other_name);
    }
  }
  // Joins folder and name, adding the separator unless the folder is empty or already ends with
  // '/' or the separator.
  const auto path_of = [&](const std::string& partner_name) {
    std::string path = folder;
    if (!path.empty() && path.back() != '/' && path.back() != separator) path += separator;
    return path + partner_name;
  };
  // The open one wins; among several open trains, the one changed last.
  const Document* best = nullptr;
  // Only candidates open under the opposite role count; the highest generation wins.
  for (const std::string& candidate : names) {
    const Document* open = documents_.find(path_to_uri(path_of(candidate), style_));
    if (open != nullptr && open->role() != document.role() &&
        (best == nullptr || open->generation() > best->generation())) {
      best = open;
    }
  }
  // A partner too large to check counts as an empty text: its own check
  // says why, and this one keeps what lies in its own text.
  if (best != nullptr) {
    return Partner{best->uri(), best->path(), too_large(*best) ? nullptr : best, {}};
  }
  // Otherwise the first candidate from the original list that reads from disk; open trains added
  // above are not tried here.
  for (const std::string& candidate : candidates) {
    const std::string path = path_of(candidate);
    if (std::optional<std::string> bytes = disk_.read(path)) {
      // The URI is built beside this document's, and the raw disk bytes are kept.
      return Partner{sibling_uri(document.uri(), candidate), path, nullptr, std::move(*bytes)};
    }
  }
  // No partner: the text is checked alone.
  return std::nullopt;
}

void Server::read_disk_verdict(const Document& document) {
  // Erased first, so a text without a path, or whose file cannot be read, keeps no stale verdict.
  disk_verdicts_.erase(document.uri());
  if (!document.path() || document.role() == TextRole::kOther) return;
  const std::optional<std::string> bytes = disk_.read(*document.path());
  if (!bytes) return;
  std::vector<Diagnostic> verdict = authoring::encoding_problems(file_of(document.role()), *bytes);
  // Each problem found in the disk bytes is moved onto the buffer's line and column.
  for (Diagnostic& d : verdict) place_on_buffer(d, *bytes, document.view().bytes);
  disk_verdicts_[document.uri()] = std::move(verdict);
}

void Server::run_due(Time now) {
  // Scheduler keys are document URIs here; a URI closed in the meantime finds no document and is
  // skipped.
  for (const std::string& uri : scheduler_.take_due(now)) {
    if (const Document* document = documents_.find(uri)) check(*document);
  }
}

void Server::check(const Document& document) {
  if (document.role() == TextRole::kOther) return;
  // The ticket is taken first, so a check that starts later always outranks this one in
  // may_publish.
  const CheckTicket ticket = scheduler_.start_check();
  if (const std::optional<std::string> size = too_large(document)) {
    // Warned once per URI; told_too_large_ is erased below once the text is within limits, so
    // growing again warns again.
    if (told_too_large_.insert(document.uri()).second) {
      const std::string name = document.path() ? file_name(*document.path()) : document.uri();
      notify("window/showMessage",
             {{"type", 1},
              {"message", name + " holds " + *size +
                              ": it is not checked and offers no features until it is smaller"}});
    }
    if (!scheduler_.may_publish(document.uri(), ticket)) return;
    // Dropping the published record makes definition and code_action answer with nothing for this
    // text.
    published_.erase(document.uri());
    // An empty list clears diagnostics left from when the text was smaller.
    notify(
        "textDocument/publishDiagnostics",
        {{"uri", document.uri()}, {"version", document.version()}, {"diagnostics", json::array()}});
    return;
  }
  told_too_large_.erase(document.uri());
  const std::optional<Partner> partner = find_partner(document);
  const bool is_line = document.role() == TextRole::kLine;
  const SourceOrigin::File own = file_of(document.role());
  const std::string& own_text = document.view().bytes;
  // The partner's text is its buffer when open and its raw disk bytes otherwise; without a partner
  // it is empty.
  const std::string& partner_text = !partner        ? std::string()
                                    : partner->open ? partner->open->view().bytes
                                                    : partner->disk_bytes;
  authoring::CheckRequest request;
  const std::string own_path = document.path().value_or("");
  const std::string partner_path = partner && partner->path ? *partner->path : "";
  // check_texts takes the line description first and the train description second, so own and
  // partner swap by role.
  request.line_text_path = is_line ? own_path : partner_path;
  request.train_text_path = is_line ? partner_path : own_path;
  request.scenario_name = scenario_name_;
  request.train_code = train_code_;
  std::vector<Diagnostic> found =
      authoring::check_texts(is_line ? own_text : partner_text, is_line ? partner_text : own_text,
                             request, workspace_.get());

  std::vector<Diagnostic> published;
  // The disk verdict goes first, and from_disk marks where it ends.
  if (const auto it = disk_verdicts_.find(document.uri()); it != disk_verdicts_.end()) {
    published = it->second;
  }
  const size_t from_disk = published.size();
  // A check finding is dropped when the disk verdict already has the same rule at the same line
  // and column. Only the disk part is searched, so two check findings never hide each other.
  const auto seen = [&](const Diagnostic& d) {
    return std::any_of(
        published.begin(), published.begin() + static_cast<std::ptrdiff_t>(from_disk),
        [&](const Diagnostic& p) {
          return p.rule == d.rule && p.at.line == d.at.line && p.at.column == d.at.column;
        });
  };
  for (Diagnostic& d : found) {
    // Findings placed in the partner's file are dropped; those with no file stay on this text.
    if (d.at.file != own && d.at.file != SourceOrigin::File::kNone) continue;
    // The buffer is code page 1252 by construction: what these say of
    // bytes, only the file on disk can show.
    if (d.rule == "utf-8-text" || d.rule == "byte-order-mark") continue;
    if (!partner) {
      // Without a partner, notes that point into the other file have nowhere to go.
      std::erase_if(d.notes, [&](const DiagnosticNote& n) { return n.at.file != own; });
    }
    if (!seen(d)) published.push_back(std::move(d));
  }
  // Each character lost in the conversion to code page 1252 gets its own error.
  for (const authoring::UnheldCharacter& u : document.view().unheld) {
    published.push_back(unheld_diagnostic(u, own));
  }
  // The message is shown once per URI while alone; finding a partner resets it below, so losing
  // the partner again tells again.
  if (!partner && told_alone_.insert(document.uri()).second) {
    const std::string name = document.path() ? file_name(*document.path()) : document.uri();
    notify("window/showMessage",
           {{"type", 3},
            {"message", name +
                            (is_line ? " has no train description beside it (train.txt or "
                                       "X_T-.txt)"
                                     : " has no line description beside it (line.txt or "
                                       "X_linea.txt)") +
                            ": it is checked alone; collisions, the route and the schedule are "
                            "not judged"}});
  }
  if (partner) told_alone_.erase(document.uri());
  // A check that started later has already published for this URI: this result is stale and
  // dropped.
  if (!scheduler_.may_publish(document.uri(), ticket)) return;
  // Records the generation the diagnostics were computed on, so definition and code_action use
  // them only while the text is unchanged.
  published_[document.uri()] =
      Published{document.generation(), partner ? partner->uri : std::string(), published};
  json diagnostics = json::array();
  for (const Diagnostic& d : published)
    diagnostics.push_back(diagnostic_json(d, document, partner));
  notify("textDocument/publishDiagnostics", {{"uri", document.uri()},
                                             {"version", document.version()},
                                             {"diagnostics", std::move(diagnostics)}});
}

json Server::diagnostic_json(const Diagnostic& d, const Document& document,
                             const std::optional<Partner>& partner) const {
  const SourceOrigin::File own = file_of(document.role());
  // A range in the text `positions` indexes, `view` being its view.
  const auto range = [&](const SourceOrigin& at, int end_column, const TextPositions& positions,
                         std::string_view view) {
    if (at.line <= 0) return json{{"start", position_json({})}, {"end", position_json({})}};
    // Without an end column the range spans the item, and it is at least one column wide.
    int end = end_column > 0 ? end_column : at.column + static_cast<int>(at.item.size());
    end = std::max(end, at.column + 1);
    // Clipped to the line: a range running into the next would mark it too.
    const std::vector<std::string_view> lines = lf_lines(view);
    if (static_cast<size_t>(at.line) <= lines.size()) {
      std::string_view line = lines[static_cast<size_t>(at.line) - 1];
      if (line.ends_with('\r')) line.remove_suffix(1);
      // Example: at column 2 on the line "abc", an item "xyz" would end at 5 and is clipped to 4.
      // A CR before the LF does not count toward the line's length.
      end = std::min(end, static_cast<int>(line.size()) + 1);
      // Keeps the end from falling before the start on a line shorter than the column.
      end = std::max(end, at.column);
    }
    return json{{"start", position_json(positions.to_client({at.line, at.column}, encoding_))},
                {"end", position_json(positions.to_client({at.line, end}, encoding_))}};
  };
  // The partner from disk is shown as the editor will show it: its bytes
  // read as code page 1252.
  std::string partner_client;
  std::unique_ptr<TextPositions> partner_positions;
  if (partner && !partner->open) {
    // TextPositions gets the UTF-8 form the editor will show, while `view`, the raw disk bytes
    // with one byte per code point, gives the line lengths for clipping.
    partner_client = authoring::cp1252_to_utf8(partner->disk_bytes);
    partner_positions = std::make_unique<TextPositions>(partner_client);
  }
  json out = {{"range", range(d.at, d.end_column, document.positions(), document.view().bytes)},
              {"severity", d.severity == Severity::kError ? 1 : 2},
              {"code", d.rule},
              {"source", "scenario_tool"}};
  std::string message = d.message;
  // The numeric code is appended unless the message already mentions it.
  if (d.code != 0 && message.find("code " + std::to_string(d.code)) == std::string::npos) {
    message += " (code " + std::to_string(d.code) + ")";
  }
  json related = json::array();
  for (const DiagnosticNote& note : d.notes) {
    // Notes in this text's own file, or in none, point at this text. Notes in the partner's file
    // point at the partner, and are dropped when there is none.
    if (note.at.file == own || note.at.file == SourceOrigin::File::kNone) {
      related.push_back(
          {{"location",
            {{"uri", document.uri()},
             {"range", range(note.at, 0, document.positions(), document.view().bytes)}}},
           {"message", note.message}});
    } else if (partner) {
      const TextPositions& positions =
          partner->open ? partner->open->positions() : *partner_positions;
      const std::string_view view =
          partner->open ? std::string_view(partner->open->view().bytes) : partner->disk_bytes;
      related.push_back(
          {{"location", {{"uri", partner->uri}, {"range", range(note.at, 0, positions, view)}}},
           {"message", note.message}});
    }
  }
  if (!related.empty()) {
    if (related_information_) {
      out["relatedInformation"] = std::move(related);
    } else {
      for (const json& r : related) {
        const json& start = r["location"]["range"]["start"];
        message += "\nnote: " + std::to_string(start["line"].get<int>() + 1) + ":" +
                   std::to_string(start["character"].get<int>() + 1) + ": " +
                   r["message"].get<std::string>();
      }
    }
  }
  out["message"] = std::move(message);
  return out;
}

const authoring::EditorText& Server::editor_text(const Document& document) {
  EditorEntry& entry = editor_texts_[document.uri()];
  // One cached EditorText per URI, rebuilt only when the document's generation moves on.
  if (!entry.text || entry.generation != document.generation()) {
    entry.text =
        std::make_unique<authoring::EditorText>(file_of(document.role()), document.view().bytes);
    entry.generation = document.generation();
  }
  return *entry.text;
}

const authoring::ScenarioFacts* Server::facts_for(const Document& document) {
  // The partner lookup runs on every call, so it may read the folder and files from disk each
  // time.
  const std::optional<Partner> partner = find_partner(document);
  const uint64_t partner_generation = partner && partner->open ? partner->open->generation() : 0;
  FactsEntry& entry = facts_[document.uri()];
  // Rebuilt when either generation changed. It is also rebuilt every time the partner comes from
  // disk or is missing, since no generation tracks the disk.
  if (!entry.facts || entry.generation != document.generation() ||
      entry.partner_generation != partner_generation || !partner || !partner->open) {
    const bool is_line = document.role() == TextRole::kLine;
    const std::string& own = document.view().bytes;
    const std::string partner_text = !partner        ? std::string()
                                     : partner->open ? partner->open->view().bytes
                                                     : partner->disk_bytes;
    entry.facts = std::make_unique<authoring::ScenarioFacts>(authoring::scenario_facts(
        is_line ? own : partner_text, is_line ? partner_text : own, workspace_.get()));
    entry.generation = document.generation();
    entry.partner_generation = partner_generation;
  }
  return entry.facts.get();
}

const Document* Server::feature_document(const json& params) {
  const Document* document = documents_.find(text_uri(params));
  // Unknown texts, kOther texts and texts too large to check get no features: callers answer null
  // or an empty array.
  if (document == nullptr || document->role() == TextRole::kOther || too_large(*document)) {
    return nullptr;
  }
  return document;
}

authoring::TextPlace Server::place_of(const Document& document, const json& position) const {
  // Converts the client's 0-based position to the 1-based view line and code point column the
  // authoring functions read.
  const ViewPlace p = document.positions().from_client(position_of(position), encoding_);
  return {p.line, p.column};
}

json Server::range_json(const Document& document, const authoring::TextRange& range) const {
  return {{"start", position_json(document.positions().to_client(
                        {range.start.line, range.start.column}, encoding_))},
          {"end", position_json(document.positions().to_client({range.end.line, range.end.column},
                                                               encoding_))}};
}

json Server::edit_json(const Document& document, const authoring::TextEdit& edit) const {
  return {{"range", range_json(document, edit.range)},
          {"newText", authoring::cp1252_to_utf8(edit.new_text)}};
}

json Server::hover(const json& params) {
  const Document* document = feature_document(params);
  if (document == nullptr) return nullptr;
  const authoring::EditorText& text = editor_text(*document);
  const authoring::TextPlace at =
      place_of(*document, required(params, "position", json::value_t::object));
  const std::optional<authoring::HoverText> told = authoring::hover(text, at, facts_for(*document));
  if (!told) return nullptr;
  // Markdown is sent only when the client listed it for hover; otherwise plain text.
  return {{"contents",
           {{"kind", markdown_hover_ ? "markdown" : "plaintext"},
            {"value", markdown_hover_ ? told->markdown : told->plain}}},
          {"range", range_json(*document, told->range)}};
}

json Server::inlay_hint(const json& params) {
  const Document* document = feature_document(params);
  if (document == nullptr) return json::array();
  const json& range = required(params, "range", json::value_t::object);
  const authoring::TextPlace first =
      place_of(*document, required(range, "start", json::value_t::object));
  const authoring::TextPlace last =
      place_of(*document, required(range, "end", json::value_t::object));
  json hints = json::array();
  // Only the lines of the requested range are passed on; its columns are not used.
  for (const authoring::InlayHint& h :
       authoring::inlay_hints(editor_text(*document), first.line, last.line)) {
    // In LSP, InlayHintKind 2 is Parameter.
    hints.push_back({{"position", position_json(document->positions().to_client(
                                      {h.place.line, h.place.column}, encoding_))},
                     {"label", h.label},
                     {"kind", 2},
                     {"paddingRight", true}});
  }
  return hints;
}

json Server::completion(const json& params) {
  const Document* document = feature_document(params);
  if (document == nullptr) return json::array();
  const authoring::Completions found = authoring::completions(
      editor_text(*document),
      place_of(*document, required(params, "position", json::value_t::object)),
      authoring::carried_section_kinds());
  json items = json::array();
  const json replace = range_json(*document, found.replace);
  int order = 0;
  for (const authoring::Completion& c : found.items) {
    char sort[16];
    // Zero-padded indexes ("0000", "0001", …) keep the client's sort in the order the tools gave.
    std::snprintf(sort, sizeof sort, "%04d", order++);
    // In LSP, CompletionItemKind 9 is Module (used for headers) and 14 is Keyword.
    json item = {{"label", c.label},
                 {"kind", c.header ? 9 : 14},
                 {"detail", c.detail},
                 {"sortText", sort},
                 {"filterText", c.label}};
    if (!c.documentation.empty()) {
      item["documentation"] = {{"kind", "markdown"}, {"value", "```\n" + c.documentation + "```"}};
    }
    // A snippet is sent only when the client supports snippets and the item has one; otherwise the
    // plain text. Every item replaces the same range.
    const bool snippet = snippets_ && !c.snippet.empty();
    item["insertTextFormat"] = snippet ? 2 : 1;
    item["textEdit"] = {{"range", replace}, {"newText", snippet ? c.snippet : c.plain}};
    items.push_back(std::move(item));
  }
  return items;
}

json Server::symbol_json(const Document& document, const authoring::OutlineSymbol& s,
                         const std::string& container, json& flat) const {
  // In LSP, SymbolKind 3 is Namespace, 24 is Event and 8 is Field.
  const int kind = s.kind == authoring::SymbolKind::kSection   ? 3
                   : s.kind == authoring::SymbolKind::kStation ? 24
                                                               : 8;
  // An empty name becomes "?".
  json symbol = {{"name", s.name.empty() ? std::string("?") : s.name},
                 {"kind", kind},
                 {"range", range_json(document, s.range)},
                 {"selectionRange", range_json(document, s.selection)}};
  if (!s.detail.empty()) symbol["detail"] = s.detail;
  // Builds both answer shapes in one walk: the nested symbol is returned, and its flat form is
  // appended to `flat` under the parent's name.
  json flat_symbol = {{"name", symbol["name"]},
                      {"kind", kind},
                      {"location", {{"uri", document.uri()}, {"range", symbol["range"]}}}};
  if (!container.empty()) flat_symbol["containerName"] = container;
  flat.push_back(std::move(flat_symbol));
  json children = json::array();
  for (const authoring::OutlineSymbol& child : s.children) {
    // Children get the raw name of their parent as their container; an empty one adds no
    // containerName.
    children.push_back(symbol_json(document, child, s.name, flat));
  }
  if (!children.empty()) symbol["children"] = std::move(children);
  return symbol;
}

json Server::document_symbol(const json& params) {
  const Document* document = feature_document(params);
  if (document == nullptr) return json::array();
  json tree = json::array();
  json flat = json::array();
  for (const authoring::OutlineSymbol& s : authoring::outline(editor_text(*document))) {
    tree.push_back(symbol_json(*document, s, "", flat));
  }
  // The nested tree goes only to clients that support it; others get the flat list.
  return hierarchical_symbols_ ? tree : flat;
}

json Server::definition(const json& params) {
  const Document* document = feature_document(params);
  if (document == nullptr) return json::array();
  const auto it = published_.find(document->uri());
  // Definitions come only from the diagnostics published for the current generation; after an
  // edit, until the next check, there are none.
  if (it == published_.end() || it->second.generation != document->generation()) {
    return json::array();
  }
  const authoring::TextPlace at =
      place_of(*document, required(params, "position", json::value_t::object));
  const SourceOrigin::File own = file_of(document->role());
  json locations = json::array();
  // other_places yields the places that the published diagnostics on this line refer to.
  for (const SourceOrigin& place : authoring::other_places(it->second.diagnostics, own, at.line)) {
    // At least one column wide, even for an empty item.
    const int end = place.column + std::max<int>(1, static_cast<int>(place.item.size()));
    if (place.file == own) {
      locations.push_back(
          {{"uri", document->uri()},
           {"range", range_json(*document, {{place.line, place.column}, {place.line, end}})}});
      continue;
    }
    // An open partner converts through its own positions. A partner read from disk has only its
    // URI, and an empty URI yields no location.
    const Document* partner = documents_.find(it->second.partner_uri);
    if (partner != nullptr) {
      locations.push_back(
          {{"uri", partner->uri()},
           {"range", range_json(*partner, {{place.line, place.column}, {place.line, end}})}});
    } else if (!it->second.partner_uri.empty()) {
      // Read from disk: its code page 1252 characters are each one unit.
      locations.push_back({{"uri", it->second.partner_uri},
                           {"range",
                            {{"start", position_json({place.line - 1, place.column - 1})},
                             {"end", position_json({place.line - 1, end - 1})}}}});
    }
  }
  return locations;
}

json Server::code_action(const json& params) {
  const Document* document = feature_document(params);
  if (document == nullptr) return json::array();
  const auto it = published_.find(document->uri());
  if (it == published_.end() || it->second.generation != document->generation()) {
    return json::array();
  }
  // The client names the diagnostics it wants actions for; anything but an array gives no actions.
  const json& wanted = member(member(params, "context"), "diagnostics");
  json actions = json::array();
  if (!wanted.is_array()) return actions;
  const authoring::EditorText& text = editor_text(*document);
  for (const json& asked : wanted) {
    const json& code = member(asked, "code");
    const json& start = member(member(asked, "range"), "start");
    // An entry without a string code or a range start is skipped.
    if (!code.is_string() || !start.is_object()) continue;
    const ClientPosition asked_at = position_of(start);
    for (const Diagnostic& d : it->second.diagnostics) {
      if (d.rule != code.get<std::string>()) continue;
      const ClientPosition d_at =
          d.at.line <= 0 ? ClientPosition{}
                         : document->positions().to_client({d.at.line, d.at.column}, encoding_);
      if (!(d_at == asked_at)) continue;
      for (const authoring::Fix& fix : authoring::fixes_for(d, text)) {
        json edits = json::array();
        for (const authoring::TextEdit& e : fix.edits) edits.push_back(edit_json(*document, e));
        json action = {{"title", fix.title}, {"kind", "quickfix"}, {"diagnostics", {asked}}};
        if (fix.preferred) action["isPreferred"] = true;
        // With documentChanges the edit names the document version it was made for; otherwise the
        // plain changes map is used.
        if (document_changes_) {
          action["edit"] = {
              {"documentChanges",
               {{{"textDocument", {{"uri", document->uri()}, {"version", document->version()}}},
                 {"edits", std::move(edits)}}}}};
        } else {
          action["edit"] = {{"changes", {{document->uri(), std::move(edits)}}}};
        }
        actions.push_back(std::move(action));
      }
      // Only the first matching diagnostic yields actions for each entry asked.
      break;
    }
  }
  return actions;
}

json Server::formatting(const json& params) {
  const Document* document = feature_document(params);
  if (document == nullptr) return json::array();
  json edits = json::array();
  // format_edits lays out the whole text; every edit is returned.
  for (const authoring::TextEdit& e :
       authoring::format_edits(file_of(document->role()), document->view().bytes)) {
    edits.push_back(edit_json(*document, e));
  }
  return edits;
}

json Server::range_formatting(const json& params) {
  const Document* document = feature_document(params);
  if (document == nullptr) return json::array();
  const json& range = required(params, "range", json::value_t::object);
  const authoring::TextPlace from =
      place_of(*document, required(range, "start", json::value_t::object));
  const authoring::TextPlace to =
      place_of(*document, required(range, "end", json::value_t::object));
  // Inclusive on both ends: an edit that starts at `from` or ends at `to` is kept.
  const auto before = [](authoring::TextPlace a, authoring::TextPlace b) {
    return a.line < b.line || (a.line == b.line && a.column <= b.column);
  };
  // The blocks are laid out from the whole text: a range cuts no column.
  json edits = json::array();
  for (const authoring::TextEdit& e :
       authoring::format_edits(file_of(document->role()), document->view().bytes)) {
    // Only edits lying wholly inside the range are returned: for a range from 2:1 to 4:1, an edit
    // from 3:5 to 3:9 is kept and one from 4:1 to 5:1 is not.
    if (before(from, e.range.start) && before(e.range.end, to)) {
      edits.push_back(edit_json(*document, e));
    }
  }
  return edits;
}

json Server::execute_command(const json& params) {
  const std::string command = required(params, "command", json::value_t::string).get<std::string>();
  if (command != kDiffAgainstHead) throw BadParams{"unknown command \"" + command + "\""};
  const json& arguments = required(params, "arguments", json::value_t::array);
  // The first argument must be the URI string of an open text; further arguments are ignored.
  if (arguments.empty() || !arguments[0].is_string()) {
    throw BadParams{"the argument is the URI of an open text"};
  }
  const Document* document = documents_.find(arguments[0].get<std::string>());
  if (document == nullptr) throw BadParams{"the text is not open"};
  return changes_since_commit(*document);
}

json Server::changes_since_commit(const Document& document) {
  if (document.role() == TextRole::kOther || !document.path()) {
    throw Failed{"only a line or train description saved in a folder has a committed version"};
  }
  if (const std::optional<std::string> size = too_large(document)) {
    throw Failed{file_name(*document.path()) + " holds " + *size};
  }
  std::string why;
  // On failure disk_.committed fills `why` with the reason shown to the user.
  std::optional<std::string> earlier = disk_.committed(*document.path(), &why);
  if (!earlier) throw Failed{file_name(*document.path()) + ": no committed version: " + why};
  const std::optional<Partner> partner = find_partner(document);
  std::optional<std::string> partner_now;
  std::optional<std::string> partner_earlier;
  if (partner) {
    partner_now = partner->open ? partner->open->view().bytes : partner->disk_bytes;
    // A partner added since the commit is a text added, not a failure.
    std::string ignored;
    // partner_earlier stays empty when the partner has no committed version; the reason is
    // discarded.
    if (partner->path) partner_earlier = disk_.committed(*partner->path, &ignored);
  }
  const bool is_line = document.role() == TextRole::kLine;
  const std::optional<std::string> own_now = document.view().bytes;
  // version_changes takes the line description before the train description in both pairs, so for
  // a train text the arguments swap.
  const std::vector<authoring::VersionChange> changes =
      is_line ? authoring::version_changes(earlier, partner_earlier, own_now, partner_now, "HEAD")
              : authoring::version_changes(partner_earlier, earlier, partner_now, own_now, "HEAD");
  const SourceOrigin::File own = file_of(document.role());
  json out = json::array();
  for (const authoring::VersionChange& c : changes) {
    const bool in_own = c.file == own;
    // Changes in the partner's file are dropped when there is no partner to name.
    if (!in_own && !partner) continue;
    // Whole lines: a line's start needs no conversion into the client's
    // encoding.
    const int line = std::max(c.line, 1) - 1;
    out.push_back(
        {{"uri", in_own ? document.uri() : partner->uri},
         {"range", {{"start", position_json({line, 0})}, {"end", position_json({line + 1, 0})}}},
         {"message", c.message}});
  }
  return out;
}

}  // namespace scenario::tools::lsp
