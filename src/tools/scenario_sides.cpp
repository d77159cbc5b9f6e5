#include "tools/scenario_sides.h"

#include <array>

#include "authoring/scenario/pairing.h"
#include "platform/host_path.h"

namespace scenario::tools {

namespace {

bool looks_like_program(std::string_view bytes) {
  return bytes.starts_with("MZ") || bytes.starts_with(
                                        "\x7f"
                                        "ELF");
}

/// The name after the last separator: '/' everywhere, '\' too on Windows.
std::string_view file_name_of(std::string_view path) {
  const std::size_t slash = path.find_last_of(host_path_separator() == '/' ? "/" : "/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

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

}  // namespace

bool is_builder(std::string_view bytes, const BuilderFile& file) {
  return looks_like_program(bytes) && file.record_at != std::string_view::npos;
}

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

}  // namespace scenario::tools
