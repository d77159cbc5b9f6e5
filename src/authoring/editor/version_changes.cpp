/*
 * Compares an earlier and a current pair of line and train texts with compare_scenarios and turns
 * each change into an editor entry. Each entry gets the file it is in, a line in the current text
 * and a message in words. Removed items are placed at their earlier line, clamped into the current
 * text.
 */
#include "authoring/editor/version_changes.h"

#include <algorithm>

#include "authoring/diff/change_words.h"
#include "authoring/diff/scenario_diff.h"

namespace scenario::authoring {
namespace {

// An absent text counts as 1 line and an empty one as 0. Both "a\nb" and "a\nb\n" count 2, since a
// trailing newline opens no extra line.
int line_count(const std::optional<std::string>& text) {
  if (!text) return 1;
  const auto ends = std::count(text->begin(), text->end(), '\n');
  return static_cast<int>(ends) + (!text->empty() && text->back() != '\n' ? 1 : 0);
}

// Any kind other than the train description maps to the line description file.
SourceOrigin::File file_of(TextKind kind) {
  return kind == TextKind::kTrainDescription ? SourceOrigin::File::kTrainDescription
                                             : SourceOrigin::File::kLineDescription;
}

}  // namespace

std::vector<VersionChange> version_changes(const std::optional<std::string>& earlier_line,
                                           const std::optional<std::string>& earlier_train,
                                           const std::optional<std::string>& line,
                                           const std::optional<std::string>& train,
                                           std::string_view earlier) {
  ScenarioSide old_side, new_side;
  const auto line_kind = static_cast<size_t>(TextKind::kLineDescription);
  const auto train_kind = static_cast<size_t>(TextKind::kTrainDescription);
  old_side.texts[line_kind] = earlier_line;
  old_side.texts[train_kind] = earlier_train;
  new_side.texts[line_kind] = line;
  new_side.texts[train_kind] = train;
  const ScenarioDiff diff = compare_scenarios(old_side, new_side, DiffOptions{});

  std::vector<VersionChange> out;
  for (const Change& c : diff.changes) {
    VersionChange v;
    v.file = file_of(c.text);
    v.message = change_words(c);
    // The current text of the change's own description bounds where a removed item may be placed.
    const std::optional<std::string>& current =
        c.text == TextKind::kTrainDescription ? train : line;
    if (c.new_at && c.new_at->line > 0) {
      v.line = c.new_at->line;
    } else if (c.old_at && c.old_at->line > 0) {
      // Removed: where it stood, as near as the current text allows.
      v.line = std::clamp(c.old_at->line, 1, std::max(line_count(current), 1));
    }
    if (c.old_at && c.old_at->line > 0 && (!c.new_at || c.old_at->line != c.new_at->line)) {
      v.message += " (" + std::string(earlier) + ": line " + std::to_string(c.old_at->line) + ")";
    }
    out.push_back(std::move(v));
  }
  return out;
}

}  // namespace scenario::authoring
