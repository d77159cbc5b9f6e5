/*
 * Reads the three compiled files back into the model: fixed-width cell records, train records made
 * of a head, a name and a tail, and line plan elements made of a tag and a value. Every field goes
 * through load_field on the layouts of file_layout.h, low byte first, and is then narrowed to its
 * member's type. Signed members go through the unsigned type of the same width, so their two's
 * complement bits come back as they were stored. Each parser returns false with a message naming
 * the offset where the bytes stop fitting. The line plan is read twice: once to count and check
 * the elements, then once to fill the halves.
 */
#include "output/binary_readers.h"

#include <bit>
#include <cstdint>

#include "output/file_layout.h"

namespace scenario {
namespace {

// Goes through uint16_t first, so loaded bytes 0xFFFE become -2 and not a clamped or out-of-range
// value.
int16_t load_i16(const char* record, const FieldLayout& field) {
  return static_cast<int16_t>(static_cast<uint16_t>(load_field(record, field)));
}

int32_t load_i32(const char* record, const FieldLayout& field) {
  return static_cast<int32_t>(static_cast<uint32_t>(load_field(record, field)));
}

uint8_t load_u8(const char* record, const FieldLayout& field) {
  return static_cast<uint8_t>(load_field(record, field));
}

}  // namespace

bool parse_cell_grid(std::string_view bytes, std::vector<TrackCell>* cells, std::string* err) {
  using namespace cell_layout;
  // The record width as text, shared by both messages below.
  const std::string width = std::to_string(kBytes);
  if (bytes.empty()) {
    *err = "cell grid file is empty (offset 0): it holds at least one cell of " + width + " bytes";
    return false;
  }
  // Example: a 40-byte file holds 2 whole cells, so the message reports 10 bytes left over at
  // offset 30.
  if (bytes.size() % kBytes != 0) {
    const size_t whole = bytes.size() / kBytes;
    *err = "cell grid file of " + std::to_string(bytes.size()) +
           " bytes is not a whole number of " + width +
           "-byte cells: " + std::to_string(bytes.size() - whole * kBytes) +
           " bytes left over at offset " + std::to_string(whole * kBytes);
    return false;
  }
  // `cells` is touched only after the size has passed, so a refused file leaves it as it was; the
  // reserve is exact because every record is kBytes wide.
  cells->clear();
  cells->reserve(bytes.size() / kBytes);
  // The size is a multiple of kBytes here, so every record read lies wholly inside `bytes`.
  for (size_t at = 0; at < bytes.size(); at += kBytes) {
    const char* p = bytes.data() + at;
    TrackCell c;
    c.kind = load_u8(p, kKind);
    c.value1 = load_i16(p, kValue1);
    c.value2 = load_i16(p, kValue2);
    c.value3 = load_i16(p, kValue3);
    c.value4 = load_i16(p, kValue4);
    c.signal_time = load_u8(p, kSignalTime);
    c.approach_code = load_u8(p, kApproachCode);
    c.montagna_type = load_u8(p, kMontagnaType);
    c.speed_code = load_u8(p, kSpeedCode);
    c.gradient_code = load_u8(p, kGradientCode);
    c.adhesion_code = load_u8(p, kAdhesionCode);
    cells->push_back(c);
  }
  return true;
}

// Slots read before a failing record stay written in `*table`; only the failing slot and the ones
// after it keep their earlier contents.
bool parse_train_file(std::string_view bytes, StationTable* table, std::string* err) {
  using namespace station_layout;
  const std::string records =
      " (a train file holds exactly " + std::to_string(kRecords) + " records)";
  // Records vary in length with their names, so each record's offset is known only after the
  // record before it has been read.
  size_t at = 0;
  for (size_t slot = 0; slot < kRecords; ++slot) {
    const size_t record_offset = at;
    // The message names both where the record began and where the missing part was needed, which
    // differ for the name and the tail.
    auto cut_off = [&](const char* what, size_t need) {
      *err = "train file ends inside record " + std::to_string(slot) + " (offset " +
             std::to_string(record_offset) + "): " + std::to_string(need) + " bytes of " + what +
             " needed at offset " + std::to_string(at) + ", but the file ends at " +
             std::to_string(bytes.size()) + records;
      return false;
    };
    // `at` never passes bytes.size(), so this subtraction cannot wrap; an empty file fails here,
    // in slot 0.
    if (bytes.size() - at < kHeadBytes) return cut_off("the fixed fields", kHeadBytes);
    const char* head = bytes.data() + at;
    StationRecord r;
    r.station_kind = load_u8(head, kStationKind);
    r.area_start_m = load_i32(head, kAreaStartM);
    r.area_end_m = load_i32(head, kAreaEndM);
    r.position_m = load_i32(head, kPositionM);
    r.flag_a = load_u8(head, kFlagA);
    // name_length is 2 unsigned bytes, so `n` runs from 0 to 65535.
    const auto n = static_cast<size_t>(load_field(head, kNameLength));
    at += kHeadBytes;
    if (bytes.size() - at < n) return cut_off("the name", n);
    // The name's bytes are taken as they stand, with no code page conversion.
    r.name = bytes.substr(at, n);
    at += n;
    if (bytes.size() - at < kTailBytes) return cut_off("the fields after the name", kTailBytes);
    const char* tail = bytes.data() + at;
    r.group_a1 = load_i16(tail, kGroupA1);
    r.group_a2 = load_i16(tail, kGroupA2);
    r.group_b1 = load_i16(tail, kGroupB1);
    r.group_b2 = load_i16(tail, kGroupB2);
    r.group_b3 = load_i16(tail, kGroupB3);
    r.group_a3 = load_u8(tail, kGroupA3);
    r.stop_value = load_u8(tail, kStopValue);
    r.end_extension = load_u8(tail, kEndExtension);
    r.long_flag = load_u8(tail, kLongFlag);
    r.time_s = load_i32(tail, kTimeS);
    at += kTailBytes;
    (*table)[slot] = std::move(r);
  }
  // The file must end exactly after the last slot's tail.
  if (at < bytes.size()) {
    *err = "train file has " + std::to_string(bytes.size() - at) + " bytes after its " +
           std::to_string(kRecords) + "th record, from offset " + std::to_string(at) + records;
    return false;
  }
  return true;
}

namespace {

/// Reads the element at `*at`, `index` being its number for a message, and
/// moves `*at` past it. Returns false and fills `err` on an unknown tag or an
/// element cut off by the end of the file.
bool read_plan_element(std::string_view bytes, size_t* at, size_t index, PlanValue* v,
                       std::string* err) {
  using plan_layout::kTagBytes;
  // `start` is kept for the messages because `*at` moves only on success.
  const size_t start = *at;
  const auto fail = [&](const std::string& what) {
    *err = what + " of element " + std::to_string(index) + " at offset " + std::to_string(start);
    return false;
  };
  // Needs `start` at or before the end; both callers stop once `at` reaches bytes.size().
  if (bytes.size() - start < kTagBytes) return fail("line plan file ends inside the tag");
  // The tag field sits at offset 0 of the element, so load_field reads the 2 bytes at `start`.
  const FieldLayout tag_field{"tag", 0, kTagBytes};
  const auto tag = static_cast<uint16_t>(load_field(bytes.data() + start, tag_field));
  // The size includes the tag, for example 10 for a real; an unknown tag gives nullopt.
  const std::optional<size_t> size = plan_layout::element_bytes(tag);
  if (!size) {
    *err = "line plan file has the unknown tag " + std::to_string(tag) + " at offset " +
           std::to_string(start) + " (element " + std::to_string(index) +
           "); the tags are 0 empty, 2 integer, 5 real";
    return false;
  }
  const char* value = bytes.data() + start + kTagBytes;
  // The value's width is the element's less its tag: 2 for an integer, 8 for a real, and 0 for
  // empty, which is never read.
  const FieldLayout value_field{"value", 0, *size - kTagBytes};
  switch (static_cast<PlanValue::Tag>(tag)) {
    case PlanValue::Tag::kEmpty:
      *v = PlanValue{};
      break;
    case PlanValue::Tag::kInteger:
      if (bytes.size() - start < *size) return fail("line plan file ends inside the integer");
      *v = PlanValue::of_integer(load_i16(value, value_field));
      break;
    case PlanValue::Tag::kReal:
      if (bytes.size() - start < *size) return fail("line plan file ends inside the real");
      *v = PlanValue::of_real(std::bit_cast<double>(load_field(value, value_field)));
      break;
  }
  *at = start + *size;
  return true;
}

/// Byte offset of element `index` of a plan whose elements all read.
size_t plan_element_offset(std::string_view bytes, size_t index) {
  // Steps over the first `index` elements from the start. It is used only for messages, on
  // elements that have already read once, so their errors are not looked at.
  size_t at = 0;
  PlanValue v;
  std::string unused;
  for (size_t k = 0; k < index; ++k) read_plan_element(bytes, &at, k, &v, &unused);
  return at;
}

}  // namespace

bool parse_line_plan(std::string_view bytes, PlanFile* plan, std::string* err) {
  // Without this check an empty file would pass as a plan of zero rows.
  if (bytes.empty()) {
    *err = "line plan file is empty (offset 0)";
    return false;
  }
  // Two passes over the bytes: the first counts and checks the elements,
  // the second puts each straight into its half, so that nothing but the
  // plan itself is held; offsets are found again only for a message.
  size_t count = 0;
  {
    size_t at = 0;
    PlanValue v;
    // `count` rises once per element read; a failing element returns with `err` already filled.
    for (; at < bytes.size(); ++count) {
      if (!read_plan_element(bytes, &at, count, &v, err)) return false;
    }
  }
  // Example: 7 elements are refused here, and the message gives the offset of element 3, where a y
  // half would begin.
  if (count % 2 != 0) {
    *err = "line plan file holds an odd number of elements (" + std::to_string(count) +
           "), so its x and y halves cannot match; the y half would start at offset " +
           std::to_string(plan_element_offset(bytes, count / 2));
    return false;
  }
  const size_t rows = count / 2;
  // assign sizes both halves and drops any rows `plan` held before.
  plan->x.assign(rows, PlanValue{});
  plan->y.assign(rows, PlanValue{});
  size_t at = 0;
  for (size_t k = 0; k < count; ++k) {
    // Results are not checked because the first pass proved that every element reads. Element k
    // goes to x[k] when k < rows, otherwise to y[k - rows]; with 6 elements, element 4 lands in
    // y[1].
    read_plan_element(bytes, &at, k, k < rows ? &plan->x[k] : &plan->y[k - rows], err);
  }
  for (size_t m = 0; m < rows; ++m) {
    // The first row whose two tags differ empties both halves, so this failure never leaves a
    // half-filled plan.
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

}  // namespace scenario
