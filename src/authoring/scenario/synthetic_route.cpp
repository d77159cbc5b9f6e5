/*
 * Builds a long route's line and train description texts from one length. The length is checked,
 * and the station positions are worked out once and handed to both builders, so the stations of
 * the train text and the places the line objects avoid always agree. Lines collects each row with
 * a CR LF end, and each builder writes its sections in a fixed order closed by "[fine]". Objects
 * come at fixed steps along the route and cycle through small value tables by their step index. In
 * the train text the stations come first, then the signals, which must keep clear of them, and
 * then the slow-downs, which keep clear of both.
 */
#include "authoring/scenario/synthetic_route.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "model/cell_geometry.h"

namespace scenario::authoring {
namespace {

// A station every 13.5 km or so: 75 on the longest route, the most the
// train file has room for beside its other slots.
constexpr int32_t kMaxStations = 75;
// The count is length / 13500 + 1, capped at kMaxStations: 100000 m gives 8 stations, and 1000000
// m gives 74 + 1 = 75, exactly the cap.
constexpr int32_t kStationSpacingM = 13500;

// Each add appends the line and then CR LF. take moves the text out, so it is called once, after
// the last line.
class Lines {
 public:
  void add(const std::string& line) {
    text_ += line;
    text_ += "\r\n";
  }
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
};

std::string n(int64_t v) { return std::to_string(v); }

/// Stations stand on a cell boundary.
int32_t down_to_cell(int64_t m) { return static_cast<int32_t>(m / kCellLengthM * kCellLengthM); }

// The stations are spread evenly from 0 to the route's end inclusive, each rounded down to a cell
// boundary. For 100000 m, count is 8, and station 1 stands at 100000 * 1 / 7 = 14285, rounded
// down. The caller's minimum length keeps count - 1 at 7 or more, so the division never meets
// zero.
std::vector<int32_t> station_positions(int32_t length_m) {
  const int32_t count = std::min(kMaxStations, length_m / kStationSpacingM + 1);
  std::vector<int32_t> at;
  for (int32_t i = 0; i < count; ++i) {
    at.push_back(down_to_cell(int64_t{length_m} * i / (count - 1)));
  }
  return at;
}

// Signals, boards and slow-downs keep clear of the stations' areas and
// markers, and of one another.
bool near_any(int32_t m, const std::vector<int32_t>& places, int32_t gap) {
  for (int32_t p : places) {
    // A place exactly `gap` away counts as clear.
    if (std::abs(m - p) < gap) return true;
  }
  return false;
}

std::string line_description(int32_t length_m, const std::vector<int32_t>& stations) {
  Lines out;
  out.add("[generale]");
  out.add("lunghezza percorso,    " + n(length_m));
  out.add("progressiva chilometrica uno,    1000,    0,    0");
  out.add("progressiva chilometrica due,    0,    0,    0");
  out.add("progressiva chilometrica tre,    0,    0,    0");
  out.add("sfondo uno,    1000");
  out.add("sfondo due,    3000");
  out.add("sfondo tre,    1");
  out.add("ripetizione segnali 4 codici,    1000,    " + n(length_m - 2000));

  out.add("[curve]");
  // Curves come every 2 km while k * 2000 + 3000 stays below the length. The side alternates, the
  // class cycles 1 to 6 and the last value cycles 300 to 900: k = 0 gives "curvas1, 950, 300" and
  // k = 1 gives "curvad2, 2950, 400".
  for (int32_t k = 0; int64_t{k} * 2000 + 3000 < length_m; ++k) {
    const char side = k % 2 == 0 ? 's' : 'd';
    const int cls = 1 + k % 6;
    out.add(std::string("curva") + side + n(cls) + ",  " + n(int64_t{k} * 2000 + 950) + ",  " +
            n(300 + (k % 7) * 100));
  }

  out.add("[pendenze]");
  out.add("pendenza,   0,    0");
  // Gradient changes come every 4 km from k = 1, with value k * 7 % 26: k = 1 gives 7 and k = 4
  // gives 2.
  for (int32_t k = 1; int64_t{k} * 4000 < length_m; ++k) {
    out.add("pendenza,  " + n(int64_t{k} * 4000) + ",   " + n(k * 7 % 26));
  }

  out.add("[montagne]");
  // There are at most 80 ranges, each 550 m long, starting at 2250 + k * 25000.
  for (int32_t k = 0; k < 80 && int64_t{k} * 25000 + 3000 < length_m; ++k) {
    const int64_t from = int64_t{k} * 25000 + 2250;
    out.add("montagna,   " + n(from) + ",  " + n(from + 550) + ",  11");
  }

  out.add("[cartelli]");
  static constexpr std::array<std::array<int, 3>, 4> kBoards = {
      {{75, 80, 80}, {100, 105, 105}, {110, 130, 130}, {140, 150, 150}}};
  // Boards stand at k * 10000 + 1000, the same places as the train text's speed limits, and b[0]
  // matches kSpeeds at the same k. A board within 500 m of a station is dropped, but the table
  // index follows k, so a dropped board does not shift the cycle for the boards after it.
  for (int32_t k = 0; int64_t{k} * 10000 + 1000 < length_m; ++k) {
    const int32_t at = k * 10000 + 1000;
    if (near_any(at, stations, 500)) continue;
    const auto& b = kBoards[static_cast<size_t>(k) % kBoards.size()];
    out.add("indicatori_vmax,  " + n(at) + ",  " + n(b[0]) + ",  " + n(b[1]) + ",  " + n(b[2]) +
            ",  0,  ,  ,  ,  0");
  }
  out.add("[indicazioni]");
  out.add("[fine]");
  return out.take();
}

std::string train_description(int32_t length_m, const std::vector<int32_t>& stations) {
  Lines out;
  out.add("[generale]");
  out.add("numero vetture,    6");
  out.add("percentuale massa frenata,    110");
  out.add("sabbia,    300");
  out.add("orologio,    6              19            0 ");

  out.add("[aderenze]");
  // Adhesion changes every 50 km from 0, alternating 90 and 80.
  for (int32_t k = 0; int64_t{k} * 50000 < length_m; ++k) {
    out.add("aderenza,   " + n(int64_t{k} * 50000) + ",    " + (k % 2 == 0 ? "90" : "80"));
  }

  out.add("[vel_limite]");
  out.add("velocita,   0,    30");
  static constexpr std::array<int, 4> kSpeeds = {80, 105, 130, 150};
  // The limits are written at every 10 km step, including where the matching board was dropped
  // near a station.
  for (int32_t k = 0; int64_t{k} * 10000 + 1000 < length_m; ++k) {
    out.add("velocita,   " + n(int64_t{k} * 10000 + 1000) + ",    " +
            n(kSpeeds[static_cast<size_t>(k) % kSpeeds.size()]));
  }

  // Stops (every fifth station, and both ends) from 06:20, at 75 km/h: below
  // every speed limit but the first kilometre's and the slow-downs', with
  // room for those, so that check finds the schedule possible.
  out.add("[stazioni]");
  for (size_t i = 0; i < stations.size(); ++i) {
    const int32_t at = stations[i];
    const bool first = i == 0;
    const bool last = i + 1 == stations.size();
    const bool stop = first || last || i % 5 == 0;
    // 1250 m a minute is 75 km/h. A station at 13500 m gets 380 + 10 = 390 minutes, written as
    // "6,30". A station the train passes without stopping gets "0, 0".
    const int64_t minutes = 6 * 60 + 20 + at / 1250;
    const std::string time = stop ? n(minutes / 60) + "," + n(minutes % 60) : "0, 0";
    const std::string name = "STAZIONE " + n(static_cast<int64_t>(i) + 1);
    if (first) {
      out.add("stazione,   " + n(at) + ",  2,  700,  1, 1, 0,  4,1,0,  2,1,1,    1,  " + time +
              ", 0, " + name);
    } else if (last) {
      out.add("stazione,   " + n(at) + ",  6,  700,  1, 1, 0,  1,1,0,  2,1,1,    0,  " + time +
              ", 0, " + name);
    } else if (stop) {
      out.add("stazione,   " + n(at) + ",  4,  600,  0, 1, 0,  1,1,0,  4,1,1,   30,  " + time +
              ", 0, " + name);
    } else {
      out.add("stazione,   " + n(at) + ", 12,  500,  0, 0, 0,  1,1,0,  4,1,1,    0,  " + time +
              ", 0, " + name);
    }
  }

  std::vector<int32_t> signals;
  // Signals come in pairs at k * 6000 + 2850 and k * 6000 + 4050, stopping once the pair's second
  // signal would come within 2000 m of the end. Each signal is dropped on its own when it is
  // within 900 m of a station, so a pair can lose one of its two.
  for (int32_t k = 0; int64_t{k} * 6000 + 4050 < length_m - 2000; ++k) {
    for (int32_t at : {k * 6000 + 2850, k * 6000 + 4050}) {
      if (!near_any(at, stations, 900)) signals.push_back(at);
    }
  }

  out.add("[rallentamenti]");
  // Between the pairs of signals: 2650 m after one pair, 2150 m before the next.
  for (int32_t k = 0; int64_t{k} * 48000 + 48700 < length_m - 5000; ++k) {
    const int32_t at = k * 48000 + 48700;
    // The 48700 + k * 48000 places lie at least 2150 m from every signal place, so in practice
    // only the station check skips a slow-down.
    if (near_any(at, stations, 2000) || near_any(at, signals, 1500)) continue;
    out.add("rallentamento,   " + n(at) + ",    60,  100, 0,  1,  0");
  }

  out.add("[segnali]");
  for (size_t i = 0; i < signals.size(); ++i) {
    // The kind is read from the position, so a signal whose partner was dropped still gets its own
    // kind.
    const bool first_of_pair = signals[i] % 6000 == 2850;
    out.add("segnale,   " + n(signals[i]) + (first_of_pair ? ",   1" : ",   2") +
            ", 4, 1,  0, 0,    0,  0,0,0, 0");
  }
  out.add("[codici]");
  out.add("[fine]");
  return out.take();
}

}  // namespace

// The range check also ensures at least 8 stations, which station_positions needs for its divisor.
SyntheticRoute synthetic_route(int32_t length_m) {
  if (length_m < kSyntheticMinLengthM || length_m > kSyntheticMaxLengthM || length_m % 1000 != 0) {
    throw std::invalid_argument("a synthetic route is " + n(kSyntheticMinLengthM) + " to " +
                                n(kSyntheticMaxLengthM) + " m long, in whole kilometres");
  }
  const std::vector<int32_t> stations = station_positions(length_m);
  return {line_description(length_m, stations), train_description(length_m, stations)};
}

}  // namespace scenario::authoring
