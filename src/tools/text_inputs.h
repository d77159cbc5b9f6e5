#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "authoring/scenario/pairing.h"

namespace scenario::tools {

// The two description texts a command reads, given as a scenario folder in
// pack's layout or as two paths, and the names those paths imply.

/// `name` in the folder `dir`, joined as text: a std::filesystem::path made
/// from UTF-8 text on Windows would read it in the ANSI code page.
std::string joined(const std::string& dir, std::string_view name);

/// The path of the folder's text `k` (kPackTextNames order).
std::string text_path(const std::string& dir, std::size_t k);

/// "line.txt, train.txt, ...": every text a scenario folder holds.
std::string all_text_names();

/// The description texts a command reads: one folder in pack's layout, or
/// the two paths as given.
struct TextInputs {
  std::string line_text_path;
  std::string train_text_path;
  /// The folder as given (its trailing separators dropped); empty for two paths.
  std::string folder;
};

/// The positionals of a command that reads the two texts, as given: a
/// scenario folder alone, or the line and the train description.
struct TextArguments {
  std::string first;
  std::string second;
  /// True when the second was given (even empty).
  bool two = false;
};

/// One argument: a folder, read as its line.txt and train.txt, named as
/// pack names them so that every message reads as with the two paths; two:
/// the texts. Returns 0, or kExitUsage after a line on `err` when the one
/// argument is no folder.
int text_inputs(const TextArguments& args, TextInputs* in, std::ostream& err);

using authoring::ImpliedNames;
using authoring::kDefaultTrainCode;

/// authoring::implied_names with the host's separator.
std::optional<ImpliedNames> implied_names(const std::string& line_text_path,
                                          const std::string& train_text_path);

/// Fills an empty `scenario_name` or `train_code` from implied_names, the
/// options winning. True when both are then set and keep the builder's
/// rule; else false after a line on `err` that says which option to give.
/// `command` names the command in that line.
bool names_for(std::string_view command, const std::string& line_text_path,
               const std::string& train_text_path, std::string* scenario_name,
               std::string* train_code, std::ostream& err);

}  // namespace scenario::tools
