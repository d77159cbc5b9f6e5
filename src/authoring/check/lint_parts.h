#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "authoring/check/lint.h"
#include "compiler/diagnostic.h"
#include "compiler/item_scan.h"
#include "compiler/row_kinds.h"

// What the lint's row checks (lint.cpp), its passes over the rows of both
// texts (lint_semantics.cpp) and the walk through the timetable's stations
// (timetable/schedule.cpp) share; no other file includes it.
namespace scenario::authoring::lint_parts {

/// clock_seconds' step for a time that is only compared and shown.
constexpr int64_t unchanged(int64_t v) { return v; }

inline Diagnostic make(Severity severity, std::string rule, SourceOrigin::File file, int line,
                       int column, int end_column, std::string message) {
  Diagnostic d;
  d.severity = severity;
  d.rule = std::move(rule);
  d.at = {file, line, column, {}};
  d.end_column = end_column;
  d.message = std::move(message);
  return d;
}

/// A number item as the builder reads it (an empty item is 0), or nothing
/// when it is no whole number.
inline std::optional<int64_t> item_value(std::string_view t) {
  const WholeNumber n = whole_number(t);
  if (n.form != NumberForm::kWhole) return std::nullopt;
  return n.value;
}

/// Index of the value named `name` in the row's kind, or -1.
inline int value_index(RowId kind, std::string_view name) {
  const RowKind& k = row_kind(kind);
  for (size_t i = 0; i < k.values.size(); ++i) {
    if (k.values[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

/// The columns a station row's time takes, from its hours to the end of
/// its seconds; nothing when the row stops short of its seconds.
inline std::optional<std::pair<int, int>> time_span(const LintedRow& r) {
  const int hours = value_index(RowId::kStation, "hours");
  const int seconds = value_index(RowId::kStation, "seconds");
  if (hours < 0 || seconds < 0 || static_cast<size_t>(seconds) >= r.values.size()) {
    return std::nullopt;
  }
  return std::pair{r.values[hours].column, r.values[seconds].end_column};
}

}  // namespace scenario::authoring::lint_parts
