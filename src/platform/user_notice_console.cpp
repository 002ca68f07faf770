// Messages on standard error, the answers and the bell on standard output.
#include <string>

#include "message_text.h"
#include "platform/file_io.h"
#include "platform/user_notice.h"
#include "run_failure.h"

namespace MainMod {

const char kProgramName[] = "hexcheck";
const char* const kWhereMessagesAppear = MessageId("on standard error");
#ifdef _WIN32
// Windows has no man: the ZIP holds the manual as a web page.
const char* const kWhereTheManualIs = MessageId("hexcheck.html, in the ZIP's folder");
const char* const kSystemHelpOption = "/?";
#else
const char* const kWhereTheManualIs = "man hexcheck";  // a command: never translated
const char* const kSystemHelpOption = nullptr;
#endif

namespace {

/// `text` with its lines broken at spaces to fit a console of 80 columns.
std::string BrokenToFit(std::string_view text) {
  // Not the last column: a line that fills it leaves an empty one after it.
  constexpr std::size_t kWidth = 79;
  std::string broken;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == text.npos ? text.size() : end + 1);
    while (line.size() > kWidth) {
      std::size_t space = line.rfind(' ', kWidth);
      if (space == line.npos || space == 0)
        space = line.find(' ', kWidth);  // a word as wide as the console stands alone
      if (space == line.npos)
        break;
      broken.append(line.substr(0, space)) += '\n';
      line.remove_prefix(space + 1);
    }
    broken.append(line);
    if (end != std::string_view::npos)
      broken += '\n';
  }
  return broken;
}

/// One of the program's own lines on standard error: "hexcheck: " and `text`.
void SayOnStandardError(std::string_view text) {
  WriteStandardError("hexcheck: " + std::string(text) + "\n");
}

}  // namespace

int ShowInformation(std::string_view text) {
  try {
    WriteStandardOutput(BrokenToFit(text));
  } catch (const RunFailure& failure) {
    ShowFailure(failure.what());
    return 1;
  }
  return 0;
}

void ShowFailure(std::string_view message) {
  SayOnStandardError(message);
}

void ShowWarning(std::string_view message) {
  SayOnStandardError(message);
}

void ShowUsageError(std::string_view problem, std::string_view /*usage*/) {
  SayOnStandardError(Message("%s (see 'hexcheck --help')", {problem}));
}

void SoundBell() {
  WriteStandardOutput("\a");
}

}  // namespace MainMod
