#include "tools/preview/page.h"

namespace scenario::tools {

std::string preview_page(const std::string& data_json, bool live) {
  // The data sits in a script element of its own type, which the parser reads
  // as raw text: "</script" ends it wherever it stands, and "<!--" followed
  // by "<script" hides the real end, so that the page's own script turns into
  // data. No '<' may reach the element, whatever a text or a file name holds;
  // '>' and '&' go the same way, so that no markup of any kind is left in it.
  // In JSON the three occur only inside strings, where \uXXXX may stand for
  // any character: the data parses to the same values.
  std::string safe;
  safe.reserve(data_json.size() + data_json.size() / 16);
  for (const char ch : data_json) {
    switch (ch) {
      case '<':
        safe += "\\u003c";
        break;
      case '>':
        safe += "\\u003e";
        break;
      case '&':
        safe += "\\u0026";
        break;
      default:
        safe += ch;
    }
  }
  std::string page;
  page.reserve(safe.size() + 100000);
  page += kPreviewHtmlHead;
  page += "<style>\n";
  page += kPreviewCss;
  page += "</style>\n</head>\n";
  page += kPreviewHtmlBody;
  page += "<script id=\"route-data\" type=\"application/json\">";
  page += safe;
  page += "</script>\n<script>\nconst LIVE = ";
  page += live ? "true" : "false";
  page += ";\n";
  page += preview_script();
  page += "</script>\n</body>\n</html>\n";
  return page;
}

}  // namespace scenario::tools
