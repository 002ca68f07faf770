/*
 * Builds the bracketed note for a listing that was not found. NotFoundNote picks its sentence by
 * which of the folder and the other-case name are given, and passes both through
 * WithControlsShown; IsInAnotherCase is the test for such a name.
 */
#include "listing_not_found.h"

#include <cstdio>

#include "message_text.h"

namespace MainMod {

std::string WithControlsShown(std::string_view text) {
  std::string shown;
  // Unsigned, so that bytes from 128 up, as in UTF-8 names, are not taken for negative codes below
  // 32.
  for (unsigned char c : text) {
    if (c < 32 || c == 127) {
      // Room for the backslash, the x, two digits and the closing null: a line feed becomes \x0A.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      shown += escaped;
    } else {
      shown += static_cast<char>(c);
    }
  }
  return shown;
}

namespace {

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool IsInAnotherCase(std::string_view candidate, std::string_view name) {
  if (candidate.size() != name.size() || candidate == name)
    return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (Lower(candidate[i]) != Lower(name[i]))
      return false;
  }
  return true;
}

std::string NotFoundNote(std::string_view folder, std::string_view otherCase,
                         std::string_view name) {
  // Whole sentences, so that a translation has its own punctuation between the parts.
  std::string note;
  if (!folder.empty() && !otherCase.empty()) {
    note = Message("looked in %s; there is %s: the name must be %s",
                   {WithControlsShown(folder), WithControlsShown(otherCase), name});
  } else if (!folder.empty()) {
    note = Message("looked in %s", {WithControlsShown(folder)});
  } else if (!otherCase.empty()) {
    note = Message("there is %s: the name must be %s", {WithControlsShown(otherCase), name});
  }
  return note.empty() ? note : " (" + note + ")";
}

}  // namespace MainMod
