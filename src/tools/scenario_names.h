#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace scenario::tools {

/// True when `name`, given with `option` ("--scenario", "--train"), keeps
/// the rule pack and the builder hold every scenario name and train code
/// to; else false after a line on `err` that names the option, quotes the
/// name and says what breaks the rule.
bool usable_name(std::string_view option, const std::string& name, std::ostream& err);

}  // namespace scenario::tools
