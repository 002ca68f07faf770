// Prints the form of the fast stage that hexcheck takes on this processor, for
// the tests that start programs as they start hexcheck: "avx2", "ssse3" or "none".
#include <cstdio>
#include <string>

#include "fast/fast_lines.h"

int main() {
  const std::string form(MainMod::NameOf(MainMod::FastFormOfThisProcessor()));
  return std::printf("%s\n", form.c_str()) < 0 || std::fflush(stdout) != 0;
}
