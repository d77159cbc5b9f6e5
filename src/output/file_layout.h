#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "model/line_plan.h"
#include "model/station_table.h"

namespace scenario {

// The layouts of the three compiled files, field by field: where the
// writers put each value, where the readers take it back, what the fuzzer's
// properties walk. Every integer is little-endian; a field's name is the
// model's member it holds.

/// One fixed-width field of a record: its offset from where its part of the
/// record starts, and its width in bytes.
struct FieldLayout {
  std::string_view name;
  size_t offset;
  size_t size;
};

namespace layout_detail {
/// True when `fields` follow each other without gap or overlap from offset 0
/// and end at `total`.
template <size_t N>
constexpr bool contiguous(const std::array<FieldLayout, N>& fields, size_t total) {
  size_t at = 0;
  for (const FieldLayout& f : fields) {
    if (f.offset != at || f.size == 0) return false;
    at += f.size;
  }
  return at == total;
}
}  // namespace layout_detail

/// The cell grid file: one record per cell, in index order, nothing else.
namespace cell_layout {
inline constexpr FieldLayout kKind{"kind", 0, 1};
inline constexpr FieldLayout kValue1{"value1", 1, 2};
inline constexpr FieldLayout kValue2{"value2", 3, 2};
inline constexpr FieldLayout kValue3{"value3", 5, 2};
inline constexpr FieldLayout kValue4{"value4", 7, 2};
inline constexpr FieldLayout kSignalTime{"signal_time", 9, 1};
inline constexpr FieldLayout kApproachCode{"approach_code", 10, 1};
inline constexpr FieldLayout kMontagnaType{"montagna_type", 11, 1};
inline constexpr FieldLayout kSpeedCode{"speed_code", 12, 1};
inline constexpr FieldLayout kGradientCode{"gradient_code", 13, 1};
inline constexpr FieldLayout kAdhesionCode{"adhesion_code", 14, 1};
/// In record order, which is TrackCell's member order.
inline constexpr std::array kFields{kKind,      kValue1,       kValue2,       kValue3,
                                    kValue4,    kSignalTime,   kApproachCode, kMontagnaType,
                                    kSpeedCode, kGradientCode, kAdhesionCode};
inline constexpr size_t kBytes = 15;
static_assert(layout_detail::contiguous(kFields, kBytes));
}  // namespace cell_layout

/// The train file: kStationSlots records in slot order, nothing after. A
/// record is a head, the name (name_length bytes, code page 1252) and a
/// tail; the tail's offsets count from the name's end.
namespace station_layout {
inline constexpr FieldLayout kStationKind{"station_kind", 0, 1};
inline constexpr FieldLayout kAreaStartM{"area_start_m", 1, 4};
inline constexpr FieldLayout kAreaEndM{"area_end_m", 5, 4};
inline constexpr FieldLayout kPositionM{"position_m", 9, 4};
inline constexpr FieldLayout kFlagA{"flag_a", 13, 1};
inline constexpr FieldLayout kNameLength{"name_length", 14, 2};
inline constexpr std::array kHead{kStationKind, kAreaStartM, kAreaEndM,
                                  kPositionM,   kFlagA,      kNameLength};
inline constexpr size_t kHeadBytes = 16;
static_assert(layout_detail::contiguous(kHead, kHeadBytes));

inline constexpr FieldLayout kGroupA1{"group_a1", 0, 2};
inline constexpr FieldLayout kGroupA2{"group_a2", 2, 2};
inline constexpr FieldLayout kGroupB1{"group_b1", 4, 2};
inline constexpr FieldLayout kGroupB2{"group_b2", 6, 2};
inline constexpr FieldLayout kGroupB3{"group_b3", 8, 2};
inline constexpr FieldLayout kGroupA3{"group_a3", 10, 1};
inline constexpr FieldLayout kStopValue{"stop_value", 11, 1};
inline constexpr FieldLayout kEndExtension{"end_extension", 12, 1};
inline constexpr FieldLayout kLongFlag{"long_flag", 13, 1};
inline constexpr FieldLayout kTimeS{"time_s", 14, 4};
inline constexpr std::array kTail{kGroupA1, kGroupA2,   kGroupB1,      kGroupB2,  kGroupB3,
                                  kGroupA3, kStopValue, kEndExtension, kLongFlag, kTimeS};
inline constexpr size_t kTailBytes = 18;
static_assert(layout_detail::contiguous(kTail, kTailBytes));

/// A record without its name.
inline constexpr size_t kFixedBytes = kHeadBytes + kTailBytes;
inline constexpr size_t kRecords = kStationSlots;
/// The longest name a name_length can count.
inline constexpr size_t kMaxNameBytes = 32767;
}  // namespace station_layout

/// The line plan file: 2 x rows tagged elements, every row's x, then every
/// row's y. An element is a 2-byte tag and the value the tag announces.
namespace plan_layout {
inline constexpr size_t kTagBytes = 2;
/// The whole element of `tag`: 2 (empty), 4 (a 16-bit integer) or 10 (a
/// 64-bit real); nothing for a tag the plan never writes.
constexpr std::optional<size_t> element_bytes(uint16_t tag) {
  switch (static_cast<PlanValue::Tag>(tag)) {
    case PlanValue::Tag::kEmpty:
      return kTagBytes;
    case PlanValue::Tag::kInteger:
      return kTagBytes + 2;
    case PlanValue::Tag::kReal:
      return kTagBytes + 8;
  }
  return std::nullopt;
}
inline constexpr size_t kEmptyBytes = *element_bytes(uint16_t(PlanValue::Tag::kEmpty));
inline constexpr size_t kIntegerBytes = *element_bytes(uint16_t(PlanValue::Tag::kInteger));
inline constexpr size_t kRealBytes = *element_bytes(uint16_t(PlanValue::Tag::kReal));
}  // namespace plan_layout

/// The `field.size` bytes of `field` in `record`, low byte first.
inline uint64_t load_field(const char* record, const FieldLayout& field) {
  uint64_t v = 0;
  for (size_t i = 0; i < field.size; ++i) {
    v |= uint64_t{static_cast<unsigned char>(record[field.offset + i])} << (8 * i);
  }
  return v;
}

}  // namespace scenario
