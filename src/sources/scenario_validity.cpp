/*
 * Checks a scenario's two names and five texts against the rules a carried scenario must keep, and
 * turns each breach into a message with its place. name_problem and text_problems work alone.
 * text_problem keeps a text's first fault, and validate_scenario gathers the name problems and
 * those first faults into one list.
 */
#include "sources/scenario_validity.h"

#include <cstdio>

#include "sources/scenario_data.h"
#include "sources/text_lines.h"

namespace scenario {
namespace {

bool name_character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Compares an ASCII-uppercased copy, so "con" matches. COM and LPT count only with one digit 1-9
// as the fourth and last character, so "COM0" and "LPT10" pass.
bool reserved_device_name(std::string_view name) {
  std::string u;
  for (const char c : name) u.push_back(upper(c));
  if (u == "CON" || u == "PRN" || u == "AUX" || u == "NUL") return true;
  return u.size() == 4 && (u.starts_with("COM") || u.starts_with("LPT")) && u[3] >= '1' &&
         u[3] <= '9';
}

std::string hex_byte(unsigned char b) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "0x%02X", b);
  return buffer;
}

}  // namespace

std::string_view text_title(TextKind kind) {
  switch (kind) {
    case TextKind::kLineDescription:
      return "line description";
    case TextKind::kTrainDescription:
      return "train description";
    case TextKind::kNotes:
      return "notes";
    case TextKind::kSlowdownOrder:
      return "slow-down order";
    case TextKind::kTimetableSheet:
      return "timetable sheet";
  }
  // Reached only for a value outside the five kinds, which a cast from a number can produce.
  return "text";
}

// Reports only the first breach, tested in this order: empty, too long, the first character
// outside the set (1-based: "ab c" gives character 3 (0x20)), then a reserved name.
std::optional<std::string> name_problem(std::string_view name) {
  if (name.empty()) return "empty";
  if (name.size() > kMaxNameLength) {
    return std::to_string(name.size()) + " characters, at most " + std::to_string(kMaxNameLength) +
           " allowed";
  }
  for (size_t i = 0; i < name.size(); ++i) {
    if (!name_character(name[i])) {
      return "character " + std::to_string(i + 1) + " (" +
             hex_byte(static_cast<unsigned char>(name[i])) + ") is not one of A-Z a-z 0-9 _ -";
    }
  }
  if (reserved_device_name(name)) return "a device name that Windows reserves";
  return std::nullopt;
}

std::vector<TextProblem> text_problems(std::string_view text) {
  std::vector<TextProblem> problems;
  size_t line = 1;
  size_t line_start = 0;
  // The line whose bytes have had their fault reported already.
  size_t faulty_line = 0;
  bool too_many_told = false;
  auto add = [&](size_t column, std::string message, TextFault fault) {
    problems.push_back(TextProblem{line, column, std::move(message), fault});
  };
  // Gets the offset where the line's bytes stop, before any CR, so the end-marker comparison sees
  // the line without its end; the fault takes the line's own number before the count moves on.
  auto line_ended = [&](size_t end, size_t next) {
    if (text.substr(line_start, end - line_start) == kEndMarker) {
      add(1, "the line \"" + std::string(kEndMarker) + "\" would end the text where it stands",
          TextFault::kEndMarkerLine);
    }
    ++line;
    line_start = next;
  };
  // At most one byte fault per line: a control character at column 2 and an undefined byte at
  // column 9 of one line report only column 2.
  auto byte_fault = [&](size_t column, std::string message, TextFault fault) {
    if (faulty_line == line) return;
    faulty_line = line;
    add(column, std::move(message), fault);
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (line > kMaxTextLines && !too_many_told) {
      too_many_told = true;
      add(1, "more than " + std::to_string(kMaxTextLines) + " lines", TextFault::kTooManyLines);
    }
    const size_t column = i - line_start + 1;
    if (b == '\n') {
      line_ended(i, i + 1);
    } else if (b == '\r') {
      if (i + 1 >= text.size() || text[i + 1] != '\n') {
        byte_fault(column, "carriage return not followed by a line feed",
                   TextFault::kLoneCarriageReturn);
        continue;
      }
      // Both bytes of CR LF end the line; ++i skips the LF so it is not taken for a second line
      // end.
      line_ended(i, i + 2);
      ++i;
    } else if ((b < 0x20 && b != '\t') || b == 0x7F) {
      byte_fault(column, "control character " + hex_byte(b), TextFault::kControlCharacter);
    } else if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) {
      byte_fault(column, "byte " + hex_byte(b) + " is not a character of code page 1252",
                 TextFault::kUndefinedByte);
    }
  }
  // After a final line end, line_start equals the size, so no empty extra line is tested.
  if (line_start < text.size()) {
    // The last line without its end (its length was counted in the loop).
    line_ended(text.size(), text.size());
  }
  return problems;
}

std::optional<TextProblem> text_problem(std::string_view text) {
  std::vector<TextProblem> problems = text_problems(text);
  if (problems.empty()) return std::nullopt;
  return std::move(problems.front());
}

std::vector<std::string> validate_scenario(const ScenarioTexts& s) {
  std::vector<std::string> problems;
  if (auto p = name_problem(s.scenario_name)) {
    problems.push_back("scenario name \"" + s.scenario_name + "\": " + *p);
  }
  if (auto p = name_problem(s.train_code)) {
    problems.push_back("train code \"" + s.train_code + "\": " + *p);
  }
  for (size_t k = 0; k < kTextCount; ++k) {
    if (auto p = text_problem(s.texts[k])) {
      problems.push_back(std::string(text_title(static_cast<TextKind>(k))) + ", line " +
                         std::to_string(p->line) + ", column " + std::to_string(p->column) + ": " +
                         p->message);
    }
  }
  return problems;
}

std::string crlf_text(std::string_view text) {
  std::string out;
  // Room for one extra byte per 16, a guess at the CRs the lines gain; the string grows past it
  // when needed.
  out.reserve(text.size() + text.size() / 16 + 2);
  for (const std::string_view line : split_lines(text)) {
    out.append(line);
    out.append("\r\n");
  }
  return out;
}

}  // namespace scenario
