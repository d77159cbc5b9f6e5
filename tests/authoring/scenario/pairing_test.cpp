/*
 * Pins down how a line text and a train text are paired by name alone, in two layouts: a folder
 * holding line.txt and train.txt, or flat names Scenario_linea.txt and Scenario_Code-.txt.
 * text_role classifies one name, partner_names picks the other texts of the same layout out of a
 * folder listing, and implied_names takes the two paths of a pair and derives the scenario name
 * and train code. A folder pair takes its scenario from the shared parent folder and the train
 * code T1. A flat pair takes both from the names, and a pair whose parts do not agree gives
 * nothing.
 */
#include "authoring/scenario/pairing.h"

#include <gtest/gtest.h>

namespace scenario::authoring {
namespace {

// Matching is case-sensitive and needs the exact tail: a train name without its trailing '-',
// another extension, or an empty scenario or train code gives kOther.
TEST(Pairing, RoleComesFromTheNameAlone) {
  struct Case {
    const char* name;
    TextRole role;
  } cases[] = {
      {"line.txt", TextRole::kLine},
      {"train.txt", TextRole::kTrain},
      {"Valle_linea.txt", TextRole::kLine},
      {"Valle_R12-.txt", TextRole::kTrain},
      {"A_B_C-.txt", TextRole::kTrain},
      {"_linea.txt", TextRole::kOther},   // no scenario before the tail
      {"Valle_-.txt", TextRole::kOther},  // no train code
      {"_R12-.txt", TextRole::kOther},
      {"Valle_R12.txt", TextRole::kOther},
      {"Valle_linea.dat", TextRole::kOther},
      {"notes.txt", TextRole::kOther},
      {"Line.txt", TextRole::kOther},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(text_role(c.name), c.role);
  }
}

// A_B_R1-.txt splits as train R1 of A_B or as train B_R1 of A, so the line texts of both scenarios
// list it.
TEST(Pairing, PartnersAreTheOtherTextOfTheLayout) {
  const std::vector<std::string> folder = {"A_B_linea.txt", "A_B_R1-.txt", "A_linea.txt",
                                           "A_X-.txt",      "C_R1-.txt",   "notes.txt",
                                           "train.txt"};
  struct Case {
    const char* name;
    std::vector<std::string> partners;
  } cases[] = {
      {"line.txt", {"train.txt"}},
      {"train.txt", {"line.txt"}},
      // The longest scenario name first: A_B_C-.txt is train C of A_B, or B_C of A.
      {"A_B_C-.txt", {"A_B_linea.txt", "A_linea.txt"}},
      {"A_R1-.txt", {"A_linea.txt"}},
      // Only the trains of this scenario, in the folder's order; A_B_R1 is
      // train B_R1 of A as well.
      {"A_linea.txt", {"A_B_R1-.txt", "A_X-.txt"}},
      {"A_B_linea.txt", {"A_B_R1-.txt"}},
      {"Z_linea.txt", {}},
      {"notes.txt", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(partner_names(c.name, folder), c.partners);
  }
}

TEST(Pairing, ImpliedNamesFollowTheLayout) {
  struct Case {
    const char* line;
    const char* train;
    std::optional<ImpliedNames> names;
  } cases[] = {
      {"sc/Valle/line.txt", "sc/Valle/train.txt", ImpliedNames{"Valle", "T1", true}},
      {"sc/Valle//line.txt", "sc/Valle/train.txt", ImpliedNames{"Valle", "T1", true}},
      {"line.txt", "train.txt", ImpliedNames{".", "T1", true}},
      {"a/Valle/line.txt", "b/Valle/train.txt", std::nullopt},
      {"/line.txt", "/train.txt", ImpliedNames{".", "T1", true}},
      {"d/Valle_linea.txt", "e/Valle_R12-.txt", ImpliedNames{"Valle", "R12", false}},
      {"A_B_linea.txt", "A_B_C-.txt", ImpliedNames{"A_B", "C", false}},
      {"Valle_linea.txt", "Monte_R12-.txt", std::nullopt},
      {"Valle_linea.txt", "Valle_-.txt", std::nullopt},
      {"line.txt", "Valle_R12-.txt", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.line) + " " + c.train);
    // A backslash is the host separator here, yet forward-slash paths still split; a doubled slash
    // gives no empty folder, and a bare name's folder is ".".
    const std::optional<ImpliedNames> got = implied_names(c.line, c.train, '\\');
    ASSERT_EQ(got.has_value(), c.names.has_value());
    if (!got) continue;
    EXPECT_EQ(got->scenario_name, c.names->scenario_name);
    EXPECT_EQ(got->train_code, c.names->train_code);
    EXPECT_EQ(got->from_folder, c.names->from_folder);
  }
  // The host's separator splits as '/' does.
  const std::optional<ImpliedNames> windows =
      implied_names("C:\\sc\\Valle\\line.txt", "C:\\sc\\Valle\\train.txt", '\\');
  ASSERT_TRUE(windows);
  EXPECT_EQ(windows->scenario_name, "Valle");
}

}  // namespace
}  // namespace scenario::authoring
