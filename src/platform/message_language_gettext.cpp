// The person's language on Linux: GNU gettext, as glibc has it, chosen by
// LANGUAGE, LC_ALL, LC_MESSAGES and LANG as in any GNU program. The locale is
// set for the messages only, on the side of the thread, so that nothing else
// of the run (the reading of the listing, the report) can depend on it.
#include <libintl.h>
#include <limits.h>
#include <locale.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "message_text.h"

#ifndef HEXCHECK_LOCALE_FROM_BINDIR
#define HEXCHECK_LOCALE_FROM_BINDIR "../share/locale"
#endif
#ifndef HEXCHECK_LOCALEDIR
#define HEXCHECK_LOCALEDIR "/usr/share/locale"
#endif

namespace MainMod {

namespace {

constexpr char kDomain[] = "hexcheck";

/// Where the catalogues are: beside the program as it is installed, so that
/// any prefix (and a test's) finds its own, else where the build put them.
std::string CatalogueFolder() {
  char path[PATH_MAX];
  ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0)
    return HEXCHECK_LOCALEDIR;
  std::string program(path, static_cast<std::size_t>(length));
  return program.substr(0, program.rfind('/') + 1) + HEXCHECK_LOCALE_FROM_BINDIR;
}

/// The person's locale for messages and their characters, made at the first
/// call; the C locale where the environment names one that is not installed,
/// as a GNU program falls back.
locale_t MessageLocale() {
  static const locale_t chosen = [] {
    locale_t made = ::newlocale(LC_CTYPE_MASK | LC_MESSAGES_MASK, "", static_cast<locale_t>(0));
    if (made == static_cast<locale_t>(0))
      made = ::newlocale(LC_CTYPE_MASK | LC_MESSAGES_MASK, "C", static_cast<locale_t>(0));
    ::bindtextdomain(kDomain, CatalogueFolder().c_str());
    return made;
  }();
  return chosen;
}

/// Runs `lookUp` with the message locale as the thread's.
template <typename LookUp>
std::string InMessageLocale(LookUp lookUp) {
  const locale_t messages = MessageLocale();
  if (messages == static_cast<locale_t>(0))
    return lookUp();
  locale_t previous = ::uselocale(messages);
  std::string text = lookUp();
  ::uselocale(previous);
  return text;
}

}  // namespace

std::string Translated(const char* english) {
  return InMessageLocale([english] { return std::string(::dgettext(kDomain, english)); });
}

std::string SystemReason(int error) {
  return InMessageLocale([error] { return std::string(std::strerror(error)); });
}

}  // namespace MainMod
