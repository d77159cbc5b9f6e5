#pragma once

#include <string_view>

namespace scenario::authoring {

/// A colour of the route as the tools draw it, by the key the preview page
/// knows it by.
struct RouteColour {
  std::string_view key;
  std::string_view rgb;
};

/// One palette for `draw` and the preview page (which receives it in its
/// data), so that a mark has the same colour in the picture and on the page.
/// The last five are the page's alone: the cells before a warning board, a
/// station passed without stopping, an object past the builder's stop, the
/// cells an object occupies, and the fastest run the limits allow.
inline constexpr RouteColour kRouteColours[] = {
    {"gradient", "#7a4a00"},      {"speed", "#1f4e99"},    {"slow", "#c0392b"},
    {"warning", "#e67e22"},       {"adhesion", "#2b7a2b"}, {"curveL", "#2e86c1"},
    {"curveR", "#af601a"},        {"montagna", "#7d6608"}, {"signal", "#1e8449"},
    {"board", "#1f4e99"},         {"point", "#8e44ad"},    {"text", "#7f8c8d"},
    {"station", "#c0392b"},       {"area", "#f5d5d0"},     {"problem", "#c0392b"},
    {"warnProblem", "#e67e22"},   {"plan", "#333"},        {"planFaint", "#d0d0d0"},
    {"beforeWarning", "#999999"}, {"passed", "#a6acaf"},   {"unplaced", "#c2185b"},
    {"footprint", "#0097a7"},     {"fastest", "#6c3483"},
};

/// The page's marks of what changed since an older version, and that
/// version's profiles. Kept apart from kRouteColours: a page without an
/// older version carries exactly the palette it carried before, and these
/// come in only with the comparison.
inline constexpr RouteColour kChangeColours[] = {
    {"changeAdded", "#17a589"},   {"changeRemoved", "#cb4335"}, {"changeMoved", "#2e86c1"},
    {"changeChanged", "#d68910"}, {"oldProfile", "#8e44ad"},
};

/// The colour of `key`; a key the palette lacks does not compile.
consteval std::string_view route_colour(std::string_view key) {
  for (const RouteColour& c : kRouteColours) {
    if (c.key == key) return c.rgb;
  }
  throw "no such route colour";
}

/// The plan from the start of the route to its end, in `draw`: a long
/// route crosses itself many times, and only the colour tells which strand
/// leads where.
inline constexpr std::string_view kPlanRamp[] = {"#1f4e99", "#2874a6", "#138d75", "#28b463",
                                                 "#b7950b", "#ca6f1e", "#c0392b", "#922b21"};

// The neutral parts of `draw`'s picture: the page draws its own with its
// style.
inline constexpr std::string_view kPanelFill = "#fbfbf8";
inline constexpr std::string_view kPanelEdge = "#cccccc";
inline constexpr std::string_view kInk = "#555555";  // scale bar, axis
inline constexpr std::string_view kSmallText = "#666666";
inline constexpr std::string_view kZeroLine = "#bbbbbb";
inline constexpr std::string_view kRowRule = "#eeeeee";
inline constexpr std::string_view kGridLine = "#e8e8e8";
inline constexpr std::string_view kLabelLeader = "#e6b0aa";  // from a station to its name

}  // namespace scenario::authoring
