/*
 * Builds every file name of one scenario from a directory, a separator, the scenario name and a
 * train code, and tells a compiled file's format from its name's ending alone.
 */
#include "output/file_naming.h"

namespace scenario {

ScenarioFiles scenario_files(const std::string& directory, char separator,
                             const std::string& scenario_name, const std::string& train_code) {
  // The separator is added even when `directory` already ends in one.
  const std::string dir = directory + separator;
  // The per-train names share this stem: scenario A with train 12 gives A_12.
  const std::string train = scenario_name + "_" + train_code;
  ScenarioFiles f;
  f.line_description = dir + scenario_name + "_linea.txt";
  f.train_description = dir + train + "-.txt";
  f.notes = dir + train + "_" + "note.txt";
  f.slowdown_order = dir + train + "_" + "rallentamenti.txt";
  f.timetable_sheet = dir + train + "_" + "scheda_treno.txt";
  f.line_plan = dir + scenario_name + "_linea.dat";
  f.train_file = dir + train + ".sim";
  f.cell_grid = dir + train + ".dat";
  return f;
}

CompiledFormat format_from_name(std::string_view path) {
  // Tested first because "_linea.dat" also ends in ".dat".
  if (path.ends_with("_linea.dat")) return CompiledFormat::kLinePlan;
  if (path.ends_with(".sim")) return CompiledFormat::kTrainFile;
  if (path.ends_with(".dat")) return CompiledFormat::kCellGrid;
  return CompiledFormat::kUnknown;
}

}  // namespace scenario
