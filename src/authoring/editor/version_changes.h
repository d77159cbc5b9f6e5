#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/diagnostic.h"

namespace scenario::authoring {

/// One change from an earlier version of a scenario's descriptions to the
/// current ones, placed where an editor lists it.
struct VersionChange {
  /// The description it is in.
  SourceOrigin::File file = SourceOrigin::File::kLineDescription;
  /// Its line in the current text (1-based). A removed object stands at its
  /// earlier line, within the current text's lines.
  int line = 1;
  /// The change in words (UTF-8), its earlier place added where it had one
  /// and it differs: "km 30.300 → 30.500 moved +200 m (HEAD: line 68)".
  std::string message;
};

/// The changes from the earlier line and train texts to the current ones
/// (none: that text is not there), in the comparison's order. `earlier`
/// names the earlier version in the messages ("HEAD").
std::vector<VersionChange> version_changes(const std::optional<std::string>& earlier_line,
                                           const std::optional<std::string>& earlier_train,
                                           const std::optional<std::string>& line,
                                           const std::optional<std::string>& train,
                                           std::string_view earlier);

}  // namespace scenario::authoring
