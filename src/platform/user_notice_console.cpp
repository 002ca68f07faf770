// Messages on standard error, the answers and the bell on standard output.
#include <cstdio>
#include <string>

#include "platform/file_io.h"
#include "platform/user_notice.h"
#include "run_failure.h"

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
  // Standard error is the last resort: a failure to write there cannot be told anywhere.
  std::fprintf(stderr, "hexcheck: %s\n", std::string(message).c_str());
}

void ShowUsageError(std::string_view problem, std::string_view /*usage*/) {
  std::fprintf(stderr, "hexcheck: %s (see 'hexcheck --help')\n", std::string(problem).c_str());
}

void SoundBell() {
  WriteStandardOutput("\a");
}

}  // namespace MainMod
