/*
 * Reads the author's input texts within byte and line limits, prepares output paths, and parses
 * the three binary files the compile writes back into tables for inspection. read_input checks
 * what the path is and its size before reading, and read_description adds a line count on top of
 * it. A little-endian ByteReader underlies the parsers for the cell grid, the train file's fixed
 * number of station records and the line plan's tagged elements; each parser either fills its
 * output or returns false with a message that names the byte offset. The remaining helpers work on
 * parsed cells and records: runs of equal values, unit conversions, whether a cell or slot is in
 * use, and a slot's role.
 */
#include "tools/compiled_files.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>

#include "platform/file_system.h"
#include "platform/host_path.h"
#include "tools/exit_status.h"

namespace scenario::tools {

namespace {

// Explains why a path that is neither a file nor a folder cannot be read: a loop of symbolic links
// and a permission refusal get their own wording, and any other error reads as a missing file.
std::string missing_reason(const std::string& path) {
  const std::error_code why = host_entry_error(path);
  if (why == std::errc::too_many_symbolic_link_levels) {
    return "a loop of symbolic links (or a chain of them too long to follow)";
  }
  if (why == std::errc::permission_denied) return "no permission to reach it";
  return "no such file";
}

}  // namespace

// Returns 0 with the bytes filled in, or an exit status: kExitNoInput for a folder, another kind
// of entry, a missing file or a failed read, and kExitBadData for a file above max_bytes.
int read_input(const std::string& what, const std::string& path, uint64_t max_bytes,
               std::string* bytes, std::ostream& err) {
  DiskFileSystem disk;
  const HostEntry entry = host_entry(path);
  if (entry != HostEntry::kFile) {
    err << "scenario_tool: cannot read the " << what << " '" << path << "': "
        << (entry == HostEntry::kDirectory ? "it is a folder; give the text file in it"
            : entry == HostEntry::kOther   ? "not an ordinary file"
                                           : missing_reason(path))
        << "\n";
    return kExitNoInput;
  }
  const auto too_large = [&](uint64_t size) {
    err << "scenario_tool: the " << what << " '" << path << "' holds " << size
        << " bytes, more than the " << (max_bytes >> 20) << " MiB scenario_tool reads\n";
    return kExitBadData;
  };
  // Told by its size before a byte is read; a file that grows meanwhile is
  // measured again once read.
  if (const std::optional<HostFileStamp> stamp = host_file_stamp(path);
      stamp && stamp->size > max_bytes) {
    return too_large(stamp->size);
  }
  try {
    *bytes = disk.read_file(path);
  } catch (const FileError& e) {
    err << "scenario_tool: cannot read the " << what << ": " << e.what() << "\n";
    return kExitNoInput;
  }
  // This second test catches a file that grew after its size was taken; bytes is emptied so the
  // caller never holds an oversized text.
  if (bytes->size() > max_bytes) {
    const uint64_t size = bytes->size();
    *bytes = std::string();
    return too_large(size);
  }
  return 0;
}

int read_description(const std::string& what, const std::string& path, std::string* text,
                     std::ostream& err) {
  // Lines are counted only after the byte limit has passed, so the count never walks an oversized
  // text.
  if (const int status = read_input(what, path, kMaxDescriptionBytes, text, err); status != 0) {
    return status;
  }
  // Lines end at LF, as check counts them; a last line without one counts.
  const auto ends = static_cast<uint64_t>(std::count(text->begin(), text->end(), '\n'));
  // Example: 'a\nb' has one LF and a last line without one, so two lines; 'a\nb\n' also counts
  // two, and an empty text counts none.
  const uint64_t lines = ends + (!text->empty() && text->back() != '\n' ? 1 : 0);
  if (lines > kMaxDescriptionLines) {
    *text = std::string();
    err << "scenario_tool: the " << what << " '" << path << "' holds " << lines
        << " lines, more than the " << kMaxDescriptionLines << " scenario_tool reads\n";
    return kExitBadData;
  }
  return 0;
}

// The boolean form of read_description, for callers that need no exit status; the message is
// already on err when it returns false.
bool read_from_disk(const std::string& what, const std::string& path, std::string* bytes,
                    std::ostream& err) {
  return read_description(what, path, bytes, err) == 0;
}

bool create_directory(const std::string& dir, std::ostream& err) {
  // A non-empty error code is reported with its message, and success is the empty code.
  const std::error_code ec = create_host_directories(dir);
  if (ec) err << "scenario_tool: cannot create '" << dir << "': " << ec.message() << "\n";
  return !ec;
}

std::string without_trailing_separators(std::string dir) {
  // A root keeps its one separator: "/" and "X:\".
  const auto is_separator = [](char c) { return c == '/' || c == host_path_separator(); };
  // Example: 'out//' becomes 'out', '/' stays as it is, and 'C:\' stays because a three-character
  // path with ':' second is a drive root; '/' counts as a separator on every host, in addition to
  // host_path_separator().
  while (dir.size() > 1 && is_separator(dir.back()) && !(dir.size() == 3 && dir[1] == ':')) {
    dir.pop_back();
  }
  return dir;
}

std::string clock_text(int64_t seconds) {
  // Example: 3725 seconds gives '01:02:05'; hours do not wrap at 24, so 90000 seconds gives
  // '25:00:00'.
  return fmt::format("{:02}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

namespace {

// Little-endian reads by shifting, so the result does not depend on the host.
class ByteReader {
 public:
  // Reads check no bounds: callers must test left() before each read, as the parsers below do.
  explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}

  size_t offset() const { return pos_; }
  size_t left() const { return bytes_.size() - pos_; }

  uint8_t u8() { return static_cast<uint8_t>(bytes_[pos_++]); }
  uint16_t u16() {
    const uint16_t lo = u8();
    const uint16_t hi = u8();
    // Example: the bytes 0x34 then 0x12 give 0x1234, whatever the host's byte order.
    return static_cast<uint16_t>(lo | (hi << 8));
  }
  // The signed reads reinterpret the unsigned value, so the bytes 0xFF 0xFF read as -1.
  int16_t i16() { return static_cast<int16_t>(u16()); }
  uint32_t u32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(u8()) << (8 * i);
    return v;
  }
  int32_t i32() { return static_cast<int32_t>(u32()); }
  uint64_t u64() {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(u8()) << (8 * i);
    return v;
  }
  // Copies n bytes and moves past them; callers first check that at least n bytes are left.
  std::string text(size_t n) {
    std::string s(bytes_.substr(pos_, n));
    pos_ += n;
    return s;
  }

 private:
  std::string_view bytes_;
  size_t pos_ = 0;
};

}  // namespace

CompiledFormat format_from_name(std::string_view path) {
  // Order matters: a name ending in '_linea.dat' also ends in '.dat', so the line plan must be
  // tested before the cell grid; any other ending gives kUnknown.
  if (path.ends_with("_linea.dat")) return CompiledFormat::kLinePlan;
  if (path.ends_with(".sim")) return CompiledFormat::kTrainFile;
  if (path.ends_with(".dat")) return CompiledFormat::kCellGrid;
  return CompiledFormat::kUnknown;
}

// Each cell is 15 bytes in file order: the kind, four 16-bit values and six single-byte codes.
bool parse_cell_grid(std::string_view bytes, std::vector<TrackCell>* cells, std::string* err) {
  if (bytes.empty()) {
    *err = "cell grid file is empty (offset 0): it holds at least one cell of 15 bytes";
    return false;
  }
  if (bytes.size() % kCellBytes != 0) {
    // Example: 40 bytes hold two whole cells in 30 bytes and leave 10 bytes over at offset 30.
    const size_t whole = bytes.size() / kCellBytes;
    *err = "cell grid file of " + std::to_string(bytes.size()) +
           " bytes is not a whole number of 15-byte cells: " +
           std::to_string(bytes.size() - whole * kCellBytes) + " bytes left over at offset " +
           std::to_string(whole * kCellBytes);
    return false;
  }
  ByteReader in(bytes);
  // cells is cleared only after both size tests pass, so a refused file leaves the caller's vector
  // as it was.
  cells->clear();
  cells->reserve(bytes.size() / kCellBytes);
  while (in.left() > 0) {
    TrackCell c;
    c.kind = in.u8();
    c.value1 = in.i16();
    c.value2 = in.i16();
    c.value3 = in.i16();
    c.value4 = in.i16();
    c.signal_time = in.u8();
    c.approach_code = in.u8();
    c.montagna_type = in.u8();
    c.speed_code = in.u8();
    c.gradient_code = in.u8();
    c.adhesion_code = in.u8();
    cells->push_back(c);
  }
  return true;
}

// Reads exactly kStationSlots records of 16 fixed bytes, a name of the stored length and 18 more
// bytes, and refuses both a file that ends early and any bytes after the last record; slots read
// before a failure are already stored in table.
bool parse_train_file(std::string_view bytes, StationTable* table, std::string* err) {
  ByteReader in(bytes);
  for (int slot = 0; slot < kStationSlots; ++slot) {
    const size_t record_offset = in.offset();
    // Fixed part before the name: kind, three longs, flag_a, name count.
    constexpr size_t kHead = 1 + 4 + 4 + 4 + 1 + 2;
    // Five 16-bit groups, four single-byte fields and the 32-bit time: 18 bytes.
    constexpr size_t kTail = 5 * 2 + 4 * 1 + 4;
    auto cut_off = [&](const char* what, size_t need) {
      *err = "train file ends inside record " + std::to_string(slot) + " (offset " +
             std::to_string(record_offset) + "): " + std::to_string(need) + " bytes of " + what +
             " needed at offset " + std::to_string(in.offset()) + ", but the file ends at " +
             std::to_string(bytes.size()) + " (a train file holds exactly 87 records)";
      return false;
    };
    if (in.left() < kHead) return cut_off("the fixed fields", kHead);
    StationRecord r;
    r.station_kind = in.u8();
    r.area_start_m = in.i32();
    r.area_end_m = in.i32();
    r.position_m = in.i32();
    r.flag_a = in.u8();
    const uint16_t n = in.u16();
    // The name's length comes from the file, so it is checked against the bytes left before it is
    // read.
    if (in.left() < n) return cut_off("the name", n);
    r.name = in.text(n);
    if (in.left() < kTail) return cut_off("the fields after the name", kTail);
    r.group_a1 = in.i16();
    r.group_a2 = in.i16();
    r.group_b1 = in.i16();
    r.group_b2 = in.i16();
    r.group_b3 = in.i16();
    r.group_a3 = in.u8();
    r.stop_value = in.u8();
    r.end_extension = in.u8();
    r.long_flag = in.u8();
    r.time_s = in.i32();
    (*table)[static_cast<size_t>(slot)] = std::move(r);
  }
  if (in.left() > 0) {
    *err = "train file has " + std::to_string(in.left()) +
           " bytes after its 87th record, from offset " + std::to_string(in.offset()) +
           " (a train file holds exactly 87 records)";
    return false;
  }
  return true;
}

namespace {

/// Reads the element at the reader's offset, `index` being its number for
/// a message. Returns false and fills `err` on an unknown tag or an element
/// cut off by the end of the file.
bool read_plan_element(ByteReader& in, size_t index, PlanValue* v, std::string* err) {
  // An element is a 16-bit tag followed by nothing, a 16-bit integer or an 8-byte real, so it
  // takes 2, 4 or 10 bytes; at keeps the tag's offset for every message.
  const size_t at = in.offset();
  if (in.left() < 2) {
    *err = "line plan file ends inside the tag of element " + std::to_string(index) +
           " at offset " + std::to_string(at);
    return false;
  }
  const uint16_t tag = in.u16();
  if (tag == static_cast<uint16_t>(PlanValue::Tag::kEmpty)) {
    *v = PlanValue{};
  } else if (tag == static_cast<uint16_t>(PlanValue::Tag::kInteger)) {
    if (in.left() < 2) {
      *err = "line plan file ends inside the integer of element " + std::to_string(index) +
             " at offset " + std::to_string(at);
      return false;
    }
    *v = PlanValue::of_integer(in.i16());
  } else if (tag == static_cast<uint16_t>(PlanValue::Tag::kReal)) {
    // The real's eight bytes are read as one little-endian 64-bit value and bit_cast to double, so
    // its bit pattern stays as stored.
    if (in.left() < 8) {
      *err = "line plan file ends inside the real of element " + std::to_string(index) +
             " at offset " + std::to_string(at);
      return false;
    }
    *v = PlanValue::of_real(std::bit_cast<double>(in.u64()));
  } else {
    *err = "line plan file has the unknown tag " + std::to_string(tag) + " at offset " +
           std::to_string(at) + " (element " + std::to_string(index) +
           "); the tags are 0 empty, 2 integer, 5 real";
    return false;
  }
  return true;
}

/// Byte offset of element `index` of a plan whose elements all read.
size_t plan_element_offset(std::string_view bytes, size_t index) {
  // Reads the first index elements again and ignores their errors, so the offset is correct only
  // for a plan whose elements the first pass already read in full.
  ByteReader in(bytes);
  PlanValue v;
  std::string unused;
  for (size_t k = 0; k < index; ++k) read_plan_element(in, k, &v, &unused);
  return in.offset();
}

}  // namespace

bool parse_line_plan(std::string_view bytes, PlanFile* plan, std::string* err) {
  if (bytes.empty()) {
    *err = "line plan file is empty (offset 0)";
    return false;
  }
  // Two passes over the bytes: the first counts and checks the elements,
  // the second puts each straight into its half, so that nothing but the
  // plan itself is held; offsets are found again only for a message.
  size_t count = 0;
  {
    ByteReader in(bytes);
    PlanValue v;
    for (; in.left() > 0; ++count) {
      if (!read_plan_element(in, count, &v, err)) return false;
    }
  }
  // Example: 6 elements give 3 rows, with elements 0 to 2 filling x and 3 to 5 filling y; with 7
  // elements the message points at element 3.
  if (count % 2 != 0) {
    *err = "line plan file holds an odd number of elements (" + std::to_string(count) +
           "), so its x and y halves cannot match; the y half would start at offset " +
           std::to_string(plan_element_offset(bytes, count / 2));
    return false;
  }
  const size_t rows = count / 2;
  plan->x.assign(rows, PlanValue{});
  plan->y.assign(rows, PlanValue{});
  ByteReader in(bytes);
  for (size_t k = 0; k < count; ++k) {
    // This pass does not fail: the first pass read the same bytes without error.
    read_plan_element(in, k, k < rows ? &plan->x[k] : &plan->y[k - rows], err);
  }
  // Each metre's x and y elements must share a tag; on a mismatch both halves are cleared so that
  // no partly checked plan is left.
  for (size_t m = 0; m < rows; ++m) {
    if (plan->x[m].tag != plan->y[m].tag) {
      *err = "line plan halves disagree at metre " + std::to_string(m) + ": x has tag " +
             std::to_string(static_cast<int>(plan->x[m].tag)) + " at offset " +
             std::to_string(plan_element_offset(bytes, m)) + ", y has tag " +
             std::to_string(static_cast<int>(plan->y[m].tag)) + " at offset " +
             std::to_string(plan_element_offset(bytes, rows + m));
      plan->x.clear();
      plan->y.clear();
      return false;
    }
  }
  return true;
}

// Groups consecutive cells with the same value into runs given by their first and last index.
// Example: the values 5, 5, 7 give runs {0, 1, 5} and {2, 2, 7}; no cells give no runs.
std::vector<Run> runs_of(const std::vector<TrackCell>& cells,
                         const std::function<int(const TrackCell&)>& value) {
  std::vector<Run> runs;
  for (size_t i = 0; i < cells.size(); ++i) {
    const int v = value(cells[i]);
    if (!runs.empty() && runs.back().value == v) {
      runs.back().last = static_cast<int64_t>(i);
    } else {
      runs.push_back({static_cast<int64_t>(i), static_cast<int64_t>(i), v});
    }
  }
  return runs;
}

// speed_code counts steps of 5 km/h, so code 16 is 80 km/h; gradient_code is stored offset by 100,
// so code 97 gives -3 and 100 gives 0.
int speed_kmh(const TrackCell& c) { return c.speed_code * 5; }
int gradient(const TrackCell& c) { return c.gradient_code - 100; }
int adhesion(const TrackCell& c) { return c.adhesion_code; }

// A kind with no name is shown by its number, as 'unknown kind ' followed by it.
std::string kind_name(uint8_t kind) {
  const std::string_view name = cell_kind_name(kind);
  return name.empty() ? "unknown kind " + std::to_string(kind) : std::string(name);
}

// Only the kind, the four values, signal_time and approach_code count here; a cell whose only
// non-zero fields are the montagna, speed, gradient or adhesion codes is not in use.
bool cell_in_use(const TrackCell& c) {
  return c.kind != 0 || c.value1 != 0 || c.value2 != 0 || c.value3 != 0 || c.value4 != 0 ||
         c.signal_time != 0 || c.approach_code != 0;
}

// A slot is in use when any field differs from a default StationRecord.
bool slot_in_use(const StationRecord& r) { return !(r == StationRecord{}); }

// Slot 0 has no role text and each fixed slot gets its own name; any other slot is 'board text'
// when its only non-default field is a non-empty name, and 'station' otherwise.
std::string slot_role(int slot, const StationRecord& r) {
  switch (slot) {
    case 0:
      return "";
    case kProgressiveTreSlot:
      return "kilometric progressive (tre)";
    case kProgressiveDueSlot:
      return "kilometric progressive (due)";
    case kProgressiveUnoSlot:
      return "kilometric progressive (uno)";
    case kTrainValuesSlot:
      return "train values";
    case kScenarioSlot:
      return "scenario";
    case kTrainSlot:
      return "train";
    default:
      break;
  }
  StationRecord name_only;
  name_only.name = r.name;
  return !r.name.empty() && r == name_only ? "board text" : "station";
}

}  // namespace scenario::tools
