// Message boxes and the system beep, for the Windows desktop program: started
// from Explorer it has no console, so standard error would reach nobody.
#include <windows.h>

#include <string>

#include "message_text.h"
#include "platform/file_io.h"
#include "platform/user_notice.h"

namespace MainMod {

const char kProgramName[] = "hexcheckw";
const char* const kWhereMessagesAppear = MessageId("in a message box");
const char* const kWhereTheManualIs = MessageId("hexcheck.html, in the ZIP's folder");
const char* const kSystemHelpOption = "/?";

namespace {

/// Shows a box titled "hexcheck" until the person presses OK; false if none could be shown.
bool ShowBox(std::string_view text, UINT icon) {
  // A box ends where its text does: a final line end would show as an empty line.
  while (!text.empty() && text.back() == '\n')
    text.remove_suffix(1);
  // Widened, so that a reason from the system in the user's language shows as it should.
  return ::MessageBoxW(nullptr, WidenedFromAnsi(text).c_str(), L"hexcheck", icon | MB_OK) != 0;
}

}  // namespace

int ShowInformation(std::string_view text) {
  return ShowBox(text, MB_ICONINFORMATION) ? 0 : 1;
}

void ShowFailure(std::string_view message) {
  // Without a box there is nowhere left to tell it; the exit status still does.
  ShowBox(message, MB_ICONERROR);
}

void ShowWarning(std::string_view message) {
  // The report is complete whether or not the box could be shown.
  ShowBox(message, MB_ICONINFORMATION);
}

void ShowUsageError(std::string_view problem, std::string_view usage) {
  // Mostly a listing or its folder dropped on the program: say how to check it instead.
  std::string howToStart = Translated(
      "hexcheckw.exe takes no file or folder. To check a listing, copy hexcheckw.exe into the "
      "folder that holds its ASM.txt and start it there, or make a shortcut to hexcheckw.exe "
      "whose \"Start in\" is that folder and start the shortcut.");
  ShowBox(std::string(problem) + "\n\n" + howToStart + "\n\n" + std::string(usage), MB_ICONERROR);
}

void SoundBell() {
  // The report is complete by now; a system without sound is no reason to call the run failed.
  ::MessageBeep(MB_OK);
}

}  // namespace MainMod
