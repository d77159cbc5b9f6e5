#pragma once

#include <string_view>

namespace scenario::tools {

// The preview page's files, byte for byte as they are beside this header;
// each is made into a source file when the tool is built.

/// preview.html: the page, with a marker where each of the others and the
/// data go.
std::string_view preview_page_html();
/// preview.css, the page's style.
std::string_view preview_page_css();
/// preview.js, the page's script.
std::string_view preview_page_js();

// The markers of preview.html, in the order they stand there, each once.
// The style's and the script's are whole lines, so that the template stays
// a page a browser opens as it is.
inline constexpr std::string_view kPageStyleMarker = "/* preview.css */\n";
/// The data element's content: the page's data replaces it.
inline constexpr std::string_view kPageDataMarker = "{}";
/// Stays in a file; "const LIVE = true;" in a page the server follows.
inline constexpr std::string_view kPageLiveMarker = "const LIVE = false;";
inline constexpr std::string_view kPageScriptMarker = "// preview.js\n";

}  // namespace scenario::tools
