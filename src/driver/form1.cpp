/*
 * Runs one scenario build. start_build checks the builder record and picks either the compiled-in
 * scenario data or a valid payload read from the executable, then hands that data to Form1.
 * Form_Load shows a waiting window and writes five text files in a fixed order. It then compiles
 * the route and maps each outcome to an exit code. Every return path of Form_Load destroys the
 * window.
 */
#include "driver/form1.h"

#include <exception>
#include <optional>

#include "output/compile_stage.h"
#include "sources/scenario_payload.h"
#include "sources/text_writer.h"

namespace scenario {

Form1::Form1(Platform& platform, FileSystem& fs, const ScenarioData& data)
    : platform_(platform), fs_(fs), data_(data) {}

int Form1::Form_Load() {
  // state_ gets its own copies of the name and train code, since the compile step reads them from
  // state_.
  state_.scenario_name = std::string(data_.scenario_name);
  state_.train_code = std::string(data_.train_code);
  try {
    platform_.show_window(state_.scenario_name, "Attendere");
    platform_.repaint_window();
    // The paths depend on the program directory, the separator, the scenario name and the train
    // code, so they must be computed before any write step.
    files_ = scenario_files(platform_.program_directory(), platform_.path_separator(),
                            state_.scenario_name, state_.train_code);
    dati_linea();
    dati_treno();
    dati_note();
    dati_rallentamenti();
    dati_scheda();
    // j starts at 1 and is passed by reference; its value after the call is not used here.
    int32_t j = 1;
    // False means a fatal compile code, which errore has already shown.
    if (!memorizza_percorso(j)) {
      platform_.destroy_window();
      return kExitReservedSlot;
    }
  } catch (const FileError& e) {
    platform_.report_unhandled_error(e.number(), e.what());
    platform_.destroy_window();
    return kExitUnhandledError;
  } catch (const std::exception& e) {
    // Anything else that escapes a step (memory exhausted, a fault of the
    // program itself) ends the run the same way, never silently.
    platform_.report_unhandled_error(kErrInternal, e.what());
    platform_.destroy_window();
    return kExitUnhandledError;
  }
  platform_.destroy_window();
  return kExitDone;
}

void Form1::dati_linea() { write_text_file(fs_, files_.line_description, data_.line_description); }
void Form1::dati_treno() {
  write_text_file(fs_, files_.train_description, data_.train_description);
}
void Form1::dati_note() { write_text_file(fs_, files_.notes, data_.notes); }
void Form1::dati_rallentamenti() {
  write_text_file(fs_, files_.slowdown_order, data_.slowdown_order);
}
void Form1::dati_scheda() { write_text_file(fs_, files_.timetable_sheet, data_.timetable_sheet); }

bool Form1::memorizza_percorso(int32_t& j) {
  const CompileResult result = scenario::memorizza_percorso(state_, fs_, files_, j);
  if (result.fatal_code != 0) {
    errore(std::to_string(result.fatal_code));
    return false;
  }
  // A non-fatal error code is only recorded with its position, and the build still ends with
  // kExitDone.
  if (state_.error_code != 0) {
    platform_.note_recorded_code(state_.error_code, state_.error_position_m);
  }
  return true;
}

int start_build(Platform& platform, FileSystem& fs, const ScenarioData& compiled_in,
                std::string_view own_record) {
  std::string problem;
  const std::optional<BuilderRecord> record = parse_builder_record(own_record, &problem);
  if (!record) {
    platform.message_box("Scenario data damaged: " + problem);
    return Form1::kExitScenarioDamaged;
  }
  PayloadRead payload;
  // Only a FileError from the read is caught here.
  try {
    payload = read_payload_file(platform.executable_path(), *record);
  } catch (const FileError& e) {
    platform.report_unhandled_error(e.number(), e.what());
    return Form1::kExitUnhandledError;
  }
  // kUnreadable leaves the switch and is reported as a path or file access error.
  switch (payload.status) {
    case PayloadStatus::kNone:
      return Form1(platform, fs, compiled_in).Form_Load();
    case PayloadStatus::kValid: {
      // packed is declared in this block, so it lives for the whole Form_Load call.
      const PackedScenario packed(std::move(payload.texts));
      return Form1(platform, fs, packed.data()).Form_Load();
    }
    case PayloadStatus::kDamaged:
      platform.message_box("Scenario data damaged: " + payload.reason);
      return Form1::kExitScenarioDamaged;
    case PayloadStatus::kUnreadable:
      break;
  }
  platform.report_unhandled_error(kErrPathFileAccess, payload.reason);
  return Form1::kExitUnhandledError;
}

// For example, fatal code 7 shows " Errore n. 7".
void Form1::errore(const std::string& a) { platform_.message_box(" Errore n. " + a); }

}  // namespace scenario
