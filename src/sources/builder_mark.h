#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// How `scenario_tool pack` tells the builder from any other program, and
// where it leaves what the builder must know of its appended scenario: the
// builder's image holds the two halves of the mark back to back, followed at
// once by a record of fixed size. Nothing else holds the mark: the tool
// holds each half only as a string of its own, ended by its zero, and looks
// for the head followed by the tail.
//
// The record, all numbers little-endian:
//
//   u32 state           0 bare; kRecordPacked once pack appended a scenario
//   u64 payload offset  where the appended bytes start: the bare program's size
//   u64 payload size    how many bytes were appended (texts and footer)
//   u32 CRC-32 of the appended bytes
//   u32 CRC-32 of the 24 bytes above
//
// A bare builder's record is 28 zero bytes. The builder reads its record
// from its own memory, not from the end of its file: a file cut short or
// damaged at its end still says, through the record, what must follow the
// program, and can never pass for a bare builder.

namespace scenario {

inline constexpr std::string_view kBuilderMarkHead = "scenario_builder:";
inline constexpr std::string_view kBuilderMarkTail = "reads-appended-scenarios";
inline constexpr std::size_t kBuilderMarkSize = kBuilderMarkHead.size() + kBuilderMarkTail.size();
inline constexpr std::size_t kBuilderRecordSize = 4 + 8 + 8 + 4 + 4;
/// The state of a packed builder's record: "PACK".
inline constexpr uint32_t kRecordPacked = 0x4B434150u;

/// The mark and a bare builder's record, as bytes laid out one by one.
struct BuilderImage {
  unsigned char bytes[kBuilderMarkSize + kBuilderRecordSize];
};

/// For the builder alone to keep in its image: any program that keeps it
/// passes for a builder.
consteval BuilderImage builder_image() {
  BuilderImage image{};
  std::size_t at = 0;
  for (const char c : kBuilderMarkHead) image.bytes[at++] = static_cast<unsigned char>(c);
  for (const char c : kBuilderMarkTail) image.bytes[at++] = static_cast<unsigned char>(c);
  return image;
}

/// What a record says.
struct BuilderRecord {
  bool packed = false;
  uint64_t payload_offset = 0;
  uint64_t payload_size = 0;
  uint32_t payload_crc = 0;
};

/// The record's kBuilderRecordSize bytes; a bare record is all zero.
std::string builder_record_bytes(const BuilderRecord& record);

/// The record in `bytes`, or nothing when they are not one (a wrong size,
/// an unknown state, a checksum that does not match, a bare record with a
/// byte set); `problem` then says so in words an author can act on.
std::optional<BuilderRecord> parse_builder_record(std::string_view bytes, std::string* problem);

/// Where the record starts in `file`: right after its first mark. npos when
/// the file holds no mark with a whole record after it.
std::size_t find_builder_record(std::string_view file);

}  // namespace scenario
