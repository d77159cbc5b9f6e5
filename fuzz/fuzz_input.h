// The layout of one input of the compile fuzzers, and of every seed in
// fuzz/corpus: one flag byte ('0' builds without the line plan, '-' with it
// but with no line description file at all, anything else with the plan),
// then the line description, then optionally a separator line "=====" and
// the train description. Without a separator there is no train description
// file at all, which the compile step must survive as well.
//
// Header only, so that a test reads the seeds exactly as the fuzzers do.

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace fuzz {

/// One input taken apart; the texts are views into it.
struct Input {
  int32_t write_plan = 1;
  bool line_given = true;
  bool train_given = false;
  std::string_view line_text;
  std::string_view train_text;
};

/// Bigger inputs add nothing the mutator cannot reach with small ones, and
/// keep single runs slow.
constexpr size_t kMaxInput = 64 * 1024;

/// The input's parts; nothing for an empty input or one above kMaxInput.
inline std::optional<Input> split_input(std::string_view data) {
  if (data.empty() || data.size() > kMaxInput) return std::nullopt;
  Input in;
  in.write_plan = data[0] == '0' ? 0 : 1;
  in.line_given = data[0] != '-';
  const std::string_view rest = data.substr(1);
  in.line_text = rest;
  // The separator is a line of its own: "=====" at the start of the input or
  // right after a line end. What follows it on its line is dropped.
  size_t sep = rest.starts_with("=====") ? 0 : rest.find("\n=====");
  if (sep != std::string_view::npos) {
    if (rest[sep] == '\n') ++sep;
    in.line_text = rest.substr(0, sep);  // keeps the last line's end
    const size_t after = rest.find('\n', sep);
    in.train_text = after == std::string_view::npos ? std::string_view() : rest.substr(after + 1);
    in.train_given = true;
  }
  return in;
}

inline std::optional<Input> split_input(const uint8_t* data, size_t size) {
  return split_input(std::string_view(reinterpret_cast<const char*>(data), size));
}

}  // namespace fuzz
