/*
 * Holds the fixed name tables that inspect's outputs use: one for cell fields, one for train-file
 * slot fields and one for the line plan's summary keys. Each entry gives a name, where it applies
 * and how its value is derived. The accessors hand out spans over these static arrays, so entry
 * order is output order, and adding or moving an entry changes the CSV columns. In the meanings,
 * '/' is integer division and "remainder" is the remainder.
 */
#include "authoring/route/value_names.h"

namespace scenario::authoring {
namespace {

// Signal and board values are read as decimal digits. For example, value4 = 47 gives left_type 7 /
// 3 = 2, right_type 7 remainder 3 = 1 and repeater 4. On a speed indicator board, value1 = 87
// gives left_speed_a_kmh 87 / 20 = 4 and right_speed_a_kmh (87 remainder 20) times 5 = 35.
// approach_code 23 gives step 3, approach_left_type 2 / 3 = 0 and approach_right_type 2 remainder
// 3 = 2. Among the profiles, gradient_code 112 reads as 12 per mille and speed_code 20 as 100
// km/h.
constexpr InspectName kCellNames[] = {
    {"left_type", "signal (kind 1)", "(value4 remainder 10) / 3"},
    {"right_type", "signal", "(value4 remainder 10) remainder 3"},
    {"repeater", "signal", "value4 / 10"},
    {"left_aspect_1", "signal", "value1 / 10"},
    {"left_aspect_2", "signal", "value2 / 10"},
    {"left_aspect_3", "signal", "value3 / 10"},
    {"right_aspect_1", "signal", "value1 remainder 10"},
    {"right_aspect_2", "signal", "value2 remainder 10"},
    {"right_aspect_3", "signal", "value3 remainder 10"},
    {"time", "signal", "signal_time: the time of a left type 2 signal, else 0"},
    {"speed_kmh", "slow-down start, end and warning board (kinds 3, 2, 4); abbattimento point (12)",
     "value1"},
    {"second_speed", "slow-down start, end and warning board", "value2"},
    {"start_end_flag", "slow-down start and end", "value3"},
    {"step", "before warning board (kind 5)", "value1: 1 next to the warning board .. 4"},
    {"second_step", "before warning board",
     "value2: the step again when the slow-down has a second_speed, else 0"},
    {"left_speed_a_kmh", "speed indicator board (kind 6)", "value1 / 20"},
    {"left_speed_b_kmh", "speed indicator board", "value2 / 20"},
    {"left_speed_c_kmh", "speed indicator board", "value3 / 20"},
    {"left_stripes", "speed indicator board", "value4 / 10"},
    {"right_speed_a_kmh", "speed indicator board", "value1 remainder 20, times 5"},
    {"right_speed_b_kmh", "speed indicator board", "value2 remainder 20, times 5"},
    {"right_speed_c_kmh", "speed indicator board", "value3 remainder 20, times 5"},
    {"right_stripes", "speed indicator board", "value4 remainder 10"},
    {"station_slot", "station stop (kind 10)", "value1: the train file slot of the station"},
    {"text_slot", "text board (kind 14)", "value1: the train file slot that holds the text"},
    {"reserved_marker", "cell 1", "value1, 5121 after a complete build"},
    {"check_code", "cell 1", "value2, the second check code"},
    {"approach_code", "any cell before a signal or a station stop", "approach_code as stored"},
    {"approach_for", "with approach_code",
     "\"signal\" when the signal 2 * approach_step cells further on carries the same types, "
     "\"station stop\" when the stop approach_step cells further on does (codes 81 .. 84), "
     "else \"unknown\""},
    {"approach_step", "with approach_code", "approach_code remainder 10: 1 nearest .. 4"},
    {"approach_left_type", "approach_for signal", "approach_code / 10, divided by 3"},
    {"approach_right_type", "approach_for signal", "approach_code / 10, remainder 3"},
    {"approach_target_cell", "approach_for signal or station stop",
     "the cell of that signal or stop"},
    {"montagna_type", "any cell", "montagna_type of the range over the cell"},
    {"line_speed_kmh", "any cell", "speed_code * 5: the speed_kmh of the velocita rows"},
    {"gradient_per_mille", "any cell", "gradient_code - 100: the pendenza rows' gradient"},
    {"adhesion", "any cell", "adhesion_code: the aderenza rows' adhesion"},
    {"unnamed", "any cell",
     "fields that hold something the cell's kind does not explain (a damaged or foreign file), "
     "by their field names"},
};

// Slot entries mix per-station fields with the fixed roles of slots 81 to 86. Station names count
// up from slot 1, and board texts count down from 80. time_s folds the row's clock: hours 7,
// minutes 30, seconds 0 give 7 * 3600 + 30 * 60 = 27000, which time shows as hh:mm:ss; a time_s of
// 0 shows as empty.
constexpr InspectName kSlotNames[] = {
    {"name", "station (slots 1 ..); scenario (85) as scenario_name; train (86) as train_code",
     "the station's name"},
    {"text", "board text (80 downward)", "the board's text"},
    {"station_kind", "station", "the stazione row's station_kind"},
    {"area_start_m", "station", "start of the station area, laid out from its kind and length"},
    {"area_end_m", "station", "end of the station area"},
    {"position_m", "station", "the stazione row's position_m"},
    {"flag_a", "station", "as read"},
    {"long_flag", "station", "as read, 0 below 600 m and for slot 1"},
    {"end_extension", "station", "as read, 0 for kinds 5 to 8 and for slot 1"},
    {"group_a1", "station", "as read"},
    {"group_a2", "station", "as read"},
    {"group_a3", "station", "as read"},
    {"group_b1", "station", "as read"},
    {"group_b2", "station", "as read"},
    {"group_b3", "station", "as read"},
    {"stop_value", "station", "as read"},
    {"time_s", "station", "hours * 3600 + minutes * 60 + seconds of the row"},
    {"time", "station", "time_s as hh:mm:ss; empty for 0"},
    {"first_m", "kilometric progressive (81, 82, 83 after ordering)", "area_start_m"},
    {"second_m", "kilometric progressive", "area_end_m"},
    {"third", "kilometric progressive", "position_m"},
    {"braked_weight_percent", "train values (84)", "percentuale massa frenata"},
    {"route_length_m", "train values", "lunghezza percorso"},
    {"coaches", "train values", "numero vetture"},
    {"scenario_name", "scenario (85)", "the scenario name"},
    {"background_1", "scenario", "sfondo uno"},
    {"background_2", "scenario", "sfondo due"},
    {"background_3", "scenario", "sfondo tre"},
    {"marker", "scenario", "610 after a complete build"},
    {"check_code", "scenario", "the first check code"},
    {"train_code", "train (86)", "the train code"},
    {"repetition_start_m", "train", "ripetizione segnali start_m"},
    {"repetition_end_m", "train", "ripetizione segnali end_m"},
    {"repetition_codes", "train", "4 or 9 from the key, 0 without repetition"},
    {"sand", "train", "sabbia"},
    {"clock_hours", "train", "orologio"},
    {"clock_minutes", "train", "orologio"},
    {"clock_seconds", "train", "orologio"},
    {"unnamed", "any slot",
     "fields that hold something the slot's role does not explain, by their field names"},
};

// Plan keys summarise the plan file, with one row per metre in each half. A route of 12500 m thus
// has rows 0 to 19500. The first two points are stored as integers, and the last two rows are
// empty.
constexpr InspectName kPlanNames[] = {
    {"rows", "line plan", "rows per half: one per metre, 0 .. route length + 7000"},
    {"points", "line plan", "rows that hold a point"},
    {"integer_points", "line plan", "points stored as integers (the first two)"},
    {"real_points", "line plan", "points stored as reals"},
    {"empty_rows", "line plan", "rows without a point (the last two)"},
    {"first_point_m", "line plan", "metre of the first point"},
    {"last_point_m", "line plan", "metre of the last point"},
    {"extent", "line plan", "min_x, max_x, min_y, max_y in metres"},
    {"final_heading_deg", "line plan", "heading of the last step, clockwise from +y"},
    {"last_step_m", "line plan", "length of the last step"},
};

}  // namespace

// Each span covers a namespace-scope array with static storage, so it stays valid for the whole
// program.
std::span<const InspectName> cell_names() { return kCellNames; }
std::span<const InspectName> slot_names() { return kSlotNames; }
std::span<const InspectName> plan_names() { return kPlanNames; }

}  // namespace scenario::authoring
