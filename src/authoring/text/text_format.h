#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "authoring/text/text_edit.h"
#include "compiler/diagnostic.h"

namespace scenario::authoring {

// The layout of a description text: the values of consecutive rows of one
// kind in columns, as the carried texts lay them out.
//
// Only the blanks between items change, which the builder cannot see: the
// readers skip blanks before an item, a number ends at a blank, an unquoted
// text loses its trailing blanks, and every gap keeps its one comma, so the
// same items are read in the same order. A row is laid out only when it is
// read with certainty: a kind, exactly its values, nothing after them,
// every gap one comma among blanks and tabs, no control character but a tab,
// no double quote. From the first line holding a double quote or a lone
// CR on, nothing is touched: a quoted item the readers run on across lines,
// or a line the readers cut in two, would make every later line mean
// something else. Line ends and the number of lines
// never change.
//
// A block is a run of such rows of one kind on consecutive lines. In it:
// each line's indentation, the key word, a comma right after it (the key
// padded to the block's longest), then each value after ", " in a column as
// wide as the block's widest item there, numbers and empty items aligned
// right, texts left; an item over 24 bytes does not widen its column. What
// stands after the last value (trailing blanks) stays. Formatting a
// formatted text changes nothing.

/// The edits that lay `text` out, one per gap that changes, in text order.
std::vector<TextEdit> format_edits(SourceOrigin::File file, std::string_view text);

/// `text` laid out.
std::string formatted(SourceOrigin::File file, std::string_view text);

}  // namespace scenario::authoring
