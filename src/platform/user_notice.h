// How the person learns what happened: messages and the bell. On a console
// they are standard error and a BEL; the Windows desktop program, which has no
// console, shows message boxes and sounds the system beep; the web page hands
// them to its script. Each program links one of the three: user_notice_console.cpp,
// user_notice_window.cpp here, or web/user_notice_web.cpp.
#ifndef HEXCHECK_USER_NOTICE_H_
#define HEXCHECK_USER_NOTICE_H_

#include <new>
#include <string_view>

#include "message_text.h"
#include "run_failure.h"

namespace MainMod {

// Texts are in the system's character set (the ANSI code page on Windows),
// as the C runtime and FormatMessageA give them.

/// The program's name as a person starts it, for the usage text.
extern const char kProgramName[];

/// Where a failure's message appears, for the usage text; in English, for Translated.
extern const char* const kWhereMessagesAppear;

/// Where the manual is on this system, for the usage text.
extern const char* const kWhereTheManualIs;

/// How this system's own programs are asked for help beside -h and --help
/// ("/?" on Windows), or nullptr.
extern const char* const kSystemHelpOption;

/// Shows `text`, the answer to --help or --version: paragraphs of one line
/// each, which a console breaks to its width and a box lays out itself.
/// Returns the exit status:
/// 0, or 1 when it could not be shown (then a failure has been shown instead
/// where possible).
int ShowInformation(std::string_view text);

/// Tells of the failure that ended the run; `message` is "FILE[:LINE]: what
/// went wrong", perhaps followed by lines that show the listing line.
void ShowFailure(std::string_view message);

/// Tells of what a run that went through leaves the person to mend;
/// `message` is "FILE:LINE: warning: what to mend".
void ShowWarning(std::string_view message);

/// Tells of an argument the program does not take: `problem` names it,
/// `usage` is the usage text, laid out as ShowInformation's.
void ShowUsageError(std::string_view problem, std::string_view usage);

/// Sounds the bell once, at the end of a run that went through. Throws
/// RunFailure where the bell is written to a stream and that fails.
void SoundBell();

/// Runs `run`, the program's work, and tells of the failure that ends it.
/// Returns the exit status: 0 when it went through, 1 after a failure.
template <typename Run>
int ExitStatusOf(Run run) {
  try {
    run();
  } catch (const RunFailure& failure) {
    ShowFailure(failure.Shown());
    return 1;
  } catch (const std::bad_alloc&) {
    ShowFailure(Translated("out of memory"));
    return 1;
  }
  return 0;
}

}  // namespace MainMod

#endif  // HEXCHECK_USER_NOTICE_H_
