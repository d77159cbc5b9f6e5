/*
 * Covers how a scenario's texts travel inside a program file and come back out. payload_bytes lays
 * the name, the train code and the texts end to end as a body, then a 44-byte footer of version,
 * sizes, CRC and magic. read_payload finds that footer at the file's end and checks sizes, CRC,
 * name rules and text rules before it returns any text. A builder program can also carry a 28-byte
 * record after a mark that fixes where its payload lies, so a cut or damaged end is told apart
 * from a bare builder.
 */
#include "sources/scenario_payload.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sources/builder_mark.h"
#include "sources/crc32.h"
#include "sources/scenario_validity.h"
#include "sources/text_lines.h"

namespace scenario {
namespace {

TEST(Crc32, MatchesPublishedCheckValues) {
  struct Row {
    std::string_view input;
    uint32_t crc;
  };
  const Row rows[] = {
      {"", 0x00000000u},
      {"a", 0xE8B7BE43u},
      {"123456789", 0xCBF43926u},  // the usual check value
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
      {std::string_view("\0\0\0\0", 4), 0x2144DF1Cu},
      {"\xff\xff\xff\xff", 0xFFFFFFFFu},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.input));
    EXPECT_EQ(crc32(r.input), r.crc);
  }
  // In pieces, as the payload's body and footer are checksummed.
  EXPECT_EQ(crc32("6789", crc32("12345")), 0xCBF43926u);
}

TEST(NameRule, AcceptsOnlyShortPlainNamesThatAreNoDevice) {
  struct Row {
    std::string name;
    const char* problem;  // nullptr: accepted
  };
  const Row rows[] = {
      {"LORVENA", nullptr},
      {"a-b_9", nullptr},
      {std::string(32, 'X'), nullptr},
      {"COM0", nullptr},  // only COM1 to COM9 are devices
      {"CONSOLE", nullptr},
      {"", "empty"},
      {std::string(33, 'X'), "33 characters, at most 32 allowed"},
      {"DUE PONTI", "character 4 (0x20) is not one of A-Z a-z 0-9 _ -"},
      {"a/b", "character 2 (0x2F) is not one of A-Z a-z 0-9 _ -"},
      {"\xe8tna", "character 1 (0xE8) is not one of A-Z a-z 0-9 _ -"},
      {"a.b", "character 2 (0x2E) is not one of A-Z a-z 0-9 _ -"},
      {"con", "a device name that Windows reserves"},
      {"Nul", "a device name that Windows reserves"},
      {"PRN", "a device name that Windows reserves"},
      {"aux", "a device name that Windows reserves"},
      {"com1", "a device name that Windows reserves"},
      {"LPT9", "a device name that Windows reserves"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // A problem names the first bad character by its 1-based position and hex byte, e.g. "DUE
    // PONTI" fails at character 4, 0x20. Device names match only as whole names and regardless of
    // case, so CONSOLE passes and "con" does not.
    const std::optional<std::string> p = name_problem(r.name);
    if (r.problem == nullptr) {
      EXPECT_FALSE(p.has_value()) << *p;
    } else {
      ASSERT_TRUE(p.has_value());
      EXPECT_EQ(*p, r.problem);
    }
  }
}

// Builds n complete CR LF lines to probe the 1000-line limit: 1000 pass, and one more line, even
// an empty one, fails.
std::string lines_of(std::size_t n) {
  std::string text;
  for (std::size_t i = 0; i < n; ++i) text += "x\r\n";
  return text;
}

TEST(TextRule, RefusesWhatTheBuilderCouldNotWriteBack) {
  struct Row {
    std::string text;
    std::size_t line;  // 0: accepted
    std::size_t column;
    const char* message;
  };
  const Row rows[] = {
      {"", 0, 0, ""},
      {"a\tb\r\nc\n\xe8\x80\xff", 0, 0, ""},  // tab, both line ends, 1252 letters
      {lines_of(1000), 0, 0, ""},
      {lines_of(999) + "last", 0, 0, ""},  // the 1000th line without its end
      {lines_of(1000) + "y", 1001, 1, "more than 1000 lines"},
      {lines_of(1000) + "\r\n", 1001, 1, "more than 1000 lines"},
      {"ab\x07", 1, 3, "control character 0x07"},
      {"ok\n\x7f", 2, 1, "control character 0x7F"},
      {std::string("a\0b", 3), 1, 2, "control character 0x00"},
      {"x\ry", 1, 2, "carriage return not followed by a line feed"},
      {"x\r", 1, 2, "carriage return not followed by a line feed"},
      {"one\r\ntwo\x81", 2, 4, "byte 0x81 is not a character of code page 1252"},
      {"\x9d", 1, 1, "byte 0x9D is not a character of code page 1252"},
      {"a\r\nriferimento fine del file\r\nb", 2, 1,
       "the line \"riferimento fine del file\" would end the text where it stands"},
      {"riferimento fine del file", 1, 1,
       "the line \"riferimento fine del file\" would end the text where it stands"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text.substr(0, 40));
    // text_problem yields at most one problem, the first it meets, so each row expects a single
    // line and column.
    const std::optional<TextProblem> p = text_problem(r.text);
    if (r.line == 0) {
      EXPECT_FALSE(p.has_value()) << p->message;
    } else {
      ASSERT_TRUE(p.has_value());
      EXPECT_EQ(p->line, r.line);
      EXPECT_EQ(p->column, r.column);
      EXPECT_EQ(p->message, r.message);
    }
  }
  // The end marker inside a longer line is harmless.
  EXPECT_FALSE(text_problem(" riferimento fine del file").has_value());
}

TEST(TextRule, ValidateScenarioNamesEveryBrokenPart) {
  ScenarioTexts s;
  s.scenario_name = "LPT1";
  s.train_code = "R 1";
  s.text(TextKind::kNotes) = "ok\r\nbad\x01";
  s.text(TextKind::kTimetableSheet) = "x\r";
  const std::vector<std::string> expected = {
      "scenario name \"LPT1\": a device name that Windows reserves",
      "train code \"R 1\": character 2 (0x20) is not one of A-Z a-z 0-9 _ -",
      "notes, line 2, column 4: control character 0x01",
      "timetable sheet, line 1, column 2: carriage return not followed by a line feed",
  };
  // One message per broken part, in the order name, train code, then texts by kind; text problems
  // carry the text's label and their line and column.
  EXPECT_EQ(validate_scenario(s), expected);
}

TEST(TextRule, LinesSplitAtEitherEndAndComeBackWithCrLf) {
  // Lines break at LF or CR LF, and a final line end adds no empty line, so "a\n" is one line and
  // "\r\n" one empty line.
  EXPECT_EQ(split_lines(""), std::vector<std::string_view>{});
  EXPECT_EQ(split_lines("a\r\n\nb"), (std::vector<std::string_view>{"a", "", "b"}));
  EXPECT_EQ(split_lines("a\n"), std::vector<std::string_view>{"a"});
  EXPECT_EQ(split_lines("\r\n"), std::vector<std::string_view>{""});
  EXPECT_EQ(split_lines("a\nb\r"), (std::vector<std::string_view>{"a", "b"}));
  // Every line end becomes CR LF and an unterminated last line gains one, while a tab stays and
  // empty input stays empty.
  EXPECT_EQ(crlf_text("a\nb\r\n\tc"), "a\r\nb\r\n\tc\r\n");
  EXPECT_EQ(crlf_text(""), "");
}

ScenarioTexts small_scenario() {
  ScenarioTexts s;
  s.scenario_name = "PROVA";
  s.train_code = "T1";
  s.text(TextKind::kLineDescription) = "[generale]\nlunghezza percorso,  2000\n[fine]\n";
  s.text(TextKind::kTrainDescription) = "[generale]\r\n[fine]\r\n";
  s.text(TextKind::kNotes) = "Citt\xe0 \x80\n";
  s.text(TextKind::kSlowdownOrder) = "";
  s.text(TextKind::kTimetableSheet) = "\t7.45";
  return s;
}

TEST(Payload, FooterLayoutIsFixedByteForByte) {
  ScenarioTexts s;
  s.scenario_name = "AB";
  s.train_code = "C";
  s.text(TextKind::kNotes) = "x";
  // Only the notes have content: "x" gains a CR LF and counts 3 bytes, the name and code are
  // stored without line ends, and empty texts add nothing, giving the 6-byte body "ABCx\r\n".
  const std::string bytes = payload_bytes(s);
  const std::string body = "ABCx\r\n";
  const std::string sizes(
      "\x01\x00\x00\x00"   // format version 1
      "\x02\x00\x00\x00"   // scenario name
      "\x01\x00\x00\x00"   // train code
      "\x00\x00\x00\x00"   // line description
      "\x00\x00\x00\x00"   // train description
      "\x03\x00\x00\x00"   // notes, with the CR LF added
      "\x00\x00\x00\x00"   // slow-down order
      "\x00\x00\x00\x00",  // timetable sheet
      32);
  // The footer's CRC runs over the body and then the 32 size bytes, chained through crc32's seed,
  // and is stored little-endian.
  const uint32_t crc = crc32(sizes, crc32(body));
  std::string crc_bytes;
  for (int shift = 0; shift < 32; shift += 8) crc_bytes.push_back(static_cast<char>(crc >> shift));
  EXPECT_EQ(bytes, body + sizes + crc_bytes + "SCNPAYL\x1A");
  // 44 = 32 bytes of version and seven sizes, 4 of CRC and 8 of magic.
  EXPECT_EQ(kFooterSize, 44u);
}

TEST(Payload, RoundTripsBehindAnyProgramAndGivesTheTextsWithCrLf) {
  const std::string program = "MZ\x90 some program bytes";
  // Any bytes may come before the payload: read_payload looks only at the file's end, and
  // payload_offset returns the length of what precedes it.
  const std::string file = program + payload_bytes(small_scenario());
  const PayloadRead r = read_payload(file);
  ASSERT_EQ(r.status, PayloadStatus::kValid) << r.reason;
  EXPECT_EQ(r.payload_offset, program.size());
  EXPECT_EQ(r.texts.scenario_name, "PROVA");
  EXPECT_EQ(r.texts.train_code, "T1");
  EXPECT_EQ(r.texts.text(TextKind::kLineDescription),
            "[generale]\r\nlunghezza percorso,  2000\r\n[fine]\r\n");
  EXPECT_EQ(r.texts.text(TextKind::kNotes), "Citt\xe0 \x80\r\n");
  EXPECT_EQ(r.texts.text(TextKind::kSlowdownOrder), "");
  EXPECT_EQ(r.texts.text(TextKind::kTimetableSheet), "\t7.45\r\n");

  // PackedScenario splits each text into lines and appends kEndMarker: the line description's
  // three lines give four entries, and the empty slow-down order becomes the marker alone.
  const PackedScenario packed(r.texts);
  const ScenarioData& d = packed.data();
  EXPECT_EQ(d.scenario_name, "PROVA");
  ASSERT_EQ(d.line_description.size(), 4u);
  EXPECT_EQ(d.line_description[1], "lunghezza percorso,  2000");
  EXPECT_EQ(d.line_description[3], kEndMarker);
  ASSERT_EQ(d.slowdown_order.size(), 1u);
  EXPECT_EQ(d.slowdown_order[0], kEndMarker);
}

TEST(Payload, FilesWithoutTheMagicAtTheEndCarryNone) {
  const std::string payload = payload_bytes(small_scenario());
  const std::string rows[] = {
      "",
      "MZ",
      std::string(kFooterSize - 1, 'x'),
      "MZ program" + payload + "\n",  // one byte after the footer
      payload.substr(1) + "tail",
  };
  // None of these files ends in the magic, so each is kNone with payload_offset at the file's
  // size: the whole file counts as program.
  for (const std::string& file : rows) {
    SCOPED_TRACE(file.size());
    const PayloadRead r = read_payload(file);
    EXPECT_EQ(r.status, PayloadStatus::kNone);
    EXPECT_EQ(r.payload_offset, file.size());
  }
}

// Overwrites 4 bytes little-endian at `at`.
void put_u32_at(std::string& s, std::size_t at, uint32_t v) {
  // Lowest byte first, the order the footer and the record both use.
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}

// Puts a correct CRC back, so that a test reaches the checks behind it.
void reseal(std::string& file, std::size_t payload_size) {
  const std::size_t footer = file.size() - kFooterSize;
  const std::string_view all(file);
  // Recomputes the footer CRC as payload_bytes does, over the body before the footer and then the
  // 32 size bytes, so only the deliberate damage is left for later checks to find.
  const uint32_t crc =
      crc32(all.substr(footer, 32), crc32(all.substr(footer - payload_size, payload_size)));
  put_u32_at(file, footer + 32, crc);
}

TEST(Payload, DamageIsNamedAndNothingIsTrusted) {
  const std::string program = "MZ program";
  const std::string good = program + payload_bytes(small_scenario());
  const std::size_t footer = good.size() - kFooterSize;
  // The body's length only, not counting the footer.
  const std::size_t payload_size = footer - program.size();
  struct Row {
    const char* what;
    std::function<void(std::string&)> damage;
    std::string reason;
  };
  const Row rows[] = {
      {"a flipped text byte", [&](std::string& f) { f[program.size() + 9] ^= 0x20; },
       "checksum mismatch"},
      {"a flipped CRC bit", [&](std::string& f) { f[footer + 32] ^= 1; }, "checksum mismatch"},
      {"a size moved from one piece to the next (same total)",
       [&](std::string& f) {
         // One byte of size moves from the name to the train code: the total and every offset stay
         // inside the file, so only the CRC catches it.
         put_u32_at(f, footer + 4, 4);  // name PROV
         put_u32_at(f, footer + 8, 3);  // train AT1
       },
       "checksum mismatch"},
      {"version 2", [&](std::string& f) { put_u32_at(f, footer, 2); },
       "format version 2, this builder reads version 1"},
      {"a size of 4 GiB - 1", [&](std::string& f) { put_u32_at(f, footer + 12, 0xFFFFFFFFu); },
       "the footer announces 4294967338 bytes of scenario data, but only " +
           std::to_string(footer) + " bytes precede it"},
      {"every size huge (the sum passes 32 bits)",
       [&](std::string& f) {
         // Sizes are summed in 64 bits. The other six pieces of the small scenario total 43 bytes,
         // so one size of 0xFFFFFFFF announces 4294967338, and seven of them announce 7 ×
         // 4294967295 = 30064771065 rather than a wrapped 32-bit sum.
         for (std::size_t i = 0; i < kPayloadPieces; ++i)
           put_u32_at(f, footer + 4 + 4 * i, 0xFFFFFFFFu);
       },
       "the footer announces 30064771065 bytes of scenario data, but only " +
           std::to_string(footer) + " bytes precede it"},
      {"the program cut away", [&](std::string& f) { f.erase(0, program.size() + 1); },
       "the footer announces " + std::to_string(payload_size) +
           " bytes of scenario data, but only " + std::to_string(payload_size - 1) +
           " bytes precede it"},
      {"a resealed name with a blank",
       [&](std::string& f) {
         // Turns "PROVA" into "PR VA" and reseals, so the name rule, not the checksum, rejects it.
         f[program.size() + 2] = ' ';
         reseal(f, payload_size);
       },
       "scenario name \"PR VA\": character 3 (0x20) is not one of A-Z a-z 0-9 _ -"},
      {"a resealed text with a control character",
       [&](std::string& f) {
         f[program.size() + 7] = '\x1b';  // first byte of the line description
         reseal(f, payload_size);
       },
       "line description, line 1, column 1: control character 0x1B"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    std::string file = good;
    r.damage(file);
    const PayloadRead read = read_payload(file);
    EXPECT_EQ(read.status, PayloadStatus::kDamaged);
    EXPECT_EQ(read.reason, r.reason);
    // Whatever check failed, no text is handed back.
    EXPECT_EQ(read.texts.scenario_name, "");
  }
}

// A packed builder's record: state, offset, size, payload CRC, own CRC.
TEST(BuilderRecord, LayoutIsFixedByteForByteAndABareRecordIsBlank) {
  // A default record is the bare one, serialized as 28 zero bytes.
  BuilderRecord r;
  EXPECT_EQ(builder_record_bytes(r), std::string(28, '\0'));
  r.packed = true;
  r.payload_offset = 0x0102030405060708u;
  r.payload_size = 0x1234;
  r.payload_crc = 0xA1B2C3D4u;
  const std::string fields(
      "PACK"                              // state
      "\x08\x07\x06\x05\x04\x03\x02\x01"  // payload offset
      "\x34\x12\x00\x00\x00\x00\x00\x00"  // payload size
      "\xD4\xC3\xB2\xA1",                 // payload CRC
      24);
  // The record's own CRC covers its first 24 bytes and closes the 28.
  const uint32_t crc = crc32(fields);
  std::string crc_bytes;
  for (int shift = 0; shift < 32; shift += 8) crc_bytes.push_back(static_cast<char>(crc >> shift));
  const std::string bytes = builder_record_bytes(r);
  EXPECT_EQ(bytes, fields + crc_bytes);

  std::string problem;
  const std::optional<BuilderRecord> back = parse_builder_record(bytes, &problem);
  ASSERT_TRUE(back) << problem;
  EXPECT_TRUE(back->packed);
  EXPECT_EQ(back->payload_offset, r.payload_offset);
  EXPECT_EQ(back->payload_size, r.payload_size);
  EXPECT_EQ(back->payload_crc, r.payload_crc);
  const std::optional<BuilderRecord> bare = parse_builder_record(std::string(28, '\0'), &problem);
  ASSERT_TRUE(bare);
  EXPECT_FALSE(bare->packed);
}

TEST(BuilderRecord, AnyDamagedByteIsRefused) {
  BuilderRecord packed;
  packed.packed = true;
  packed.payload_offset = 5000;
  packed.payload_size = 700;
  packed.payload_crc = 0xCAFEF00Du;
  const std::string good = builder_record_bytes(packed);
  std::string bare_with_a_byte(28, '\0');
  bare_with_a_byte[10] = 1;
  const std::pair<std::string, const char*> rows[] = {
      {good.substr(0, 27), "the program's record of its scenario data is cut"},
      {std::string("PACJ") + good.substr(4),
       "the program's record of its scenario data is damaged (unknown state)"},
      {good.substr(0, 5) + "\x14" + good.substr(6),  // offset 5000 read as 5140
       "the program's record of its scenario data is damaged (checksum mismatch)"},
      {good.substr(0, 27) + static_cast<char>(good[27] ^ 0x40),
       "the program's record of its scenario data is damaged (checksum mismatch)"},
      {bare_with_a_byte,
       "the program's record of its scenario data is damaged (bare, but not blank)"},
  };
  // A wrong state is reported ahead of the checksum, and an all-zero state is refused for any
  // other set byte rather than for its CRC.
  for (const auto& [bytes, message] : rows) {
    SCOPED_TRACE(message);
    std::string problem;
    EXPECT_FALSE(parse_builder_record(bytes, &problem));
    EXPECT_EQ(problem, message);
  }
}

TEST(BuilderRecord, IsFoundRightAfterTheFirstWholeMark) {
  const std::string mark = std::string(kBuilderMarkHead) + std::string(kBuilderMarkTail);
  const std::string record(kBuilderRecordSize, '\0');
  // Returns the offset just past the mark, where the record begins: 2 for "MZ" plus the mark's
  // length.
  EXPECT_EQ(find_builder_record("MZ" + mark + record), 2 + mark.size());
  // A head without its tail is passed over; only the first whole mark counts.
  EXPECT_EQ(find_builder_record("MZ" + std::string(kBuilderMarkHead) + "x" + mark + record + mark +
                                record),
            2 + kBuilderMarkHead.size() + 1 + mark.size());
  // A mark with fewer than kBuilderRecordSize bytes after it gives npos, as does a tail with no
  // head.
  EXPECT_EQ(find_builder_record("MZ" + mark + record.substr(1)), std::string_view::npos);
  EXPECT_EQ(find_builder_record("MZ" + std::string(kBuilderMarkTail) + record),
            std::string_view::npos);
}

// A builder program with its mark and a record, as pack makes it.
struct PackedFile {
  std::string program;
  std::string payload;
  BuilderRecord record;
  std::string file() const { return program + payload; }
};

PackedFile packed_file() {
  PackedFile f;
  f.program = "MZ program " + std::string(kBuilderMarkHead) + std::string(kBuilderMarkTail);
  // A zeroed slot holds the record's place, because payload_offset is the program's final length,
  // known only once " more program" is appended; the same-sized replacement leaves that length
  // unchanged.
  const std::size_t at = f.program.size();
  f.program += std::string(kBuilderRecordSize, '\0') + " more program";
  f.payload = payload_bytes(small_scenario());
  // The record's CRC covers the whole payload, footer and magic included.
  f.record = {true, f.program.size(), f.payload.size(), crc32(f.payload)};
  f.program.replace(at, kBuilderRecordSize, builder_record_bytes(f.record));
  return f;
}

PayloadRead read_recorded(const BuilderRecord& record, std::string_view file) {
  return read_recorded_payload(record, file.size(),
                               [file](uint64_t offset, std::size_t n, char* out) {
                                 // Any range that runs past the file's end is refused rather than
                                 // copied in part; offset is checked first, so the subtraction
                                 // cannot wrap.
                                 if (offset > file.size() || n > file.size() - offset) return false;
                                 file.copy(out, n, static_cast<std::size_t>(offset));
                                 return true;
                               });
}

TEST(RecordedPayload, IsReadWhereTheRecordPutsItWhateverFollows) {
  const PackedFile f = packed_file();
  // Bytes appended after the payload are ignored, since the record, not the file's end, says where
  // the payload lies.
  for (const std::string& file : {f.file(), f.file() + "a signature appended later"}) {
    SCOPED_TRACE(file.size());
    const PayloadRead r = read_recorded(f.record, file);
    ASSERT_EQ(r.status, PayloadStatus::kValid) << r.reason;
    EXPECT_EQ(r.payload_offset, f.program.size());
    EXPECT_EQ(r.texts.scenario_name, "PROVA");
    EXPECT_EQ(r.texts.text(TextKind::kTimetableSheet), "\t7.45\r\n");
  }
}

// A download cut short, a flipped byte: with a record that says packed none
// of them passes for a bare builder, whichever footer field the end falls in.
TEST(RecordedPayload, ACutOrDamagedEndIsDamageNeverNoPayload) {
  const PackedFile f = packed_file();
  const std::string good = f.file();
  // magic is where the 8 magic bytes start, and footer_crc is the 4 CRC bytes just before them.
  const std::size_t magic = good.size() - kPayloadMagic.size();
  const std::size_t footer_crc = magic - 4;
  struct Row {
    const char* what;
    std::string file;
    std::string reason;
  };
  auto flipped = [&](std::size_t at) {
    std::string s = good;
    s[at] ^= 0x01;
    return s;
  };
  const std::string cut =
      " before the end of its scenario data (cut short, e.g. by an "
      "interrupted download)";
  const Row rows[] = {
      {"cut by 1 (in the magic)", good.substr(0, good.size() - 1), "the file ends 1 byte" + cut},
      {"cut by 8 (the whole magic)", good.substr(0, good.size() - 8),
       "the file ends 8 bytes" + cut},
      {"cut by 40 (in the sizes)", good.substr(0, good.size() - 40),
       "the file ends 40 bytes" + cut},
      {"cut by 100 (in the texts)", good.substr(0, good.size() - 100),
       "the file ends 100 bytes" + cut},
      {"the whole payload gone", f.program,
       "the file ends " + std::to_string(f.payload.size()) + " bytes" + cut},
      {"cut inside the program", f.program.substr(0, 20),
       "the file ends inside the program, " + std::to_string(f.program.size() - 20) +
           " bytes before its scenario data would start (cut short, e.g. by an interrupted "
           "download)"},
      {"a flipped magic byte", flipped(magic + 2), "checksum mismatch"},
      {"a flipped footer checksum byte", flipped(footer_crc), "checksum mismatch"},
      {"a flipped text byte", flipped(f.program.size() + 9), "checksum mismatch"},
  };
  // The record gives the payload's size, so a short file is reported by the bytes missing: a cut
  // of 40 lands in the footer's sizes, 100 in the texts, and a cut into the program gives the
  // distance to the payload's start. A flipped byte anywhere in the payload, magic included, fails
  // the record's CRC.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const PayloadRead read = read_recorded(f.record, r.file);
    EXPECT_EQ(read.status, PayloadStatus::kDamaged);
    EXPECT_EQ(read.reason, r.reason);
    EXPECT_EQ(read.texts.scenario_name, "");
  }
}

// Records that disagree with what they announce, though their CRC holds.
TEST(RecordedPayload, ARecordThatDisagreesWithItsBytesIsDamage) {
  const PackedFile f = packed_file();
  BuilderRecord small = f.record;
  // 43 bytes, one short of kFooterSize.
  small.payload_size = kFooterSize - 1;
  // Two stray bytes before the payload, counted and checksummed by the
  // record, but not by the footer.
  const std::string stray = "xy" + f.payload;
  // The size and CRC match the stray bytes exactly, so only the footer's own sizes reveal the two
  // extra bytes.
  const BuilderRecord wide{true, f.program.size(), stray.size(), crc32(stray)};
  // A footer-less tail with a matching CRC.
  const std::string plain(60, 'p');
  const BuilderRecord footless{true, f.program.size(), plain.size(), crc32(plain)};
  EXPECT_EQ(read_recorded(small, f.file()).reason,
            "the program's record announces 43 bytes of scenario data, too few for its footer");
  EXPECT_EQ(read_recorded(wide, f.program + stray).reason,
            "the footer accounts for " + std::to_string(f.payload.size()) + " of the " +
                std::to_string(stray.size()) + " bytes the program's record announces");
  // 60 bytes leave room for a footer and pass the record's CRC, but no magic ends them.
  EXPECT_EQ(read_recorded(footless, f.program + plain).reason, "the scenario data has no footer");
}

// What unpack and pack see of a whole file: the record through the mark.
TEST(BuilderFile, TellsTheProgramsEndAndWhetherItIsABuilder) {
  const PackedFile f = packed_file();
  const std::size_t record_at = f.program.find(" more program") - kBuilderRecordSize;
  {
    const BuilderFile b = read_builder_file(f.file());
    EXPECT_EQ(b.payload.status, PayloadStatus::kValid);
    EXPECT_EQ(b.record_at, record_at);
    // For a valid file program_end is the payload's start.
    EXPECT_EQ(b.program_end, f.program.size());
  }
  {
    // Damaged but its record whole: the program's end is still known.
    const BuilderFile b = read_builder_file(f.file().substr(0, f.file().size() - 8));
    EXPECT_EQ(b.payload.status, PayloadStatus::kDamaged);
    EXPECT_EQ(b.record_at, record_at);
    EXPECT_EQ(b.program_end, f.program.size());
  }
  {
    // A bare builder: no payload, the whole file its program.
    std::string bare = f.program;
    bare.replace(record_at, kBuilderRecordSize, std::string(kBuilderRecordSize, '\0'));
    const BuilderFile b = read_builder_file(bare);
    EXPECT_EQ(b.payload.status, PayloadStatus::kNone);
    EXPECT_EQ(b.record_at, record_at);
    EXPECT_EQ(b.program_end, bare.size());
    // A bare record still takes a footer at the end, as before records.
    const BuilderFile footed = read_builder_file(bare + f.payload);
    EXPECT_EQ(footed.payload.status, PayloadStatus::kValid);
    EXPECT_EQ(footed.program_end, bare.size());
  }
  {
    // A damaged record: nothing can be told.
    std::string file = f.file();
    // This byte lies in the record's payload-offset field, so its CRC fails and program_end is
    // left empty.
    file[record_at + 6] ^= 0x10;
    const BuilderFile b = read_builder_file(file);
    EXPECT_EQ(b.payload.status, PayloadStatus::kDamaged);
    EXPECT_EQ(b.payload.reason,
              "the program's record of its scenario data is damaged (checksum mismatch)");
    EXPECT_FALSE(b.program_end);
  }
  {
    // The mark only in an author's text: no builder.
    ScenarioTexts s = small_scenario();
    s.text(TextKind::kNotes) = std::string(kBuilderMarkHead) + std::string(kBuilderMarkTail) +
                               std::string(kBuilderRecordSize, '0');
    const std::string file = "MZ other program" + payload_bytes(s);
    // The mark sits only inside the payload's notes, followed by '0' characters; no record
    // position is reported, and the footer alone puts program_end at 16, the length of "MZ other
    // program".
    const BuilderFile b = read_builder_file(file);
    EXPECT_EQ(b.payload.status, PayloadStatus::kValid);
    EXPECT_EQ(b.record_at, std::string_view::npos);
    EXPECT_EQ(b.program_end, 16u);
  }
}

TEST(Payload, AFailedReadIsNoDamage) {
  const std::string file = "MZ" + payload_bytes(small_scenario());
  int calls = 0;
  // The reader form takes the file's size and a callback that fills out with n bytes from offset,
  // returning false when it cannot.
  const PayloadRead r = read_payload(file.size(), [&](uint64_t offset, std::size_t n, char* out) {
    // The footer reads, the payload does not.
    if (++calls > 1) return false;
    std::string_view(file).copy(out, n, offset);
    return true;
  });
  // A failed read is kUnreadable, kept apart from kDamaged.
  EXPECT_EQ(r.status, PayloadStatus::kUnreadable);
  EXPECT_EQ(r.reason, "cannot read the scenario data in the program's file");
  // The file-based reader gives the same status when the path cannot be read, here with a bare
  // record.
  EXPECT_EQ(read_payload_file("/nonexistent/scenario_builder", BuilderRecord{}).status,
            PayloadStatus::kUnreadable);
}

}  // namespace
}  // namespace scenario
