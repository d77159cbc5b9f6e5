#include "authoring/diff/change_words.h"

namespace scenario::authoring {

std::string km_text(int64_t) { return {}; }
std::string change_words(const Change&) { return {}; }

}  // namespace scenario::authoring
