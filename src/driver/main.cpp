#include <cstddef>
#include <string>

#include "driver/form1.h"
#include "platform/file_system.h"
#include "platform/platform.h"
#include "sources/builder_mark.h"
#include "sources/scenario_data.h"

// The mark by which `scenario_tool pack` takes this program as a template,
// and right after it the record pack stamps with where the scenario it
// appends lies. Volatile: the record is read back from memory at run time,
// so the compiler can neither fold in the bare record it was built with nor
// drop the object.
[[gnu::used]] volatile const scenario::BuilderImage kBuilderImage = scenario::builder_image();

int main() {
  std::string record(scenario::kBuilderRecordSize, '\0');
  for (std::size_t i = 0; i < record.size(); ++i) {
    record[i] = static_cast<char>(kBuilderImage.bytes[scenario::kBuilderMarkSize + i]);
  }
  auto platform = scenario::make_platform();
  scenario::DiskFileSystem disk;
  return scenario::start_build(*platform, disk, scenario::carried_scenario(), record);
}
