// The page around its data: preview.html, with the style, the script and
// the data in place of its markers.

#include "tools/preview/preview_page.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tools/preview/page/page_files.h"

namespace scenario::tools {
namespace {

// preview.html taken apart at its markers, once: the text before each
// marker, and after the last.
using PageTemplate = std::array<std::string_view, 5>;

const PageTemplate& page_template() {
  static const PageTemplate parts = [] {
    const std::string_view html = preview_page_html();
    PageTemplate t;
    size_t from = 0, i = 0;
    for (const std::string_view marker :
         {kPageStyleMarker, kPageDataMarker, kPageLiveMarker, kPageScriptMarker}) {
      const size_t at = html.find(marker, from);
      // A marker twice, or out of order, would put a part in the wrong
      // place; the page tests build the page and meet this first.
      if (at == std::string_view::npos || html.find(marker) != at ||
          html.find(marker, at + 1) != std::string_view::npos) {
        throw std::logic_error("preview.html must hold \"" + std::string(marker) +
                               "\" once, after the markers before it");
      }
      t[i++] = html.substr(from, at - from);
      from = at + marker.size();
    }
    t[i] = html.substr(from);
    return t;
  }();
  return parts;
}

}  // namespace

std::string preview_page(const std::string& data_json, bool live) {
  const PageTemplate& t = page_template();
  const std::string_view css = preview_page_css(), script = preview_page_js();
  const std::string_view live_line = live ? "const LIVE = true;" : kPageLiveMarker;
  // The data sits in a script element of its own type, which the parser reads
  // as raw text: "</script" ends it wherever it stands, and "<!--" followed
  // by "<script" hides the real end, so that the page's own script turns into
  // data. No '<' may reach the element, whatever a text or a file name holds;
  // '>' and '&' go the same way, so that no markup of any kind is left in it.
  // In JSON the three occur only inside strings, where \uXXXX may stand for
  // any character: the data parses to the same values.
  constexpr std::string_view kMarkup = "<>&";
  const size_t escaped =
      static_cast<size_t>(std::count_if(data_json.begin(), data_json.end(), [&](char ch) {
        return kMarkup.find(ch) != std::string_view::npos;
      }));
  std::string page;
  page.reserve(t[0].size() + css.size() + t[1].size() + data_json.size() + 5 * escaped +
               t[2].size() + live_line.size() + t[3].size() + script.size() + t[4].size());
  page += t[0];
  page += css;
  page += t[1];
  size_t from = 0;
  for (size_t at; (at = data_json.find_first_of(kMarkup, from)) != std::string::npos;
       from = at + 1) {
    page.append(data_json, from, at - from);
    page += data_json[at] == '<' ? "\\u003c" : data_json[at] == '>' ? "\\u003e" : "\\u0026";
  }
  page.append(data_json, from);
  page += t[2];
  page += live_line;
  page += t[3];
  page += script;
  page += t[4];
  return page;
}

}  // namespace scenario::tools
