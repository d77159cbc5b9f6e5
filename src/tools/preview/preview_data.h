#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tools/preview/preview_command.h"

namespace scenario {
struct CompileWorkspace;
}

namespace scenario::tools {

/// The page's data as one JSON document: the compiled model (cells as
/// objects and profiles, station table, the plan at several resolutions)
/// and the rows as written, all from one compile of the two texts, and
/// check_texts' diagnostics, errors and warnings. The paths only name the
/// texts in the page. The compiles run in `workspace` when given (a caller
/// that compiles on every save keeps one). `version`, the live page's
/// counter, is the last member.
std::string preview_data_json(const std::string& line_text, const std::string& train_text,
                              const PreviewRequest& req, CompileWorkspace* workspace = nullptr,
                              std::optional<uint64_t> version = std::nullopt);

/// The live page's data while a text cannot be read: `last_good` (the data
/// of the last texts that could be read, its version dropped; empty before
/// any) with `why` as its read error and no diagnostics, so that the page
/// lists only that; `version` last, as in preview_data_json.
std::string unreadable_data_json(const std::string& last_good, const std::string& why,
                                 const PreviewRequest& req,
                                 std::optional<uint64_t> version = std::nullopt);

}  // namespace scenario::tools
