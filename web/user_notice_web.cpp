// Messages and the bell for the web page: handed to the page's script, which
// shows a failure in its alert and sounds the beep with Web Audio.
#include <emscripten/emscripten.h>

#include <cstddef>

#include "platform/user_notice.h"

// The bytes go as they are: the page reads them in its single-byte character set.
EM_JS(void, HandFailureToPage, (const char* text, std::size_t size),
      { Module.showFailure(HEAPU8.slice(text, text + size)); });

EM_JS(void, HandWarningToPage, (const char* text, std::size_t size),
      { Module.showWarning(HEAPU8.slice(text, text + size)); });

EM_JS(void, HandBellToPage, (), { Module.soundBell(); });

namespace MainMod {

const char kProgramName[] = "hexcheck";
const char* const kWhereMessagesAppear = MessageId("on the page");

// The page takes no arguments, so it has no usage or information to show:
// ShowInformation and ShowUsageError are left to the programs that do.

void ShowFailure(std::string_view message) {
  HandFailureToPage(message.data(), message.size());
}

void ShowWarning(std::string_view message) {
  HandWarningToPage(message.data(), message.size());
}

void SoundBell() {
  HandBellToPage();
}

}  // namespace MainMod
