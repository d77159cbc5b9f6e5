#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "authoring/check/lint.h"
#include "authoring/timetable/running_model.h"

// The player's two documents made from the train description: the
// timetable sheet (a row per station, a row where the speed limit changes,
// the times of the stops and of the stations passed) and the slow-down
// order form (a row per slow-down). What the train text does not hold (the
// train's number, category, blocked mass and speed class, the second speed
// column, the arrival at a stop, the abbreviations a player is used to)
// comes from the options, else from the documents already in the folder,
// else from a placeholder that a note names.
namespace scenario::authoring {

struct DocumentOptions {
  std::optional<std::string> train_number;
  std::optional<std::string> category;
  std::optional<std::string> blocked_mass;
  std::optional<std::string> speed_class;
  /// Minutes the sheet shows between arrival and departure at a stop; the
  /// sheet shows whole minutes, so the default is one.
  int64_t dwell_s = 60;
  /// The run that places the stations passed between two stops (its dwell
  /// is not used: `dwell_s` is).
  RunningRates rates;
};

struct DocumentSet {
  /// The documents' lines, without line ends; empty when refused.
  std::vector<std::string> timetable_sheet;
  std::vector<std::string> slowdown_order;
  /// Placeholders written, values cut to fit or rid of a bar, old values
  /// set aside: one sentence each, for the author.
  std::vector<std::string> notes;
  int stations = 0;
  int speed_changes = 0;
  int slowdowns = 0;
  /// Not empty: the train text cannot give the documents, and why;
  /// `refused_line` is the row (0: the text as a whole).
  std::string refused;
  int refused_line = 0;
};

/// Both documents from the train description's rows; `old_sheet` and
/// `old_order` are the documents already in the folder (their text, as
/// read), whose values stand where neither the train text nor an option
/// gives one. Refused while a station, speed or slow-down row does not read
/// as written, the stations are not in route order, or no station has a
/// position.
DocumentSet make_documents(const LintResult& train, const DocumentOptions& options,
                           const std::optional<std::string>& old_sheet,
                           const std::optional<std::string>& old_order);

/// A document's bytes: each line followed by CR LF.
std::string document_text(const std::vector<std::string>& lines);

}  // namespace scenario::authoring
