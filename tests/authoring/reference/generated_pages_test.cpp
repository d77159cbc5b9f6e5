#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>

#include "authoring/reference/check_rules_reference.h"
#include "authoring/reference/codes_reference.h"
#include "authoring/reference/format_reference.h"
#include "support/files.h"

namespace scenario::authoring {
namespace {

// A page generated whole from the code's tables is committed, so that it
// reads on the forge and in the release; it must be what the tables give.
TEST(GeneratedPages, EachCommittedPageIsTheGeneratedOne) {
  const struct {
    const char* file;
    std::string (*generate)();
  } pages[] = {
      {"docs/description-format.md", format_reference_markdown},
      {"docs/check-rules.md", check_rules_markdown},
      {"docs/codes.md", codes_markdown},
  };
  for (const auto& p : pages) {
    SCOPED_TRACE(p.file);
    const std::string committed =
        test_support::read_file(std::string(SCENARIO_SOURCE_DIR) + "/" + p.file);
    const std::string generated = p.generate();
    if (committed == generated) continue;
    // Name the first line that differs: a whole-page diff drowns it.
    std::istringstream a(committed), b(generated);
    std::string la, lb;
    int line = 1;
    while (std::getline(a, la) && std::getline(b, lb) && la == lb) ++line;
    ADD_FAILURE() << p.file << " differs from the code's tables at line " << line
                  << ":\n  committed: " << la << "\n  generated: " << lb
                  << "\nMake it again: scripts/update-docs.sh";
  }
}

// The two pages link into each other by anchor: a rule renamed, or a code
// dropped, must not leave a link that lands nowhere.
TEST(GeneratedPages, LinksBetweenCodesAndRulesLandOnAnAnchor) {
  const struct {
    const char* from;
    std::string page;
    const char* target;
    std::string target_page;
  } pairs[] = {
      {"codes", codes_markdown(), "check-rules.md", check_rules_markdown()},
      {"check-rules", check_rules_markdown(), "codes.md", codes_markdown()},
  };
  for (const auto& p : pairs) {
    SCOPED_TRACE(p.from);
    const std::regex link(std::string("\\]\\(") + p.target + "#([a-z0-9-]+)\\)");
    int links = 0;
    for (auto it = std::sregex_iterator(p.page.begin(), p.page.end(), link);
         it != std::sregex_iterator(); ++it, ++links) {
      const std::string anchor = "<a id=\"" + (*it)[1].str() + "\"></a>";
      EXPECT_NE(p.target_page.find(anchor), std::string::npos) << (*it)[0].str();
    }
    EXPECT_GT(links, 0);
  }
}

}  // namespace
}  // namespace scenario::authoring
