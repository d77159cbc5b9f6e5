#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/route/cell_values.h"
#include "authoring/text/line_diff.h"
#include "compiler/row_kinds.h"
#include "model/build_state.h"
#include "sources/scenario_validity.h"

namespace scenario::authoring {

// Two versions of a scenario compared object by object: what was added,
// removed, moved or changed, each with its place in both texts. Values are
// compared as the readers read them, so layout is no change; the profiles
// are compared as the stretches where the stored value differs.

/// One side: up to five texts in TextKind order (absent: nothing), their
/// paths as the user named them, and the names a builder carries.
struct ScenarioSide {
  std::array<std::optional<std::string>, kTextCount> texts;
  std::array<std::string, kTextCount> paths;
  /// Empty unless the side is a packed builder.
  std::string scenario_name;
  std::string train_code;
};

/// Widest `within_m`: the longest route there is.
inline constexpr int64_t kMaxWithinM = 1006900;

struct DiffOptions {
  /// Objects of a kind within this distance of their old place count as
  /// moved; farther ones as removed and added.
  int64_t within_m = 1000;
  /// Documents: keep the edits of their lines in Change::lines.
  bool document_lines = false;
};

/// Where a change is listed, in output order.
enum class Section : uint8_t {
  kTexts,  // a text present on one side only
  kStations,
  kSignals,
  kSpeedBoards,
  kTextBoards,
  kSlowDowns,
  kAbbattimento,
  kLineSpeed,
  kGradient,
  kAdhesion,
  kMontagna,
  kCurves,
  kGeneral,
  kUnread,
  kDocuments,
};
inline constexpr size_t kSectionCount = static_cast<size_t>(Section::kDocuments) + 1;

/// Which section lists a row kind's changes: one row per kind, so that a
/// kind added to the row table is listed somewhere.
struct KindSection {
  RowId kind;
  Section section;
};
std::span<const KindSection> kind_sections();
/// The section that lists a row kind's changes.
Section section_of(RowId kind);
/// "stations", "line speed", "rows no reader takes", ...
std::string_view section_title(Section section);

enum class ChangeKind : uint8_t {
  kAdded,
  kRemoved,
  kMoved,
  kRenamed,
  kRetimed,
  kChanged,
  kStretch,
  kTextAdded,
  kTextRemoved,
  kDocumentChanged,
};
inline constexpr size_t kChangeKindCount = static_cast<size_t>(ChangeKind::kDocumentChanged) + 1;

/// "added", "removed", "moved", "renamed", "retimed", "changed", "stretch",
/// "text added", "text removed", "changed" (a document): the JSON's names.
std::string_view change_kind_name(ChangeKind kind);

constexpr uint16_t change_bit(ChangeKind kind) {
  return static_cast<uint16_t>(1u << static_cast<unsigned>(kind));
}

/// One value that differs, under its name in the row table; none on one
/// side when the object was added or removed. Texts in code page 1252.
struct ValueChange {
  std::string_view name;
  std::string_view unit;
  std::optional<Value> old_value;
  std::optional<Value> new_value;
};

struct Change {
  Section section = Section::kGeneral;
  /// Bits change_bit(ChangeKind): a pair may be moved, renamed, retimed and
  /// changed at once.
  uint16_t kinds = 0;
  /// The text the change is in.
  TextKind text = TextKind::kLineDescription;
  /// The row's kind; none for documents, whole texts and rows no reader
  /// takes.
  std::optional<RowId> row_kind;
  /// The object's place on each side (file and line); none on the side it
  /// is missing from. A stretch: its first row in force on that side.
  std::optional<SourceOrigin> old_at;
  std::optional<SourceOrigin> new_at;
  /// A stretch: the last row in force over it on each side.
  int old_last_line = 0;
  int new_last_line = 0;
  /// Positions in metres; a stretch: from_m, and to_m its end (none: open,
  /// the text alone does not tell where the route ends).
  std::optional<int64_t> old_m;
  std::optional<int64_t> new_m;
  std::optional<int64_t> to_m;
  /// Stations (code page 1252).
  std::string old_name;
  std::string new_name;
  /// A retimed station, a changed clock: the time on each side in seconds
  /// of the day (none where its values do not read).
  std::optional<int64_t> old_time_s;
  std::optional<int64_t> new_time_s;
  /// Every value that differs, in row order (a station's name and time
  /// aside: renamed and retimed tell them). A stretch: one value, the one
  /// stored on each side.
  std::vector<ValueChange> values;
  /// Documents with DiffOptions::document_lines: every line of both, kept,
  /// removed and added (views into the sides' texts).
  std::vector<LineEdit> lines;
  /// Documents and whole texts: their line counts, and how many lines
  /// differ.
  int old_lines = 0;
  int new_lines = 0;
  int lines_changed = 0;

  bool has(ChangeKind kind) const { return (kinds & change_bit(kind)) != 0; }
};

/// A description whose lint found rows the readers cannot read as written:
/// they are compared as written.
struct SideNote {
  TextKind text = TextKind::kLineDescription;
  int rows = 0;
  int first_line = 0;
};

struct ScenarioDiff {
  /// By section, and inside a section in route order.
  std::vector<Change> changes;
  std::vector<SideNote> old_notes;
  std::vector<SideNote> new_notes;
};

/// Every change from `old_side` to `new_side`. Total: any texts compare,
/// and a text on one side only is one change. The result may point into
/// the sides' texts, which must outlive it.
ScenarioDiff compare_scenarios(const ScenarioSide& old_side, const ScenarioSide& new_side,
                               const DiffOptions& options);

}  // namespace scenario::authoring
