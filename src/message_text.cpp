/*
 * Fills the placeholders of a message: Message translates the format, then Substituted copies it
 * in one pass from left to right, so a percent sign inside an argument is never read as a
 * placeholder.
 */
#include "message_text.h"

#include <cstddef>

namespace MainMod {

std::string Message(const char* format, std::initializer_list<std::string_view> args) {
  return Substituted(Translated(format), args);
}

std::string Substituted(std::string_view format, std::initializer_list<std::string_view> args) {
  std::string text;
  std::size_t next = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    // A percent sign that ends the format is copied, which keeps format[after] below in range.
    if (format[i] != '%' || i + 1 == format.size()) {
      text += format[i];
      continue;
    }
    // "%s", "%N$s" or anything else after the percent sign.
    std::size_t after = i + 1, digitsEnd = after, position = 0;
    while (digitsEnd < format.size() && format[digitsEnd] >= '0' && format[digitsEnd] <= '9')
      position = position * 10 + static_cast<std::size_t>(format[digitsEnd++] - '0');
    std::size_t index = next;
    if (digitsEnd > after && digitsEnd + 1 < format.size() && format[digitsEnd] == '$' &&
        format[digitsEnd + 1] == 's' && position > 0) {
      // "%2$s" gives index 1 and leaves next alone, so numbered placeholders use up no argument of
      // a plain "%s".
      index = position - 1;
      i = digitsEnd + 1;
    } else if (format[after] == 's') {
      ++next;
      i = after;
    } else {
      // "%%", and any other sign that is no placeholder, stand for themselves.
      text += format[after] == '%' ? "%" : format.substr(i, 2);
      i = after;
      continue;
    }
    // A placeholder without a matching argument adds nothing.
    if (index < args.size())
      text += args.begin()[index];
  }
  return text;
}

}  // namespace MainMod
