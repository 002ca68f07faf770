#include "message_text.h"

#include <gtest/gtest.h>

namespace hexcheck_test {
namespace {

using MainMod::Substituted;

TEST(MessageTextTest, PlaceholdersTakeTheArgumentsInOrderOrByNumber) {
  struct {
    const char* format;
    const char* expected;
  } const kCases[] = {
      {"byte value %s does not fit", "byte value 1A9 does not fit"},
      {"%s, then %s", "1A9, then ASM.txt"},
      {"%2$s before %1$s", "ASM.txt before 1A9"},
      {"%1$s and %1$s", "1A9 and 1A9"},
      {"100%% and %d stay; a last % too%", "100% and %d stay; a last % too%"},
      {"%s %s %s", "1A9 ASM.txt "},  // a placeholder without an argument is left empty
      {"%3$s", ""},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(Substituted(c.format, {"1A9", "ASM.txt"}), c.expected) << c.format;
}

// Arguments are put in as they are: a percent sign in a file name is no placeholder.
TEST(MessageTextTest, ArgumentsAreNotReadAsFormats) {
  EXPECT_EQ(Substituted("looked in %s; %s", {"C:\\50%s", "x"}), "looked in C:\\50%s; x");
}

}  // namespace
}  // namespace hexcheck_test
