/*
 * Reads one side of a comparison into an authoring::ScenarioSide, whatever form it was given in.
 * read_side first resets the side and tells a folder from a file by asking the host. It then tells
 * a builder from a text by its first bytes: folders go through read_folder, builders through
 * read_builder, and a lone text keeps the role the caller or a file name gives. A role's slot in
 * the side's texts and paths arrays is its value less one. Every failure writes one line on err
 * naming the side's label and returns an exit status.
 */
#include "tools/scenario_sides.h"

#include <array>

#include "authoring/diff/scenario_diff.h"
#include "authoring/scenario/pairing.h"
#include "authoring/scenario/scenario_folder.h"
#include "platform/host_path.h"
#include "tools/exit_status.h"
#include "tools/text_inputs.h"
#include "tools/tool_files.h"

namespace scenario::tools {

namespace {

// "MZ" begins a Windows executable and 0x7F followed by "ELF" begins an ELF one. The literal is
// split so that the hex escape ends before 'E', which would otherwise be read as part of it.
bool looks_like_program(std::string_view bytes) {
  return bytes.starts_with("MZ") || bytes.starts_with(
                                        "\x7f"
                                        "ELF");
}

/// The name after the last separator: '/' everywhere, '\' too on Windows.
std::string_view file_name_of(std::string_view path) {
  // Where the host separator is '/', a backslash stays part of the name. Elsewhere either
  // character ends the folder part, so "a\b.txt" gives "b.txt".
  const std::size_t slash = path.find_last_of(host_path_separator() == '/' ? "/" : "/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Pairs pack's exact file name for a document with the ending the builder's name for it has, and
// the role that either of them gives.
struct DocumentName {
  std::string_view own;   // pack's name
  std::string_view tail;  // the builder's: <scenario>_<train><tail>
  SideRole role;
};

// The three documents' names; the two descriptions' are pairing's.
constexpr std::array<DocumentName, 3> kDocumentNames = {{
    {"notes.txt", "_note.txt", SideRole::kNotes},
    {"slowdown_order.txt", "_rallentamenti.txt", SideRole::kOrder},
    {"timetable_sheet.txt", "_scheda_treno.txt", SideRole::kSheet},
}};

// kUnknown is 0 and the five roles follow in the texts' order, so kLine is slot 0 and kSheet slot
// 4. Only a known role reaches this.
std::size_t text_index(SideRole role) { return static_cast<std::size_t>(role) - 1; }

/// "OLD line description": how read_input names a text of the side.
std::string what_of(std::string_view label, SideRole role) {
  // kUnknown reads "OLD side" rather than role_title's "text", since nothing about the file is
  // known yet.
  return std::string(label) + " " +
         std::string(role == SideRole::kUnknown ? "side" : role_title(role));
}

// Tries each of the kTextCount texts under pack's names in the folder; slot k is filled as role k
// + 1. An absent text is skipped, but one that is present and fails to read stops with its status.
// The folder is refused only when no text at all was found.
int read_folder(std::string_view label, const std::string& arg, authoring::ScenarioSide* side,
                std::ostream& err) {
  const std::string dir = without_trailing_separators(arg);
  bool any = false;
  for (std::size_t k = 0; k < kTextCount; ++k) {
    const std::string path = text_path(dir, k);
    std::optional<std::string> text;
    if (const int status =
            read_if_present(what_of(label, static_cast<SideRole>(k + 1)), path, &text, err)) {
      return status;
    }
    if (!text) continue;
    side->texts[k] = std::move(text);
    side->paths[k] = path;
    any = true;
  }
  if (!any) {
    err << "scenario_tool: " << label << ": the folder '" << arg << "' holds none of "
        << all_text_names() << "\n";
    return kExitNoInput;
  }
  return 0;
}

// A builder without a payload is refused either way, but the message tells a bare builder of this
// release from any other program. A payload whose status is not kValid is refused with its reason.
// On success, all five slots and both names come from the payload.
int read_builder(std::string_view label, const std::string& arg, const std::string& bytes,
                 authoring::ScenarioSide* side, std::ostream& err) {
  BuilderFile file = read_builder_file(bytes);
  PayloadRead& read = file.payload;
  if (read.status == PayloadStatus::kNone) {
    if (is_builder(bytes, file)) {
      // The scenario compiled into it is the tool's carried one only when
      // both come from one release: comparing against it would guess.
      err << "scenario_tool: " << label << ": '" << arg
          << "' carries no packed scenario: it builds the scenario compiled into it\n";
    } else {
      err << "scenario_tool: " << label << ": '" << arg
          << "' is a program, not a scenario builder\n";
    }
    return kExitBadData;
  }
  if (read.status != PayloadStatus::kValid) {
    err << "scenario_tool: " << label << ": '" << arg << "': Scenario data damaged: " << read.reason
        << "\n";
    return kExitBadData;
  }
  for (std::size_t k = 0; k < kTextCount; ++k) {
    // git's way of naming a file inside something that is no folder.
    side->paths[k] = arg + ":" + std::string(authoring::kPackTextNames[k]);
    side->texts[k] = std::move(read.texts.texts[k]);
  }
  side->scenario_name = std::move(read.texts.scenario_name);
  side->train_code = std::move(read.texts.train_code);
  return 0;
}

}  // namespace

// Carrying a payload is not enough, since the payload is the author's text: the builder's record
// must also have been found in the program part, which record_at != npos tells.
bool is_builder(std::string_view bytes, const BuilderFile& file) {
  return looks_like_program(bytes) && file.record_at != std::string_view::npos;
}

// Description names are tried first through authoring::text_role. Only a name that gets no role
// there is matched against the three documents, by pack's exact name or by the builder's tail with
// at least one character before it. For example, "x_note.txt" gives kNotes but "_note.txt" gives
// kUnknown.
SideRole role_from_name(std::string_view path) {
  const std::string_view name = file_name_of(path);
  switch (authoring::text_role(name)) {
    case authoring::TextRole::kLine:
      return SideRole::kLine;
    case authoring::TextRole::kTrain:
      return SideRole::kTrain;
    case authoring::TextRole::kOther:
      break;
  }
  for (const DocumentName& d : kDocumentNames) {
    // The tail alone ("_note.txt") names no scenario.
    if (name == d.own || (name.size() > d.tail.size() && name.ends_with(d.tail))) return d.role;
  }
  return SideRole::kUnknown;
}

std::optional<SideRole> role_from_word(std::string_view word) {
  if (word == "line") return SideRole::kLine;
  if (word == "train") return SideRole::kTrain;
  if (word == "notes") return SideRole::kNotes;
  if (word == "order") return SideRole::kOrder;
  if (word == "sheet") return SideRole::kSheet;
  return std::nullopt;
}

std::string_view role_title(SideRole role) {
  switch (role) {
    case SideRole::kLine:
      return "line description";
    case SideRole::kTrain:
      return "train description";
    case SideRole::kNotes:
      return "notes";
    case SideRole::kOrder:
      return "slow-down order";
    case SideRole::kSheet:
      return "timetable sheet";
    case SideRole::kUnknown:
      break;
  }
  return "text";
}

std::string_view form_name(SideForm form) {
  switch (form) {
    case SideForm::kFolder:
      return "folder";
    case SideForm::kPair:
      return "pair";
    case SideForm::kText:
      return "text";
    case SideForm::kBuilder:
      return "builder";
  }
  return "text";
}

// The order matters: a directory is taken before any role is worked out, and the role is settled
// before the read so that the read's messages can name it. A text whose role is unknown is still
// read and checked, so a missing or oversized file is reported before its role is asked for.
int read_side(std::string_view label, const std::string& arg, SideRole role,
              const std::string& name_from, authoring::ScenarioSide* side, std::ostream& err,
              SideForm* form) {
  *side = authoring::ScenarioSide{};
  if (host_entry(arg) == HostEntry::kDirectory) {
    if (form) *form = SideForm::kFolder;
    return read_folder(label, arg, side, err);
  }
  // A role given by the caller wins. name_from is consulted next, and the argument's own name only
  // when that still leaves kUnknown; a temporary file given --name-from x_note.txt becomes notes.
  if (role == SideRole::kUnknown && !name_from.empty()) role = role_from_name(name_from);
  if (role == SideRole::kUnknown) role = role_from_name(arg);
  // A builder and a text share one bound, so one read tells either.
  static_assert(kMaxBuilderBytes >= kMaxDescriptionBytes);
  std::string bytes;
  // Reading up to the builder's larger bound lets one read serve both forms. A text's own smaller
  // limit is applied only after the program check.
  if (const int status = read_input(what_of(label, role), arg, kMaxBuilderBytes, &bytes, err)) {
    return status;
  }
  if (looks_like_program(bytes)) {
    if (form) *form = SideForm::kBuilder;
    return read_builder(label, arg, bytes, side, err);
  }
  if (form) *form = SideForm::kText;
  // The message states the limit in whole MiB by shifting the byte count right by 20 bits.
  if (bytes.size() > kMaxDescriptionBytes) {
    err << "scenario_tool: the " << what_of(label, role) << " '" << arg << "' holds "
        << bytes.size() << " bytes, more than the " << (kMaxDescriptionBytes >> 20)
        << " MiB scenario_tool reads\n";
    return kExitBadData;
  }
  if (const int status = description_lines_within(what_of(label, role), arg, &bytes, err)) {
    return status;
  }
  if (role == SideRole::kUnknown) {
    err << "scenario_tool: " << label << ": cannot tell what '" << arg
        << "' is from its name; give --as line, train, notes, order or sheet, or --name-from "
           "with the name it stands for\n";
    return kExitUsage;
  }
  side->texts[text_index(role)] = std::move(bytes);
  side->paths[text_index(role)] = arg;
  return 0;
}

// Reads the line description and then the train description, stopping at the first failure. The
// line text may already be stored in the side when that happens.
int read_pair_side(std::string_view label, const std::string& line, const std::string& train,
                   authoring::ScenarioSide* side, std::ostream& err) {
  *side = authoring::ScenarioSide{};
  const std::array<std::pair<SideRole, const std::string*>, 2> texts = {{
      {SideRole::kLine, &line},
      {SideRole::kTrain, &train},
  }};
  for (const auto& [role, path] : texts) {
    std::string text;
    if (const int status = read_description(what_of(label, role), *path, &text, err)) {
      return status;
    }
    side->texts[text_index(role)] = std::move(text);
    side->paths[text_index(role)] = *path;
  }
  return 0;
}

// Scans the slots in role order and gives up as soon as a second text appears. Only the notes slot
// (k = 2) set gives kNotes; notes and sheet both set give kUnknown.
SideRole single_role(const authoring::ScenarioSide& side) {
  SideRole role = SideRole::kUnknown;
  for (std::size_t k = 0; k < kTextCount; ++k) {
    if (!side.texts[k]) continue;
    if (role != SideRole::kUnknown) return SideRole::kUnknown;
    role = static_cast<SideRole>(k + 1);
  }
  return role;
}

}  // namespace scenario::tools
