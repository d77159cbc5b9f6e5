#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "model/build_state.h"

namespace scenario {

// The four operations that place one source line's object into the cell
// grid. Each returns 0 when the object was placed, or the code that refused
// it; the caller records the code. Parameters passed by reference are the
// caller's variables: `tipo` and `tempo` may be changed here.
//
// None of them ever touches a cell outside the grid. The tests each writer
// makes before its first write (the occupancy tests, in their order) come
// first and keep their codes; only an object that passes them and would then
// write outside 0 .. grid_last_index (approach cells, range ends, the cells
// of a slow-down) is refused, whole, with code 15 and nothing written. A
// cell outside the grid cannot be tested for occupancy: reaching such a test
// is that refusal.

// The values the writers store otherwise than the texts write them, for
// the author tools to tell in advance.

/// A speed board's value for one pair of speeds: round(left * 20 +
/// right / 5), so the right-hand speed goes in steps of 5 km/h. Throws
/// RunFailure when it does not fit 16 bits.
int16_t board_value(int32_t left_kmh, int32_t right_kmh);

/// A signal's time as the writer keeps it: 1 to 100 are no valid times and
/// become 101.
constexpr int32_t raised_signal_time(int32_t tempo) {
  return tempo >= 1 && tempo <= 100 ? 101 : tempo;
}

/// Ranges that start this close after the previous range's end (metres, or
/// before it) are joined to it as type 3.
inline constexpr int64_t kMontagnaJoinGapM = 150;

/// Whether a montagna range starting at `start_m` joins the range that ended
/// at `previous_end_m`. 64 bits: both are free 32-bit values and their
/// difference may not fit.
constexpr bool montagna_joins_previous(int64_t start_m, int64_t previous_end_m) {
  return start_m - previous_end_m <= kMontagnaJoinGapM;
}
/// The type a joined range takes.
inline constexpr int32_t kJoinedMontagnaType = 3;

/// A slow-down's warning board stands this far before its start.
inline constexpr int32_t kWarningDistanceM = 1200;

/// What a writer tells besides its code, for the author tools: the cells
/// whose kind the object set, and the cell a refusal is about.
struct WriteReport {
  std::vector<int64_t> taken;
  int64_t refused_cell = -1;
};

/// The cells a montagna range writes, first .. last (none when first is
/// above last), the type it stores there (10 less above 10, the joined
/// type when it joins the range before) and whether it places a marker in
/// every fourth of them.
struct MontagnaRange {
  int32_t first;
  int32_t last;
  int32_t type;
  bool markers;
};
MontagnaRange montagna_range(int32_t inizio, int32_t fine, int32_t tipo, bool joins_previous);

/// A montagna range from `inizio` to `fine` of type `tipo` (above 10: with a
/// marker in every fourth cell). More than 80 ranges: code 26, before the
/// range's cells are looked at.
int32_t memo_montagna(BuildState& st, int32_t& inizio, int32_t& fine, int32_t& tipo);

/// The pair of speed indicator boards at `posizione` (code 21 when taken).
int32_t memo_indicatori_v_max(BuildState& st, int32_t posizione, int32_t& vas, int32_t& vbs,
                              int32_t& vcs, int32_t& strisces, int32_t& vad, int32_t& vbd,
                              int32_t& vcd, int32_t& strisced, WriteReport* report = nullptr);

/// A signal at `posizione` (code 16 when taken; a signal on a free cell
/// below 325 m has no room for its approach cells: 15).
int32_t memo_segnale(BuildState& st, int32_t posizione, int32_t& sx, int32_t& s1, int32_t& s2,
                     int32_t& s3, int32_t& rapp, int32_t& dx, int32_t& d1, int32_t& d2, int32_t& d3,
                     int32_t& tempo, WriteReport* report = nullptr);

/// A slow-down from `x` over `l` metres at speed `v` (codes 17 to 20, tested
/// warning, start, end; 20 after the slow-down itself is written).
int32_t memo_rallentamento(BuildState& st, int32_t x, int32_t& v, int32_t& l, int32_t& f_tt,
                           int32_t f_ta, int32_t& d_v, WriteReport* report = nullptr);

}  // namespace scenario

// The writers' own arithmetic, for the author tools that show or judge what
// a row does: the writers above call these, so the tools can never drift
// from them.
namespace scenario {

/// The cells a signal in cell `cell` gives its approach codes, nearest first.
std::array<int64_t, 4> signal_approach_cells(int64_t cell);

/// The cells a slow-down from `x` over `l` metres marks.
struct SlowDownCells {
  /// None at or below 1500 m: there is no room for a warning board.
  std::optional<int32_t> warning;
  /// The cells below the board, nearest first: none without a board or with
  /// warning_cells 0. When (x - 1200) / 50 ends in .5 with an odd whole part
  /// the first of them is the board's own cell.
  std::vector<int64_t> before_warning;
  int32_t start = 0;
  int32_t end = 0;
};
SlowDownCells slow_down_cells(int32_t x, int32_t l, int32_t f_ta);

/// The time a signal's cell holds: the raised time for a signal whose left
/// type is 2, else none.
constexpr int32_t signal_time(int32_t sx, int32_t tempo) {
  return sx == 2 ? raised_signal_time(tempo) : 0;
}

}  // namespace scenario
