#pragma once

#include <span>
#include <string_view>

namespace scenario::authoring {

/// A small scenario of its own for an author to start from: 12 km, a stop
/// and a station passed between the two ends, signals, a slow-down, a speed
/// board, a text board, a change of line speed, a gradient and two curves.
/// It checks with no problem and compiles without a code. Its texts are
/// tables of literal lines closed by the end marker, as a carried
/// scenario's are; the two documents are not among them, since they are
/// made from the train text.
struct StarterScenario {
  std::span<const std::string_view> line_description;
  std::span<const std::string_view> train_description;
  std::span<const std::string_view> notes;
  // What the documents show and the train text does not hold.
  std::string_view train_number;
  std::string_view category;
  std::string_view blocked_mass;
  std::string_view speed_class;
};

const StarterScenario& starter_scenario();

}  // namespace scenario::authoring
