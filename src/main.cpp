// hexcheck: checks a hand-typed machine-code listing, "ASM.txt", into "result.txt".
#include <cstring>
#include <string>

#include "check_run.h"
#include "message_text.h"
#include "platform/file_io.h"
#include "platform/user_notice.h"

namespace {

std::string Usage() {
  using MainMod::Message;
  using MainMod::Translated;
  // Paragraphs of one line each: the console breaks them to its width, a box to its own.
  return Message("usage: %s [-h | --help | --version]", {MainMod::kProgramName}) + "\n\n" +
         Translated(
             "Reads the listing ASM.txt in the current folder and writes the report "
             "result.txt.") +
         "\n\n" +
         Translated(
             "Every listing line with a colon (address: up to eight hex bytes) gives one "
             "report line: the address as four hex digits, the eight bytes, ($XX) their "
             "exclusive-or to compare with the printed check value, a note ('?' when the "
             "line holds a character other than a space, 0-9, ':' and A-F) and the flags "
             "{8x}, {x8}, {Bx} and {xB} where two or more bytes have an 8 or a B in the "
             "same digit.") +
         "\n\n" +
         Translated(
             "A line of 25 '#' follows the line whose address does not follow the one "
             "before in a step of eight, and that line's flags then stand after it.") +
         "\n\n" +
         Translated(
             "Listing lines end with CR, CR LF, or LF where the first line ends with LF. "
             "The bell rings when the run is done.") +
         "\n\n" +
         Message("Exit status: 0 done, 1 failure (one message %s), 2 usage error.",
                 {Translated(MainMod::kWhereMessagesAppear)}) +
         "\n\n" +
         Message("Every rule and message is in the manual: %s.",
                 {Translated(MainMod::kWhereTheManualIs)}) +
         "\n";
}

// -h too: people try it first; and the system's own way, as /? on Windows.
bool IsHelp(const char* arg) {
  const char* system = MainMod::kSystemHelpOption;
  return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0 ||
         (system != nullptr && std::strcmp(arg, system) == 0);
}

}  // namespace

int main(int argc, char** argv) {
  MainMod::UseBinaryStandardStreams();
  if (argc == 2 && IsHelp(argv[1]))
    return MainMod::ShowInformation(Usage());
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0)
    return MainMod::ShowInformation("hexcheck " HEXCHECK_VERSION "\n");
  if (argc > 1) {
    // Either option alone is fine, so the unexpected one is the first other or the second.
    const char* unexpected = argv[1];
    if (IsHelp(unexpected) || std::strcmp(unexpected, "--version") == 0) {
      unexpected = argv[2];
    }
    MainMod::ShowUsageError(MainMod::Message("unexpected argument '%s'", {unexpected}), Usage());
    return 2;
  }
  return MainMod::ExitStatusOf(MainMod::Main);
}
