#pragma once

#include <string>

namespace scenario::tools {

/// The self-contained page around `data_json`. `live`: the page follows the
/// server's event stream.
std::string preview_page(const std::string& data_json, bool live);

/// The page's own script, style and markup, kept apart from the data.
extern const char* const kPreviewHtmlHead;
extern const char* const kPreviewCss;
extern const char* const kPreviewHtmlBody;
const std::string& preview_script();

}  // namespace scenario::tools
