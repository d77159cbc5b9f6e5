#include "tools/scenario_names.h"

#include <optional>

#include "authoring/text/shown_text.h"
#include "authoring/text/text_encoding.h"
#include "sources/scenario_validity.h"

namespace scenario::tools {

bool usable_name(std::string_view option, const std::string& name, std::ostream& err) {
  const std::optional<std::string> problem = name_problem(name);
  if (!problem) return true;
  err << "scenario_tool: ";
  if (name.empty()) {
    err << option << " is empty";
  } else {
    // The name as given may hold anything: a line end or an escape would
    // garble the terminal.
    err << option << " " << authoring::escape_controls(authoring::shown_message("\"" + name + "\""))
        << ": " << *problem;
  }
  err << "; a scenario name or train code is 1 to " << kMaxNameLength
      << " characters from A-Z a-z 0-9 _ -, and not a device name of Windows (pack and the "
         "builder refuse any other)\n";
  return false;
}

}  // namespace scenario::tools
