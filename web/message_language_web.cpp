// The person's language on the page: the one the page chose, handed over
// before each check, with the translations built into the module. Messages
// are in the single-byte character set the page reads them in (windows-1252).
#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "built_in_catalogues.h"
#include "message_text.h"

namespace {

std::string Language = "en";

// The characters windows-1252 has from 80 to 9F; A0 to FF are the same code points.
constexpr char32_t kHighCodes[32] = {
    0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

char SingleByte(char32_t code) {
  if (code < 0x80 || (code >= 0xA0 && code <= 0xFF))
    return static_cast<char>(code);
  for (int i = 0; i < 32; ++i) {
    if (kHighCodes[i] == code)
      return static_cast<char>(0x80 + i);
  }
  return '?';
}

/// `text`, UTF-8 from the catalogue, in windows-1252.
std::string InSingleBytes(const char* text) {
  std::string bytes;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0;) {
    int length = *p >= 0xF0 ? 4 : *p >= 0xE0 ? 3 : *p >= 0xC0 ? 2 : 1;
    char32_t code = length == 1 ? *p : *p & (0x7F >> length);
    int i = 1;
    for (; i < length && (p[i] & 0xC0) == 0x80; ++i)
      code = (code << 6) | (p[i] & 0x3F);
    bytes += i == length ? SingleByte(code) : '?';
    p += i;
  }
  return bytes;
}

}  // namespace

namespace MainMod {

std::string Translated(const char* english) {
  const char* text = BuiltInTranslationOf(Language, english);
  return text == nullptr ? english : InSingleBytes(text);
}

std::string SystemReason(int error) {
  return std::strerror(error);
}

}  // namespace MainMod

extern "C" {

/// The language of the messages from now on, as the page names it ("de");
/// one without a catalogue is English.
EMSCRIPTEN_KEEPALIVE void SetMessageLanguage(const char* language, std::size_t size) {
  Language.assign(language, size);
}

}  // extern "C"
