/*
 * Keeps the texts the client has open, each under a key made from its normalized path, or from the
 * raw URI when that gives no path, so two spellings of one file find the same document. Every open
 * and every change takes the next number from one counter shared by all documents, which is how a
 * check can tell it read an older text. A Document holds its UTF-8 text, a position index rebuilt
 * after each edit, and a code page 1252 view built on demand and cleared by every edit. A change
 * or close for a URI that was never opened does nothing and returns false.
 */
#include "tools/lsp/documents.h"

#include <utility>

namespace scenario::tools::lsp {

TextRole role_of_language(std::string_view language_id) {
  if (language_id == "scenario-line") return TextRole::kLine;
  if (language_id == "scenario-train") return TextRole::kTrain;
  return TextRole::kOther;
}

Document::Document(std::string uri, std::optional<std::string> path, TextRole role, int version,
                   std::string text, uint64_t generation)
    : uri_(std::move(uri)),
      path_(std::move(path)),
      role_(role),
      version_(version),
      generation_(generation),
      text_(std::move(text)),
      positions_(std::make_unique<TextPositions>(text_)) {}

const authoring::Cp1252Text& Document::view() const {
  // Built lazily on the first call after open or after apply, which resets it.
  if (!view_) view_ = authoring::utf8_to_cp1252(text_);
  return *view_;
}

void Document::apply(const std::vector<TextChange>& changes, PositionEncoding encoding, int version,
                     uint64_t generation) {
  for (const TextChange& change : changes) {
    if (!change.range) {
      text_ = change.text;
    } else {
      size_t from = positions_->offset(change.range->start, encoding);
      size_t to = positions_->offset(change.range->end, encoding);
      // Client ranges may come in either order; swapping keeps the length below from wrapping
      // round.
      if (from > to) std::swap(from, to);
      // For example, offsets 4 to 7 replaced by "x" remove three characters and insert one,
      // shifting everything after by two.
      text_.replace(from, to - from, change.text);
    }
    // Rebuilt after each change: the next one is in the positions this one left.
    positions_ = std::make_unique<TextPositions>(text_);
  }
  version_ = version;
  generation_ = generation;
  view_.reset();
}

std::string Documents::key(std::string_view uri) const {
  const std::optional<std::string> path = uri_to_path(uri, style_);
  // The prefixes keep a URI that gives no path from ever matching a path key.
  return path ? "path:" + normalized_path(*path, style_) : "uri:" + std::string(uri);
}

Document& Documents::open(std::string_view uri, std::string_view language_id, int version,
                          std::string text) {
  std::optional<std::string> path = uri_to_path(uri, style_);
  // The file's name decides where it says something; the language id is
  // for a name of no layout (and an untitled buffer).
  TextRole role = TextRole::kOther;
  if (path) {
    // Walks back to just past the last separator; '/' counts under either path style, so only the
    // file name is passed on.
    size_t at = path->size();
    const char separator = style_ == PathStyle::kWindows ? '\\' : '/';
    while (at > 0 && (*path)[at - 1] != '/' && (*path)[at - 1] != separator) --at;
    role = authoring::text_role(std::string_view(*path).substr(at));
  }
  if (role == TextRole::kOther) role = role_of_language(language_id);
  // The document owns its text from here; the counter is shared with change(), so generations
  // never repeat across documents.
  auto document = std::make_unique<Document>(std::string(uri), std::move(path), role, version,
                                             std::move(text), ++generation_);
  // Taken before the move: the unique_ptr keeps the object's address, while assigning to an
  // existing key destroys the document opened before.
  Document& opened = *document;
  open_[key(uri)] = std::move(document);
  return opened;
}

bool Documents::change(std::string_view uri, int version, const std::vector<TextChange>& changes,
                       PositionEncoding encoding) {
  Document* document = find(uri);
  if (document == nullptr) return false;
  document->apply(changes, encoding, version, ++generation_);
  return true;
}

bool Documents::close(std::string_view uri) { return open_.erase(key(uri)) > 0; }

Document* Documents::find(std::string_view uri) {
  const auto at = open_.find(key(uri));
  return at == open_.end() ? nullptr : at->second.get();
}

}  // namespace scenario::tools::lsp
