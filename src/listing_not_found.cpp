#include "listing_not_found.h"

#include <cstdio>

namespace MainMod {

std::string WithControlsShown(std::string_view text) {
  std::string shown;
  for (unsigned char c : text) {
    if (c < 32 || c == 127) {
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
  std::string note;
  if (!folder.empty())
    note = "looked in " + WithControlsShown(folder);
  if (!otherCase.empty()) {
    note += note.empty() ? "" : "; ";
    note += "there is " + WithControlsShown(otherCase) + ": the name must be " + std::string(name);
  }
  return note.empty() ? note : " (" + note + ")";
}

}  // namespace MainMod
