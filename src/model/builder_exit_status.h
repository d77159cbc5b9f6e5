#pragma once

#include <array>
#include <string_view>

namespace scenario {

// What the builder's process ends with. A recorded code is no failure: a
// run that records one still writes what it can and ends with 0; only what
// stops the run has a status of its own.
inline constexpr int kBuilderExitDone = 0;
inline constexpr int kBuilderExitUnhandledError = 1;
inline constexpr int kBuilderExitReservedSlot = 2;
inline constexpr int kBuilderExitScenarioDamaged = 3;

/// One exit status of the builder, with what it tells the player.
struct BuilderExitStatus {
  int status;
  std::string_view meaning;
};

/// Every exit status of the builder, ascending.
inline constexpr std::array kBuilderExitStatuses = {
    BuilderExitStatus{kBuilderExitDone, "the run ended normally, a code recorded or not"},
    BuilderExitStatus{kBuilderExitUnhandledError,
                      "a file could not be created, written or deleted (the unhandled-error "
                      "report)"},
    BuilderExitStatus{kBuilderExitReservedSlot,
                      "a reserved slot was taken (1250, 1251): the message box, and no binary "
                      "file"},
    BuilderExitStatus{kBuilderExitScenarioDamaged,
                      "the scenario data appended to the program is damaged: nothing is written"},
};

}  // namespace scenario
