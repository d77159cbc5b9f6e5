#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/check/lint.h"
#include "authoring/text/text_edit.h"
#include "authoring/text/text_rows.h"
#include "compiler/diagnostic.h"
#include "compiler/row_kinds.h"

namespace scenario::authoring {

// One description text as an editor's features read it. Every place is a
// line and a column counted from 1 in bytes of the code page 1252 text;
// what is shown to the author is UTF-8. Turning either into an editor's
// own positions or encoding is the front end's business.

/// The text from a start or header row up to the next one.
struct TextSection {
  /// The line of the row that opens it.
  int line = 0;
  /// Its last line: the line before the next section's, or the text's last.
  int last_line = 0;
  /// The opening item as written ("[stazioni]", "[generale]").
  std::string_view header;
  /// The zone its rows are read in.
  Zone zone = Zone::kTrain;
};

class EditorText {
 public:
  /// `bytes` as the readers take them: code page 1252, any line ends.
  EditorText(SourceOrigin::File file, std::string bytes);
  // Rows and sections point into the text held here.
  EditorText(const EditorText&) = delete;
  EditorText& operator=(const EditorText&) = delete;

  SourceOrigin::File file() const { return file_; }
  const std::string& bytes() const { return bytes_; }
  /// The lines as `check` counts them (at LF; a CR before it is the line
  /// end's), line 1 first.
  int line_count() const { return static_cast<int>(lines_.size()); }
  /// Line `n` without its line end; empty outside the text.
  std::string_view line(int n) const;

  /// The zone a row on line `n` is read in before that row itself starts
  /// or changes one: nothing in the preamble.
  std::optional<Zone> zone_before(int n) const;
  /// Line `n` read as a row, or nothing when it holds no item.
  std::optional<TextRow> row(int n) const;
  /// The sections in line order; none before "[generale]".
  const std::vector<TextSection>& sections() const { return sections_; }
  /// The section line `n` lies in, or nullptr in the preamble.
  const TextSection* section_at(int n) const;

  /// The lint's reading of the whole text, made at the first call: what
  /// the rows above a row say about it. Not for use from two threads.
  const LintResult& lint() const;

 private:
  SourceOrigin::File file_;
  std::string bytes_;
  std::vector<std::string_view> lines_;
  /// (first line, zone from there on), in line order.
  std::vector<std::pair<int, std::optional<Zone>>> zones_;
  std::vector<TextSection> sections_;
  mutable std::unique_ptr<LintResult> lint_;
};

}  // namespace scenario::authoring
