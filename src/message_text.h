// Messages in the person's language. Every text a person reads goes through
// here, as English; the catalogues made from po/*.po give the other languages,
// and a text a catalogue lacks stays English. Only messages depend on the
// language: the report never does.
#ifndef HEXCHECK_MESSAGE_TEXT_H_
#define HEXCHECK_MESSAGE_TEXT_H_

#include <initializer_list>
#include <string>
#include <string_view>

namespace MainMod {

/// Marks `english` for the catalogues where it is translated later, at its use.
constexpr const char* MessageId(const char* english) {
  return english;
}

/// `english` translated into the person's language, or `english` itself where
/// there is no catalogue for it or the catalogue lacks it. The language is
/// chosen at the first call, never before: a run that writes no message asks
/// nothing of the system. In the system's character set (the ANSI code page on
/// Windows). Each platform defines it (message_language_*.cpp).
std::string Translated(const char* english);

/// The C library's reason for `error`, an errno value, in the same language.
std::string SystemReason(int error);

/// `format` translated, with each "%s" replaced by the next of `args` and each
/// "%N$s" by the Nth, as printf would, so that a translation may reorder them;
/// "%%" is a percent sign.
std::string Message(const char* format, std::initializer_list<std::string_view> args = {});

/// `format`, untranslated, with `args` put in as Message does.
std::string Substituted(std::string_view format, std::initializer_list<std::string_view> args);

}  // namespace MainMod

#endif  // HEXCHECK_MESSAGE_TEXT_H_
