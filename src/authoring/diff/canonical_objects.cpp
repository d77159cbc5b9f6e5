#include "authoring/diff/canonical_objects.h"

namespace scenario::authoring {

std::vector<std::string> canonical_lines(SourceOrigin::File, std::string_view) { return {}; }

}  // namespace scenario::authoring
