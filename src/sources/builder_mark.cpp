/*
 * Writes and reads the builder's fixed-size record and finds it behind its mark in a program's
 * bytes. builder_record_bytes and parse_builder_record are inverses: the four fields are laid out
 * little-endian and sealed with a CRC of them, and parsing checks the size, the state and that CRC
 * before taking any field.
 */
#include "sources/builder_mark.h"

#include "sources/crc32.h"

namespace scenario {
namespace {

void put_le(std::string& out, uint64_t v, int bytes) {
  // Least significant byte first: 0x01020304 over 4 bytes gives 04 03 02 01.
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFFu));
}

uint64_t get_le(std::string_view in, std::size_t at, int bytes) {
  uint64_t v = 0;
  // Walks from the last byte back, so 04 03 02 01 reads back as 0x01020304.
  for (int i = bytes - 1; i >= 0; --i) {
    v = (v << 8) | static_cast<unsigned char>(in[at + static_cast<std::size_t>(i)]);
  }
  return v;
}

// The fields the record's own CRC covers.
constexpr std::size_t kCheckedRecordBytes = 4 + 8 + 8 + 4;

}  // namespace

std::string builder_record_bytes(const BuilderRecord& record) {
  if (!record.packed) return std::string(kBuilderRecordSize, '\0');
  std::string out;
  put_le(out, kRecordPacked, 4);
  put_le(out, record.payload_offset, 8);
  put_le(out, record.payload_size, 8);
  put_le(out, record.payload_crc, 4);
  put_le(out, crc32(out), 4);
  return out;
}

std::optional<BuilderRecord> parse_builder_record(std::string_view bytes, std::string* problem) {
  if (bytes.size() != kBuilderRecordSize) {
    *problem = "the program's record of its scenario data is cut";
    return std::nullopt;
  }
  const uint64_t state = get_le(bytes, 0, 4);
  if (state == 0) {
    // A bare record must be all zero; a zero state with any other byte set is refused.
    if (bytes.find_first_not_of('\0') == std::string_view::npos) return BuilderRecord{};
    *problem = "the program's record of its scenario data is damaged (bare, but not blank)";
    return std::nullopt;
  }
  if (state != kRecordPacked) {
    *problem = "the program's record of its scenario data is damaged (unknown state)";
    return std::nullopt;
  }
  if (get_le(bytes, kCheckedRecordBytes, 4) != crc32(bytes.substr(0, kCheckedRecordBytes))) {
    *problem = "the program's record of its scenario data is damaged (checksum mismatch)";
    return std::nullopt;
  }
  BuilderRecord r;
  r.packed = true;
  // Fields at 4, 12 and 20, in the order builder_record_bytes writes them.
  r.payload_offset = get_le(bytes, 4, 8);
  r.payload_size = get_le(bytes, 12, 8);
  r.payload_crc = static_cast<uint32_t>(get_le(bytes, 20, 4));
  return r;
}

std::size_t find_builder_record(std::string_view file) {
  for (std::size_t at = file.find(kBuilderMarkHead); at != std::string_view::npos;
       at = file.find(kBuilderMarkHead, at + 1)) {
    // The head alone may occur anywhere; only a head followed at once by the tail is the mark.
    if (!file.substr(at + kBuilderMarkHead.size()).starts_with(kBuilderMarkTail)) continue;
    const std::size_t record = at + kBuilderMarkSize;
    // The first whole mark decides: if fewer than kBuilderRecordSize bytes follow it, the answer
    // is npos and later marks are not tried.
    return file.size() - record >= kBuilderRecordSize ? record : std::string_view::npos;
  }
  return std::string_view::npos;
}

}  // namespace scenario
