#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Which text a file is and which file describes the rest of its scenario,
// from the names alone. Two layouts hold a scenario: pack's folder
// (line.txt beside train.txt, the folder naming the scenario) and the
// builder's own names (X_linea.txt beside X_T-.txt for scenario X, train T).
// Pure text work: paths are split at '/' and at `separator`.

namespace scenario::authoring {

enum class TextRole { kLine, kTrain, kOther };

/// The role a file name (no folder) gives: line.txt and X_linea.txt a line
/// text, train.txt and X_T-.txt a train text, any other name none.
TextRole text_role(std::string_view file_name);

/// The names of the files that may describe the rest of the scenario of
/// `file_name`, best first. A line text's partners are looked for among
/// `folder_names` (the names in its folder): train.txt beside line.txt, every
/// X_T-.txt beside X_linea.txt, in the order given. A train text's are
/// made from its own name: line.txt beside train.txt; for A_B_C-.txt,
/// A_B_linea.txt then A_linea.txt, as a scenario name may hold '_'.
std::vector<std::string> partner_names(std::string_view file_name,
                                       const std::vector<std::string>& folder_names);

/// A scenario name and a train code, as the texts' file names imply them.
struct ImpliedNames {
  std::string scenario_name;
  std::string train_code;
  /// True for pack's layout, where the scenario is the folder's name:
  /// the folder, not the name, is then what an author would rename.
  bool from_folder = false;
};

/// The train code a scenario folder implies: pack's layout names no train.
inline constexpr std::string_view kDefaultTrainCode = "T1";

/// The names the texts' paths imply: pack's names (DIR/line.txt and
/// DIR/train.txt) give DIR's own name and kDefaultTrainCode; the builder's
/// (X_linea.txt and X_T-.txt) give X and T. Nothing for any other names,
/// and for pack's names in the working folder, "." or "..", which name no
/// folder. The names are not checked against the builder's rule.
std::optional<ImpliedNames> implied_names(std::string_view line_text_path,
                                          std::string_view train_text_path, char separator);

}  // namespace scenario::authoring
