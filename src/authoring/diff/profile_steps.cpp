#include "authoring/diff/profile_steps.h"

namespace scenario::authoring {

int64_t profile_end_cell(const std::vector<LintedRow>&) { return 0; }
Profile speed_profile(const std::vector<LintedRow>&, int64_t end_cell) { return {{}, end_cell}; }
Profile gradient_profile(const std::vector<LintedRow>&, int64_t end_cell) { return {{}, end_cell}; }
Profile adhesion_profile(const std::vector<LintedRow>&, int64_t end_cell) { return {{}, end_cell}; }
Profile montagna_profile(const std::vector<LintedRow>&, int64_t end_cell) { return {{}, end_cell}; }
Profile curve_profile(const std::vector<LintedRow>&, int32_t) { return {}; }
Profile cell_profile(const std::vector<Run>&) { return {}; }
std::vector<Stretch> compare_profiles(const Profile&, const Profile&, int64_t) { return {}; }

}  // namespace scenario::authoring
