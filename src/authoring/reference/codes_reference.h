#pragma once

#include <string>

namespace scenario::authoring {

/// The page of codes and outcomes as Markdown: what the builder does with a
/// fault, one row per code of kErrorCodes with the check rule that tells it,
/// the two faults without a code, and the builder's exit statuses.
/// docs/codes.md is exactly this text.
std::string codes_markdown();

}  // namespace scenario::authoring
