// Messages on standard error, the answers and the bell on standard output.
#include <string>

#include "file_io.h"
#include "run_failure.h"
#include "user_notice.h"

namespace MainMod {

const char kProgramName[] = "hexcheck";
const char kWhereMessagesAppear[] = "on standard error";

int ShowInformation(std::string_view text) {
  try {
    WriteStandardOutput(text);
  } catch (const RunFailure& failure) {
    ShowFailure(failure.what());
    return 1;
  }
  return 0;
}

void ShowFailure(std::string_view message) {
  WriteStandardError("hexcheck: " + std::string(message) + "\n");
}

void ShowUsageError(std::string_view problem, std::string_view /*usage*/) {
  WriteStandardError("hexcheck: " + std::string(problem) + " (see 'hexcheck --help')\n");
}

void SoundBell() {
  WriteStandardOutput("\a");
}

}  // namespace MainMod
