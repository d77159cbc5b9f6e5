#pragma once

#include <string>

namespace scenario::authoring {

/// The page of check's rules as Markdown: what an error and a warning mean,
/// then every rule of check_rules() with its anchor, severity, meaning,
/// example, fix and the builder's codes it tells. docs/check-rules.md is
/// exactly this text.
std::string check_rules_markdown();

}  // namespace scenario::authoring
