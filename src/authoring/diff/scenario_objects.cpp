#include "authoring/diff/scenario_objects.h"

namespace scenario::authoring {

TextObjects objects_of(SourceOrigin::File file, std::string_view) {
  TextObjects result;
  result.file = file;
  return result;
}

}  // namespace scenario::authoring
