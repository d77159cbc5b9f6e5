#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "authoring/check/lint.h"
#include "authoring/route/cell_values.h"

namespace scenario::authoring {

// A profile as the builder stores it, worked out from the rows of a text
// (so that a single text, as git hands one over, still compares) or from a
// compile's cells; and the stretches where two of them store other values.
// A text's rows go through the readers' own fill and the writers' own
// arithmetic, so a value that is written differently but stored alike
// (a speed of 91 and one of 92 both store 90) is no difference.

/// What a profile stores from cell `first_cell` on, up to the next step,
/// and which row wrote it (line 0: none, the running value before any row).
/// Curves count in metres rather than cells.
struct Step {
  int64_t first_cell = 0;
  int32_t value = 0;
  int line = 0;
};

/// Steps in increasing `first_cell`, the first at 0; `end_cell` is past the
/// last cell the profile covers (kOpenEnd: the route's end is not known).
struct Profile {
  std::vector<Step> steps;
  int64_t end_cell = 0;
};
inline constexpr int64_t kOpenEnd = std::numeric_limits<int64_t>::max();

/// The route length a line text gives, as the grid is sized from it; the
/// longest route's when it gives none that reads or it is out of range.
int32_t profile_route_m(const std::vector<LintedRow>& line);

/// Where the profiles of a line text end: past the last cell the readers
/// fill with the last value (the grid's last index less 2), for the route
/// length the text gives; the longest route's when it gives none that reads.
int64_t profile_end_cell(const std::vector<LintedRow>& line);

// Each *_profile walks the rows of its kind in text order as the reader
// does. A row whose value does not read, or that the builder refuses, ends
// the profile where that row stands: the builder writes nothing from there
// on. Rows the readers take other values from (short, without commas) or
// without room on the grid are passed over; the lint reports them.

/// Line speed in km/h as stored: 5 * round(v / 5).
Profile speed_profile(const std::vector<LintedRow>& train, int64_t end_cell);
/// Gradient in per mille as stored: one byte of g + 100, less 100.
Profile gradient_profile(const std::vector<LintedRow>& line, int64_t end_cell);
/// Adhesion as stored: one byte.
Profile adhesion_profile(const std::vector<LintedRow>& train, int64_t end_cell);
/// Montagna type as stored, with kMontagnaMarkers added where the range
/// also places markers; 0 outside every range.
Profile montagna_profile(const std::vector<LintedRow>& line, int64_t end_cell);
/// Per metre: the curve class signed by its side (left -, right +; 0
/// straight), as the line plan turns. `route_m` sizes the plan as the
/// builder sizes it.
Profile curve_profile(const std::vector<LintedRow>& line, int32_t route_m);
/// A compile's runs (route_model's profiles) as a profile; no lines.
Profile cell_profile(const std::vector<Run>& runs);

/// A montagna step's value: the stored type and whether markers are placed.
/// 11 and 1 both store type 1, but only 11 places markers.
inline constexpr int32_t kMontagnaMarkers = 256;
struct MontagnaValue {
  int type = 0;
  bool markers = false;
};
constexpr MontagnaValue montagna_value(int32_t value) {
  return {value % kMontagnaMarkers, value >= kMontagnaMarkers};
}

/// A curve step's value.
struct CurveValue {
  int curve_class = 0;  // 0: straight
  bool left_hand = false;
};
constexpr CurveValue curve_value(int32_t value) { return {value < 0 ? -value : value, value < 0}; }

/// A stretch [from_m, to_m) where old and new store other values, with the
/// first and last line of the rows in force over it on each side (0: no row
/// but the running value before any). `to_m` is kOpenEnd when the stretch
/// runs to the end of two open profiles.
struct Stretch {
  int64_t from_m = 0;
  int64_t to_m = 0;
  int32_t old_value = 0;
  int32_t new_value = 0;
  int old_line_first = 0;
  int old_line_last = 0;
  int new_line_first = 0;
  int new_line_last = 0;
};

/// The stretches where `old` and `now` differ, over the part both cover, in
/// route order; neighbouring pieces with the same pair of values are one
/// stretch. `cell_m` turns cells into metres (50 for cells, 1 for curves).
std::vector<Stretch> compare_profiles(const Profile& old, const Profile& now, int64_t cell_m);

}  // namespace scenario::authoring
