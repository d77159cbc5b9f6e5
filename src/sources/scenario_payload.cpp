/*
 * Lays out a scenario's texts as the payload appended to the builder and reads it back.
 * payload_bytes writes the pieces back to back, then a footer of version, piece sizes, a CRC and
 * the magic; read_payload finds that footer at a file's end and walks back to the body. All reads
 * go through a ReadAt callback, so the same checks serve an in-memory image and an open stream. A
 * packed record adds an outer check, and read_builder_file decides where the record and the
 * program's end lie.
 */
#include "sources/scenario_payload.h"

#include <fstream>
#include <limits>

#include "platform/host_path.h"
#include "sources/crc32.h"
#include "sources/text_lines.h"

namespace scenario {
namespace {

void put_u32(std::string& out, uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFFu));
  out.push_back(static_cast<char>((v >> 8) & 0xFFu));
  out.push_back(static_cast<char>((v >> 16) & 0xFFu));
  out.push_back(static_cast<char>((v >> 24) & 0xFFu));
}

uint32_t get_u32(std::string_view in, std::size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(in[at])) |
         static_cast<uint32_t>(static_cast<unsigned char>(in[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(in[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(in[at + 3])) << 24;
}

// The footer's fields covered by the CRC: version and sizes.
constexpr std::size_t kCheckedFooterBytes = 4 + 4 * kPayloadPieces;

PayloadRead damaged(std::string reason) {
  PayloadRead r;
  r.status = PayloadStatus::kDamaged;
  r.reason = std::move(reason);
  return r;
}

std::string bytes_text(uint64_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

PayloadRead unreadable(std::string reason) {
  PayloadRead r;
  r.status = PayloadStatus::kUnreadable;
  r.reason = std::move(reason);
  return r;
}

ReadAt reader_of(std::string_view file) {
  // The lambda keeps the view, not the bytes, so the file must outlive the reader.
  return [file](uint64_t offset, std::size_t n, char* out) {
    // Written so nothing overflows: with a file of 10 bytes, offset 8 and n 3, 3 > 10 - 8 refuses
    // the read.
    if (offset > file.size() || n > file.size() - offset) return false;
    file.copy(out, n, static_cast<std::size_t>(offset));
    return true;
  };
}

}  // namespace

std::string payload_bytes(const ScenarioTexts& s) {
  std::array<std::string, kPayloadPieces> pieces;
  pieces[0] = s.scenario_name;
  pieces[1] = s.train_code;
  // Each text passes through crlf_text; the name and code are stored as given.
  for (std::size_t k = 0; k < kTextCount; ++k) pieces[2 + k] = crlf_text(s.texts[k]);

  std::string body;
  for (const std::string& p : pieces) body.append(p);
  std::string footer;
  put_u32(footer, kPayloadVersion);
  for (const std::string& p : pieces) {
    // Each size must fit the footer's 32-bit field.
    if (p.size() > std::numeric_limits<uint32_t>::max()) {
      throw std::length_error("a scenario text of 4 GiB or more");
    }
    put_u32(footer, static_cast<uint32_t>(p.size()));
  }
  // The CRC runs over the body and then, seeded by that, over the version and sizes, so it covers
  // neither itself nor the magic.
  put_u32(footer, crc32(footer, crc32(body)));
  footer.append(kPayloadMagic);
  return body + footer;
}

PayloadRead read_payload(uint64_t file_size, const ReadAt& read_at) {
  PayloadRead none;
  none.payload_offset = file_size;
  // Too small to hold a footer: no payload, and payload_offset at the end marks the whole file as
  // program.
  if (file_size < kFooterSize) return none;

  std::string footer(kFooterSize, '\0');
  if (!read_at(file_size - kFooterSize, kFooterSize, footer.data())) {
    return unreadable("cannot read the end of the program's file");
  }
  if (std::string_view(footer).substr(kFooterSize - kPayloadMagic.size()) != kPayloadMagic) {
    // No magic at the end is a plain program, not damage.
    return none;
  }
  const uint32_t version = get_u32(footer, 0);
  if (version != kPayloadVersion) {
    return damaged("format version " + std::to_string(version) + ", this builder reads version " +
                   std::to_string(kPayloadVersion));
  }
  // Summed in 64 bits: seven sizes of up to 4 GiB each cannot overflow it.
  std::array<uint64_t, kPayloadPieces> sizes{};
  uint64_t total = 0;
  for (std::size_t i = 0; i < kPayloadPieces; ++i) {
    sizes[i] = get_u32(footer, 4 + 4 * i);
    total += sizes[i];
  }
  const uint64_t room = file_size - kFooterSize;
  if (total > room) {
    return damaged("the footer announces " + std::to_string(total) + " bytes of scenario data, " +
                   "but only " + std::to_string(room) + " bytes precede it");
  }
  // The body ends where the footer starts: with 1000 bytes before the footer and sizes summing to
  // 300, it starts at 700.
  const uint64_t offset = room - total;
  std::string body(static_cast<std::size_t>(total), '\0');
  if (total > 0 && !read_at(offset, body.size(), body.data())) {
    return unreadable("cannot read the scenario data in the program's file");
  }
  const uint32_t stored = get_u32(footer, kCheckedFooterBytes);
  const uint32_t computed =
      crc32(std::string_view(footer).substr(0, kCheckedFooterBytes), crc32(body));
  if (stored != computed) return damaged("checksum mismatch");

  PayloadRead r;
  std::size_t at = 0;
  // Slices the body in footer order; the sizes sum to its length, so each slice is in range.
  auto take = [&](std::size_t i) {
    std::string piece = body.substr(at, static_cast<std::size_t>(sizes[i]));
    at += static_cast<std::size_t>(sizes[i]);
    return piece;
  };
  r.texts.scenario_name = take(0);
  r.texts.train_code = take(1);
  for (std::size_t k = 0; k < kTextCount; ++k) r.texts.texts[k] = take(2 + k);
  const std::vector<std::string> problems = validate_scenario(r.texts);
  // Well-formed bytes can still hold texts validate_scenario rejects; the first problem becomes
  // the reason.
  if (!problems.empty()) return damaged(problems.front());
  r.status = PayloadStatus::kValid;
  r.payload_offset = offset;
  return r;
}

PayloadRead read_payload(std::string_view file) {
  return read_payload(file.size(), reader_of(file));
}

PayloadRead read_recorded_payload(const BuilderRecord& record, uint64_t file_size,
                                  const ReadAt& read_at) {
  const uint64_t offset = record.payload_offset;
  const uint64_t size = record.payload_size;
  // Each check names how far short the file falls: offset 5000 in a 4000-byte file reports 1000
  // bytes.
  if (file_size < offset) {
    return damaged("the file ends inside the program, " + bytes_text(offset - file_size) +
                   " before its scenario data would start (cut short, e.g. by an interrupted "
                   "download)");
  }
  if (size < kFooterSize) {
    return damaged("the program's record announces " + bytes_text(size) +
                   " of scenario data, too few for its footer");
  }
  const uint64_t room = file_size - offset;
  if (size > room) {
    return damaged("the file ends " + bytes_text(size - room) +
                   " before the end of its scenario data (cut short, e.g. by an interrupted "
                   "download)");
  }
  std::string bytes(static_cast<std::size_t>(size), '\0');
  if (!read_at(offset, bytes.size(), bytes.data())) {
    return unreadable("cannot read the scenario data in the program's file");
  }
  // The record's CRC covers exactly the bytes it announces, checked before the inner footer is
  // read.
  if (crc32(bytes) != record.payload_crc) return damaged("checksum mismatch");
  // The appended bytes alone: their footer must end them and their texts
  // must fill them.
  PayloadRead r = read_payload(bytes);
  if (r.status == PayloadStatus::kNone) return damaged("the scenario data has no footer");
  if (r.status != PayloadStatus::kValid) return r;
  // Nonzero means the texts start past the region's start: with 300 bytes announced and texts
  // starting at 20, the footer accounts for 280.
  if (r.payload_offset != 0) {
    return damaged("the footer accounts for " + std::to_string(size - r.payload_offset) +
                   " of the " + std::to_string(size) + " bytes the program's record announces");
  }
  r.payload_offset = offset;
  return r;
}

PayloadRead read_builder_payload(const BuilderRecord& record, uint64_t file_size,
                                 const ReadAt& read_at) {
  // A bare record gives no offset, so the payload is looked for at the file's end.
  return record.packed ? read_recorded_payload(record, file_size, read_at)
                       : read_payload(file_size, read_at);
}

PayloadRead read_payload_file(const std::string& path, const BuilderRecord& record) {
  // Binary mode: the payload is bytes, and a text-mode stream on Windows
  // would change its line ends. The host's own form of the path: a narrow
  // one would lose a folder name outside the ANSI code page.
  std::ifstream in(host_path(path), std::ios::binary);
  if (!in) return unreadable("cannot open the program's file " + path);
  in.seekg(0, std::ios::end);
  const std::streamoff end = in.tellg();
  if (end < 0) return unreadable("cannot find the size of the program's file " + path);
  return read_builder_payload(record, static_cast<uint64_t>(end),
                              [&in](uint64_t offset, std::size_t n, char* out) {
                                // A read that ran short leaves the stream failed, and without
                                // clear() every later seekg would fail too.
                                in.clear();
                                in.seekg(static_cast<std::streamoff>(offset), std::ios::beg);
                                in.read(out, static_cast<std::streamsize>(n));
                                return in.gcount() == static_cast<std::streamsize>(n);
                              });
}

BuilderFile read_builder_file(std::string_view file) {
  BuilderFile f;
  std::size_t at = find_builder_record(file);
  // A mark inside a whole payload is an author's text: that program has none.
  if (at != std::string_view::npos) {
    // With a valid payload starting at 900, a mark found at 950 lies inside it and is dropped.
    const PayloadRead tail = read_payload(file);
    if (tail.status == PayloadStatus::kValid && at >= tail.payload_offset) {
      at = std::string_view::npos;
    }
  }
  std::string problem;
  const std::optional<BuilderRecord> record =
      at == std::string_view::npos
          ? std::optional<BuilderRecord>(BuilderRecord{})
          : parse_builder_record(file.substr(at, kBuilderRecordSize), &problem);
  // A damaged record leaves program_end unset but still reports where the record lies.
  if (!record) {
    f.record_at = at;
    f.payload = damaged(problem);
    return f;
  }
  f.payload = read_builder_payload(*record, file.size(), reader_of(file));
  if (record->packed) {
    // A packed program ends at the record's offset unless that lies beyond the file; a bare one,
    // unless damaged, ends where its payload starts, or at the file's end when it has none.
    if (record->payload_offset <= file.size()) f.program_end = record->payload_offset;
  } else if (f.payload.status != PayloadStatus::kDamaged) {
    f.program_end = f.payload.payload_offset;
  }
  // Nor is a mark past the end the record gives the program.
  if (at != std::string_view::npos &&
      (!f.program_end || at + kBuilderRecordSize <= *f.program_end)) {
    f.record_at = at;
  }
  return f;
}

PackedScenario::PackedScenario(ScenarioTexts texts) : texts_(std::move(texts)) {
  for (std::size_t k = 0; k < kTextCount; ++k) {
    // texts_ already holds the moved texts, so the lines are taken from it and not from the
    // moved-from argument.
    lines_[k] = split_lines(texts_.texts[k]);
    // Each list thus holds at least one entry, even for an empty text.
    lines_[k].push_back(kEndMarker);
  }
  data_.scenario_name = texts_.scenario_name;
  data_.train_code = texts_.train_code;
  // Filled by TextKind index, so each field takes the lines of its own text.
  data_.line_description = lines_[static_cast<std::size_t>(TextKind::kLineDescription)];
  data_.train_description = lines_[static_cast<std::size_t>(TextKind::kTrainDescription)];
  data_.notes = lines_[static_cast<std::size_t>(TextKind::kNotes)];
  data_.slowdown_order = lines_[static_cast<std::size_t>(TextKind::kSlowdownOrder)];
  data_.timetable_sheet = lines_[static_cast<std::size_t>(TextKind::kTimetableSheet)];
}

}  // namespace scenario
