// The person's language on Windows: the user's interface language, with the
// translations built into the program, so that it stays one file. Messages are
// in the ANSI code page, as the system's own texts and the file names are.
#include <windows.h>

#include <cstring>
#include <string>

#include "built_in_catalogues.h"
#include "message_text.h"

namespace MainMod {

namespace {

/// The catalogue's name for the user's interface language: "de", "fr", or
/// "" for one without a catalogue.
const char* InterfaceLanguage() {
  switch (PRIMARYLANGID(::GetUserDefaultUILanguage())) {
    case LANG_GERMAN:
      return "de";
    case LANG_FRENCH:
      return "fr";
    default:
      return "";
  }
}

/// `text`, UTF-8, in the ANSI code page; "" where it has no such characters.
std::string InAnsiCodePage(const char* text) {
  int wideSize = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
  if (wideSize <= 0)
    return {};
  std::wstring wide(static_cast<std::size_t>(wideSize), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), wideSize);
  BOOL lossy = FALSE;
  int size = ::WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, nullptr, 0, nullptr, &lossy);
  if (size <= 0 || lossy)
    return {};
  std::string ansi(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, ansi.data(), size, nullptr, nullptr);
  ansi.resize(static_cast<std::size_t>(size - 1));  // without the final code 0
  return ansi;
}

}  // namespace

std::string Translated(const char* english) {
  static const char* const language = InterfaceLanguage();
  const char* text = BuiltInTranslationOf(language, english);
  // A translation the code page cannot show stays English, as a lacking one does.
  std::string ansi = text == nullptr ? std::string() : InAnsiCodePage(text);
  return ansi.empty() ? english : ansi;
}

std::string SystemReason(int error) {
  return std::strerror(error);
}

}  // namespace MainMod
