#pragma once

#include <string>

namespace scenario::tools {

/// The self-contained page around `data_json`: page/preview.html with the
/// style, the script and the data in place of its markers. `live`: the page
/// follows the server's event stream.
std::string preview_page(const std::string& data_json, bool live);

}  // namespace scenario::tools
