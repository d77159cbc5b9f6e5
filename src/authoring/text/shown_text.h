#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace scenario::authoring {

// How an author's item is quoted back in a message. A text may hold an item
// of many megabytes; what a message shows of it stays a few hundred
// characters wide, with "…" where it is cut, while lines, columns and
// positions stay exact.

/// Widest item a message quotes, in characters, "…" included.
inline constexpr size_t kShownItemWidth = 120;
/// Widest message, in characters: the bound when its quotes do not pair up.
inline constexpr size_t kShownMessageWidth = 1000;

/// An item of the text (code page 1252) as UTF-8, its middle cut with "…"
/// when it is wider than kShownItemWidth.
std::string shown_item(std::string_view cp1252);

/// The same, kept in code page 1252 (whose 0x85 is "…"), for an item that
/// is stored as the text holds it and converted where it is shown.
std::string clipped_item(std::string_view cp1252);

/// A UTF-8 message whose quoted stretches ("...") wider than
/// kShownItemWidth are cut in their middle with "…"; a message still wider
/// than kShownMessageWidth (quotes that do not pair up) is cut in its
/// middle too. Shorter messages are returned as they are.
std::string shown_message(std::string_view utf8);

/// "…" (U+2026) in UTF-8: where shown text is cut.
inline constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

}  // namespace scenario::authoring
