#pragma once

// Compiled files built byte by byte, for the tests of their readers and of
// the tools that read them. Written field by field on purpose, apart from
// output/file_layout.h: the expected side must not reuse the layout the code
// under test reads.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "model/station_table.h"
#include "model/track_cell.h"

namespace scenario::test_support {

/// Little-endian bytes appended field by field.
struct Bytes {
  std::string s;
  Bytes& u8(unsigned v) {
    s += static_cast<char>(v & 0xFF);
    return *this;
  }
  Bytes& u16(unsigned v) { return u8(v).u8(v >> 8); }
  Bytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  Bytes& f64(double d) {
    uint64_t bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    u32(static_cast<uint32_t>(bits));
    return u32(static_cast<uint32_t>(bits >> 32));
  }
  Bytes& text(std::string_view t) {
    u16(static_cast<unsigned>(t.size()));
    s += t;
    return *this;
  }
};

inline std::string cell_bytes(const TrackCell& c) {
  Bytes b;
  b.u8(c.kind)
      .u16(static_cast<uint16_t>(c.value1))
      .u16(static_cast<uint16_t>(c.value2))
      .u16(static_cast<uint16_t>(c.value3))
      .u16(static_cast<uint16_t>(c.value4))
      .u8(c.signal_time)
      .u8(c.approach_code)
      .u8(c.montagna_type)
      .u8(c.speed_code)
      .u8(c.gradient_code)
      .u8(c.adhesion_code);
  return b.s;
}

inline std::string grid_bytes(const std::vector<TrackCell>& cells) {
  std::string out;
  for (const TrackCell& c : cells) out += cell_bytes(c);
  return out;
}

inline std::string record_bytes(const StationRecord& r) {
  Bytes b;
  b.u8(r.station_kind)
      .u32(static_cast<uint32_t>(r.area_start_m))
      .u32(static_cast<uint32_t>(r.area_end_m))
      .u32(static_cast<uint32_t>(r.position_m))
      .u8(r.flag_a)
      .text(r.name)
      .u16(static_cast<uint16_t>(r.group_a1))
      .u16(static_cast<uint16_t>(r.group_a2))
      .u16(static_cast<uint16_t>(r.group_b1))
      .u16(static_cast<uint16_t>(r.group_b2))
      .u16(static_cast<uint16_t>(r.group_b3))
      .u8(r.group_a3)
      .u8(r.stop_value)
      .u8(r.end_extension)
      .u8(r.long_flag)
      .u32(static_cast<uint32_t>(r.time_s));
  return b.s;
}

inline std::string table_bytes(const StationTable& t) {
  std::string out;
  for (const StationRecord& r : t) out += record_bytes(r);
  return out;
}

}  // namespace scenario::test_support
