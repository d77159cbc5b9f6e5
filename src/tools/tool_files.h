#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace scenario::tools {

// What the commands read from disk, and how they name folders.

/// Largest description text the tools read: far above any real one (the
/// builder's texts are at most 1000 lines, the carried ones 4 and 5 KB; the
/// generated 1000 km route's, the largest real case, 25 and 26 KB).
inline constexpr uint64_t kMaxDescriptionBytes = uint64_t{64} << 20;
/// Most lines of a description text the tools read, 500 times the builder's
/// 1000: every line may be a problem that check holds and tells, so that
/// the lines, more than the bytes, decide what a text costs.
inline constexpr uint64_t kMaxDescriptionLines = 500000;

/// Largest compiled file inspect reads. The largest the builder writes is
/// the line plan of the longest route, 1000000 m: a row per metre of the
/// route and its 7000 m margin, and row 0, each an x and a y of at most 10
/// bytes, 2 x 1007001 x 10 = 20140020 bytes; a larger file cannot be one of its.
inline constexpr uint64_t kMaxCompiledBytes = uint64_t{32} << 20;

/// Reads a whole file from disk for a tool; one larger than `max_bytes` is
/// refused unread. Returns 0, or the exit status after a line on `err` that
/// names `what` and `path`: kExitNoInput when it is missing (a loop of links
/// named as such), a folder or no ordinary file, or unreadable;
/// kExitBadData when it is too large.
int read_input(const std::string& what, const std::string& path, uint64_t max_bytes,
               std::string* bytes, std::ostream& err);

/// read_input of a description text, also refused (kExitBadData) above
/// kMaxDescriptionLines lines.
int read_description(const std::string& what, const std::string& path, std::string* text,
                     std::ostream& err);

/// read_description's second half, for a text read by other means: 0, or
/// kExitBadData after a line on `err` (and `text` emptied) when it holds
/// more than kMaxDescriptionLines lines.
int description_lines_within(const std::string& what, const std::string& path, std::string* text,
                             std::ostream& err);

/// read_description of a text a folder may lack (a player's document):
/// nothing in `text` and 0 when nothing is at `path`.
int read_if_present(const std::string& what, const std::string& path,
                    std::optional<std::string>* text, std::ostream& err);

/// read_description: true when the text was read.
bool read_from_disk(const std::string& what, const std::string& path, std::string* bytes,
                    std::ostream& err);

/// Creates `dir` with its parents. Returns false and writes a line naming
/// it on `err` when that fails.
bool create_directory(const std::string& dir, std::ostream& err);

/// "dir/" and "dir//" as "dir"; "/" stays.
std::string without_trailing_separators(std::string dir);

}  // namespace scenario::tools
