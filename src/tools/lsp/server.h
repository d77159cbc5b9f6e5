#pragma once

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/diagnostic.h"
#include "sources/scenario_data.h"
#include "tools/lsp/disk.h"
#include "tools/lsp/documents.h"
#include "tools/lsp/json_rpc.h"
#include "tools/lsp/scheduler.h"
#include "tools/lsp/transport.h"

namespace scenario {
struct CompileWorkspace;
}
namespace scenario::authoring {
class EditorText;
struct OutlineSymbol;
struct ScenarioFacts;
struct TextEdit;
struct TextPlace;
struct TextRange;
}  // namespace scenario::authoring

// The language server: one handler per method, chosen from one table that
// alone decides what the protocol's state allows, so that no handler checks
// it again. What a text means comes from the service layer (check_texts and
// the editor features); this class only maps documents, positions and JSON
// onto it. Single-threaded: checks run between messages, when due.

namespace scenario::tools::lsp {

/// Where the server's messages go, each a JSON body without its framing.
class Outbox {
 public:
  virtual ~Outbox() = default;
  virtual void send(const std::string& json) = 0;
};

class Server {
 public:
  Server(Outbox& out, Disk& disk, const Clock& clock, const ScenarioData& carried,
         PathStyle style = host_path_style());
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  /// One frame of the input: a message, or the reply a broken frame gets.
  void handle(const Frame& frame);
  void handle(const Incoming& message);

  /// Runs the checks due by `now` and publishes their diagnostics.
  void run_due(Time now);
  /// When a check falls due next; none when none is pending.
  std::optional<Time> next_due() const { return scheduler_.next_due(); }

  /// The input ended; `inside_frame` when it stopped inside a frame.
  void end_of_input(bool inside_frame);
  /// The process's exit status once `exit` came or the input ended: 0 after
  /// `shutdown`, else 1.
  std::optional<int> exit_status() const { return exit_status_; }

  /// The open text `uri` names, and the position encoding agreed on: what a
  /// test needs to judge the ranges the server sent.
  const Document* open_document(std::string_view uri) { return documents_.find(uri); }
  PositionEncoding position_encoding() const { return encoding_; }

  /// The method names the server answers or takes, in its table's order.
  static std::vector<std::string_view> method_names();

  /// The command that lists what changed since the last commit; its one
  /// argument is the open text's URI.
  static constexpr std::string_view kDiffAgainstHead = "scenario.diffAgainstHead";

 private:
  enum class State { kStarting, kRunning, kShutDown };
  struct Method;
  static const Method kMethods[];

  /// The other text of a document's scenario: open, read from disk, or none.
  struct Partner {
    std::string uri;
    std::optional<std::string> path;
    const Document* open = nullptr;
    std::string disk_bytes;  // code page 1252, when not open
  };

  nlohmann::json initialize(const nlohmann::json& params);
  nlohmann::json initialized(const nlohmann::json& params);
  nlohmann::json shutdown(const nlohmann::json& params);
  nlohmann::json exit(const nlohmann::json& params);
  nlohmann::json did_open(const nlohmann::json& params);
  nlohmann::json did_change(const nlohmann::json& params);
  nlohmann::json did_close(const nlohmann::json& params);
  nlohmann::json did_save(const nlohmann::json& params);
  nlohmann::json did_change_watched_files(const nlohmann::json& params);
  nlohmann::json cancel_request(const nlohmann::json& params);
  nlohmann::json hover(const nlohmann::json& params);
  nlohmann::json inlay_hint(const nlohmann::json& params);
  nlohmann::json completion(const nlohmann::json& params);
  nlohmann::json document_symbol(const nlohmann::json& params);
  nlohmann::json definition(const nlohmann::json& params);
  nlohmann::json code_action(const nlohmann::json& params);
  nlohmann::json formatting(const nlohmann::json& params);
  nlohmann::json range_formatting(const nlohmann::json& params);
  nlohmann::json execute_command(const nlohmann::json& params);
  /// The changes of an open description and its partner since their last
  /// commit, as {uri, range, message} items.
  nlohmann::json changes_since_commit(const Document& document);

  /// The open text a feature request names, when it is a description text.
  const Document* feature_document(const nlohmann::json& params);
  const authoring::EditorText& editor_text(const Document& document);
  /// Where the rows of the document's scenario land, compiled again only
  /// when a text changed.
  const authoring::ScenarioFacts* facts_for(const Document& document);
  authoring::TextPlace place_of(const Document& document, const nlohmann::json& position) const;
  nlohmann::json range_json(const Document& document, const authoring::TextRange& range) const;
  nlohmann::json edit_json(const Document& document, const authoring::TextEdit& edit) const;
  nlohmann::json symbol_json(const Document& document, const authoring::OutlineSymbol& s,
                             const std::string& container, nlohmann::json& flat) const;

  void reply(const nlohmann::json& id, nlohmann::json result);
  void reply_error(const nlohmann::json& id, int code, std::string_view message);
  void notify(std::string_view method, nlohmann::json params);

  /// `changed` and every open text that pairs with it are to be checked.
  void schedule_with_dependents(const Document& changed, bool immediate);
  std::optional<Partner> find_partner(const Document& document);
  void check(const Document& document);
  void read_disk_verdict(const Document& document);
  nlohmann::json diagnostic_json(const Diagnostic& d, const Document& document,
                                 const std::optional<Partner>& partner) const;

  Outbox& out_;
  Disk& disk_;
  const Clock& clock_;
  const ScenarioData& carried_;
  PathStyle style_;
  State state_ = State::kStarting;
  std::optional<int> exit_status_;
  PositionEncoding encoding_ = PositionEncoding::kUtf16;
  bool related_information_ = false;
  std::string scenario_name_;
  std::string train_code_;
  Documents documents_;
  Scheduler scheduler_;
  std::unique_ptr<CompileWorkspace> workspace_;
  /// Per open text (by URI as opened): the encoding verdict of its bytes on
  /// disk, kept from open or save to the next.
  std::map<std::string, std::vector<Diagnostic>> disk_verdicts_;
  std::set<std::string> told_alone_;
  /// Open texts past the tools' limits that were told so; an edit that
  /// brings one under them takes it out.
  std::set<std::string> told_too_large_;
  bool markdown_hover_ = false;
  bool snippets_ = false;
  bool hierarchical_symbols_ = false;
  bool document_changes_ = false;

  /// What was last published per URI, in the text's own places, for the
  /// features that answer from it (definition, code actions) while the
  /// text is unchanged.
  struct Published {
    uint64_t generation = 0;
    std::string partner_uri;
    std::vector<Diagnostic> diagnostics;
  };
  std::map<std::string, Published> published_;
  struct EditorEntry {
    uint64_t generation = 0;
    std::unique_ptr<authoring::EditorText> text;
  };
  std::map<std::string, EditorEntry> editor_texts_;
  struct FactsEntry {
    uint64_t generation = 0;
    uint64_t partner_generation = 0;
    std::unique_ptr<authoring::ScenarioFacts> facts;
  };
  std::map<std::string, FactsEntry> facts_;
};

}  // namespace scenario::tools::lsp
