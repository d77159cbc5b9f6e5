#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "sources/scenario_payload.h"

namespace scenario::authoring {
struct ScenarioSide;
}

namespace scenario::tools {

// One side of a comparison, read from disk: a scenario folder in pack's
// layout, the two descriptions given as paths, one text alone, or a packed
// builder. Every message names the side by its label ("OLD", "NEW"), since
// both sides often hold files of the same names.

/// What a text is, as a file name, `--as` or the folder's layout tells it.
/// The order of the five after kUnknown is TextKind's.
enum class SideRole { kUnknown, kLine, kTrain, kNotes, kOrder, kSheet };

/// How a side was given: what a JSON reader needs to read its paths.
enum class SideForm { kFolder, kPair, kText, kBuilder };

/// The role a file's name gives (its folder is ignored): line.txt, *_linea.txt;
/// train.txt, *-.txt; notes.txt, *_note.txt; slowdown_order.txt,
/// *_rallentamenti.txt; timetable_sheet.txt, *_scheda_treno.txt. kUnknown
/// for any other name.
SideRole role_from_name(std::string_view path);

/// The role `--as` names: "line", "train", "notes", "order", "sheet";
/// nothing for any other word.
std::optional<SideRole> role_from_word(std::string_view word);

/// "line description", "train description", "notes", ...: how messages name
/// a role; "text" for kUnknown.
std::string_view role_title(SideRole role);

/// "folder", "pair", "text", "builder".
std::string_view form_name(SideForm form);

/// Largest builder file read as a side: a packed builder is the program and
/// five texts of at most 1000 lines each, a few MB.
inline constexpr uint64_t kMaxBuilderBytes = uint64_t{64} << 20;

/// True when `bytes` are a builder of this release: a program that carries
/// the builder's mark in its program part (a payload is the author's text
/// and proves nothing).
bool is_builder(std::string_view bytes, const BuilderFile& file);

/// Reads `arg` as one side into `side`:
/// - a folder: whichever of pack's five texts are in it, at least one;
/// - a packed builder (told by its first bytes, a program's): the five texts
///   it carries and its two names; a damaged or bare builder is refused;
/// - any other file: one text, whose role is `role` when given, else the
///   one `name_from`'s file name gives (a temporary file git made keeps no
///   name an author chose), else its own name's.
/// Texts are read with the tools' limits. `form`, when given, tells which of
/// the three `arg` was. Returns 0, or the exit status after one line on
/// `err` that names `label`: kExitUsage for a text whose role nothing tells,
/// kExitBadData for a text above the limits or a builder that carries no
/// sound scenario, kExitNoInput for what cannot be read or a folder with
/// none of the five texts.
int read_side(std::string_view label, const std::string& arg, SideRole role,
              const std::string& name_from, authoring::ScenarioSide* side, std::ostream& err,
              SideForm* form = nullptr);

/// Reads the two descriptions given as paths into `side`. Returns 0 or the
/// exit status after a line on `err` that names `label`, as read_side.
int read_pair_side(std::string_view label, const std::string& line, const std::string& train,
                   authoring::ScenarioSide* side, std::ostream& err);

/// The one role of a side holding a single text, kUnknown for a side with
/// none or several: what tells two single texts apart when they differ.
SideRole single_role(const authoring::ScenarioSide& side);

}  // namespace scenario::tools
