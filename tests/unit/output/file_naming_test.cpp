/*
 * Checks the pure path builder that derives each scenario file's path from a folder, a separator
 * character, a scenario name and a train code. It also checks the reverse lookup that tells a
 * compiled file's format from its name alone.
 */
#include "output/file_naming.h"

#include <gtest/gtest.h>

namespace scenario {
namespace {

TEST(FileNaming, JoinsDirectorySeparatorAndOwnName) {
  const ScenarioFiles f = scenario_files("C:\\giochi", '\\', "LORVENA", "KQ3390");
  EXPECT_EQ(f.line_description, "C:\\giochi\\LORVENA_linea.txt");
  EXPECT_EQ(f.train_description, "C:\\giochi\\LORVENA_KQ3390-.txt");
  EXPECT_EQ(f.notes, "C:\\giochi\\LORVENA_KQ3390_note.txt");
  EXPECT_EQ(f.slowdown_order, "C:\\giochi\\LORVENA_KQ3390_rallentamenti.txt");
  EXPECT_EQ(f.timetable_sheet, "C:\\giochi\\LORVENA_KQ3390_scheda_treno.txt");
  EXPECT_EQ(f.line_plan, "C:\\giochi\\LORVENA_linea.dat");
  EXPECT_EQ(f.train_file, "C:\\giochi\\LORVENA_KQ3390.sim");
  EXPECT_EQ(f.cell_grid, "C:\\giochi\\LORVENA_KQ3390.dat");
}

TEST(FileNaming, AddsTheSeparatorEvenAfterARootDirectory) {
  // The separator is appended unconditionally, so a folder that already ends in one yields two in
  // a row.
  EXPECT_EQ(scenario_files("X:\\", '\\', "A", "B").cell_grid, "X:\\\\A_B.dat");
}

TEST(FileNaming, TheFormatOfACompiledFileIsChosenByName) {
  // Only the suffix decides: "_linea.dat" is a line plan, any other ".dat" a cell grid, ".sim" a
  // train file, and a text output is kUnknown.
  EXPECT_EQ(format_from_name("out/LORVENA_linea.dat"), CompiledFormat::kLinePlan);
  EXPECT_EQ(format_from_name("out/LORVENA_KQ3390.sim"), CompiledFormat::kTrainFile);
  EXPECT_EQ(format_from_name("out/LORVENA_KQ3390.dat"), CompiledFormat::kCellGrid);
  EXPECT_EQ(format_from_name("out/LORVENA_linea.txt"), CompiledFormat::kUnknown);
}

}  // namespace
}  // namespace scenario
