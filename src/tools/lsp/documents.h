#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/scenario/pairing.h"
#include "authoring/text/text_encoding.h"
#include "tools/lsp/positions.h"
#include "tools/lsp/uri.h"

// The texts the client has open, as it has them. The client's buffer wins
// over the file on disk for as long as it is open.

namespace scenario::tools::lsp {

using authoring::TextRole;

/// The role the client's language id gives ("scenario-line",
/// "scenario-train"); kOther for any other.
TextRole role_of_language(std::string_view language_id);

/// One edit of a didChange: the whole text when `range` is absent, else the
/// text between `start` and `end` (client positions, any order).
struct TextChange {
  struct Range {
    ClientPosition start;
    ClientPosition end;
  };
  std::optional<Range> range;
  std::string text;
};

class Document {
 public:
  Document(std::string uri, std::optional<std::string> path, TextRole role, int version,
           std::string text, uint64_t generation);
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  const std::string& uri() const { return uri_; }
  /// The file's path; none for an untitled buffer or a URI of another host.
  const std::optional<std::string>& path() const { return path_; }
  TextRole role() const { return role_; }
  int version() const { return version_; }
  /// Changes with every edit, across all documents: a check that read an
  /// older generation is stale.
  uint64_t generation() const { return generation_; }
  /// UTF-8, as the client has it.
  const std::string& client_text() const { return text_; }
  const TextPositions& positions() const { return *positions_; }

  /// The code page 1252 view the tools read, with the characters it cannot
  /// hold; made at the first call after each edit.
  const authoring::Cp1252Text& view() const;

  /// Applies `changes` in order, each in the positions the one before left.
  void apply(const std::vector<TextChange>& changes, PositionEncoding encoding, int version,
             uint64_t generation);

 private:
  std::string uri_;
  std::optional<std::string> path_;
  TextRole role_;
  int version_;
  uint64_t generation_;
  std::string text_;
  std::unique_ptr<TextPositions> positions_;  // views text_
  mutable std::optional<authoring::Cp1252Text> view_;
};

/// The open documents, found by URI however the client spells the path.
class Documents {
 public:
  explicit Documents(PathStyle style) : style_(style) {}

  /// didOpen: a document opened again replaces the one it was, and a
  /// reference to that one is no longer valid.
  Document& open(std::string_view uri, std::string_view language_id, int version, std::string text);
  /// didChange: false when no such document is open (the change is dropped).
  bool change(std::string_view uri, int version, const std::vector<TextChange>& changes,
              PositionEncoding encoding);
  /// didClose: false when no such document is open.
  bool close(std::string_view uri);
  Document* find(std::string_view uri);
  size_t size() const { return open_.size(); }
  /// Every open document, by its normalized key.
  const std::map<std::string, std::unique_ptr<Document>>& all() const { return open_; }

 private:
  std::string key(std::string_view uri) const;

  PathStyle style_;
  uint64_t generation_ = 0;
  std::map<std::string, std::unique_ptr<Document>> open_;
};

}  // namespace scenario::tools::lsp
