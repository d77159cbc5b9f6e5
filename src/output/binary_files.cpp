/*
 * Turns the line plan, station table and cell grid into the byte images of their files, each field
 * placed by a layout table that fixes its offset and width. The line plan is written without
 * holding its points: the file size is reckoned from the plan's counts, one block is claimed, and
 * points are stored into its x and y halves as make_points yields them. Writers taking a reuse
 * buffer hand it to their ByteWriter.
 */
#include "output/binary_files.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "output/byte_writer.h"
#include "output/file_layout.h"

namespace scenario {
namespace {

void store_field(char* record, const FieldLayout& field, uint64_t v) {
  store_le(record + field.offset, v, static_cast<int>(field.size));
}

// An empty element is its tag alone; an integer adds 16 bits after the tag, a real 64 bits.
void put_plan_value(ByteWriter& out, const PlanValue& v) {
  out.u16(static_cast<uint16_t>(v.tag));
  switch (v.tag) {
    case PlanValue::Tag::kEmpty:
      break;
    case PlanValue::Tag::kInteger:
      out.i16(v.integer);
      break;
    case PlanValue::Tag::kReal:
      out.f64(v.real);
      break;
  }
}

void put_station(ByteWriter& out, const StationRecord& r) {
  using namespace station_layout;
  if (r.name.size() > kMaxNameBytes) {
    throw std::length_error("station name of " + std::to_string(r.name.size()) + " characters");
  }
  // Every head field is stored before the name is appended, and the tail is claimed only after it,
  // so each claimed pointer is used before the next write to out.
  char* head = out.claim(kHeadBytes);
  store_field(head, kStationKind, r.station_kind);
  store_field(head, kAreaStartM, static_cast<uint32_t>(r.area_start_m));
  store_field(head, kAreaEndM, static_cast<uint32_t>(r.area_end_m));
  store_field(head, kPositionM, static_cast<uint32_t>(r.position_m));
  store_field(head, kFlagA, r.flag_a);
  store_field(head, kNameLength, r.name.size());
  out.bytes(r.name);
  char* tail = out.claim(kTailBytes);
  // Signed fields are cast to the unsigned type of the same width, which keeps their bits: a
  // group_a1 of -1 goes out as 0xFFFF.
  store_field(tail, kGroupA1, static_cast<uint16_t>(r.group_a1));
  store_field(tail, kGroupA2, static_cast<uint16_t>(r.group_a2));
  store_field(tail, kGroupB1, static_cast<uint16_t>(r.group_b1));
  store_field(tail, kGroupB2, static_cast<uint16_t>(r.group_b2));
  store_field(tail, kGroupB3, static_cast<uint16_t>(r.group_b3));
  store_field(tail, kGroupA3, r.group_a3);
  store_field(tail, kStopValue, r.stop_value);
  store_field(tail, kEndExtension, r.end_extension);
  store_field(tail, kLongFlag, r.long_flag);
  store_field(tail, kTimeS, static_cast<uint32_t>(r.time_s));
}

// One claim per cell: the grid of a long route has tens of thousands.
void put_cell(ByteWriter& out, const TrackCell& c) {
  using namespace cell_layout;
  char* p = out.claim(kBytes);
  store_field(p, kKind, c.kind);
  store_field(p, kValue1, static_cast<uint16_t>(c.value1));
  store_field(p, kValue2, static_cast<uint16_t>(c.value2));
  store_field(p, kValue3, static_cast<uint16_t>(c.value3));
  store_field(p, kValue4, static_cast<uint16_t>(c.value4));
  store_field(p, kSignalTime, c.signal_time);
  store_field(p, kApproachCode, c.approach_code);
  store_field(p, kMontagnaType, c.montagna_type);
  store_field(p, kSpeedCode, c.speed_code);
  store_field(p, kGradientCode, c.gradient_code);
  store_field(p, kAdhesionCode, c.adhesion_code);
}

}  // namespace

FileBytes line_plan_bytes(const LinePlan& plan, FileBytes reuse) {
  using plan_layout::kEmptyBytes, plan_layout::kIntegerBytes, plan_layout::kRealBytes,
      plan_layout::kTagBytes;
  constexpr auto kInteger = static_cast<uint16_t>(PlanValue::Tag::kInteger);
  constexpr auto kReal = static_cast<uint16_t>(PlanValue::Tag::kReal);
  constexpr auto kEmpty = static_cast<uint16_t>(PlanValue::Tag::kEmpty);
  const size_t rows = plan.rows();
  // Before seeding no row holds a value, so made is 0 and every row is written empty.
  const size_t made = plan.seeded() ? static_cast<size_t>(plan.plan_index()) : 0;
  if (made > rows) {
    throw std::logic_error("line plan of " + std::to_string(made) + " points in " +
                           std::to_string(rows) + " rows");
  }
  const size_t seeds = std::min<size_t>(made, 2);
  // For example, a grid length of 10 m gives 11 rows; plan_index 5 then makes 2 integer seed rows,
  // 3 real rows and 6 empty rows per half.
  const size_t half =
      seeds * kIntegerBytes + (made - seeds) * kRealBytes + (rows - made) * kEmptyBytes;

  // Both halves are laid out in one block of the file's exact size and
  // filled side by side as the points are made: x values from the start,
  // y values from the middle.
  ByteWriter out(std::move(reuse));
  // The whole file is claimed at once, so px and py only move forward inside it, and the y half
  // begins exactly where the x values end.
  char* const x_half = out.claim(2 * half);
  char* const y_half = x_half + half;
  char* px = x_half;
  char* py = y_half;
  for (size_t m = 0; m < seeds; ++m, px += kIntegerBytes, py += kIntegerBytes) {
    store_le(px, kInteger, kTagBytes);
    store_le(px + kTagBytes, static_cast<uint16_t>(LinePlan::kSeedX[m]), 2);
    store_le(py, kInteger, kTagBytes);
    store_le(py + kTagBytes, static_cast<uint16_t>(LinePlan::kSeedY[m]), 2);
  }
  // The plan counts its points; one made beyond the count would write past
  // the block, so it is refused as the program fault it would be.
  const size_t points = made - seeds;
  size_t written = 0;
  // The row argument is not needed: points arrive in row order, so px and py already stand at
  // their slots.
  plan.make_points([&](int32_t, double x, double y) {
    if (++written > points) throw std::logic_error("line plan makes more points than it counts");
    store_le(px, kReal, kTagBytes);
    store_le(px + kTagBytes, real_bits(x), 8);
    store_le(py, kReal, kTagBytes);
    store_le(py + kTagBytes, real_bits(y), 8);
    px += kRealBytes;
    py += kRealBytes;
  });
  // A short count would leave unset bytes between the last point and the empty rows.
  if (written != points) throw std::logic_error("line plan makes fewer points than it counts");
  for (size_t m = made; m < rows; ++m, px += kEmptyBytes, py += kEmptyBytes) {
    store_le(px, kEmpty, kTagBytes);
    store_le(py, kEmpty, kTagBytes);
  }
  return out.take();
}

FileBytes line_plan_bytes(const std::vector<PlanValue>& x, const std::vector<PlanValue>& y) {
  ByteWriter out;
  // One reservation at kRealBytes per value covers both vectors; all x values precede all y
  // values, as in the block form.
  out.reserve((x.size() + y.size()) * plan_layout::kRealBytes);
  for (const PlanValue& v : x) put_plan_value(out, v);
  for (const PlanValue& v : y) put_plan_value(out, v);
  return out.take();
}

FileBytes train_file_bytes(const StationTable& table, FileBytes reuse) {
  ByteWriter out(std::move(reuse));
  // All kStationSlots slots go out in slot order, empty ones included, so the fixed slots keep
  // their places in the file.
  for (const StationRecord& r : table) put_station(out, r);
  return out.take();
}

FileBytes cell_grid_bytes(const CellGrid& grid, FileBytes reuse) {
  ByteWriter out(std::move(reuse));
  // Cells go out in index order with no header; a grid never created writes no cells.
  out.reserve(grid.cells().size() * cell_layout::kBytes);
  for (const TrackCell& c : grid.cells()) put_cell(out, c);
  return out.take();
}

}  // namespace scenario
