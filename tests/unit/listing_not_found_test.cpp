/*
 * Checks the wording that explains a file that was not found, using plain strings and no disk.
 * Control characters become visible escapes, a name that differs from the wanted one only in
 * letter case is recognised, and a bracketed note joins the folder and the name found, escaping
 * both.
 */
#include "listing_not_found.h"

#include <gtest/gtest.h>

#include <string>

namespace MainMod {
namespace {

using namespace std::string_literals;

TEST(ListingNotFoundTest, ControlCharactersAreShownEscaped) {
  const struct {
    std::string text, shown;
  } cases[] = {
      {"/home/user/listings", "/home/user/listings"},
      {"a\nb\rc\td", "a\\x0Ab\\x0Dc\\x09d"},
      {"\x1B[31m\x7F", "\\x1B[31m\\x7F"},
      {"nul\0end"s, "nul\\x00end"},
      {"caf\xC3\xA9 \x80", "caf\xC3\xA9 \x80"},  // bytes from 128 up are characters of a name
      {"back\\slash", "back\\slash"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WithControlsShown(c.text), c.shown);
}

TEST(ListingNotFoundTest, OnlyTheSameNameInAnotherCaseCounts) {
  EXPECT_TRUE(IsInAnotherCase("asm.txt", "ASM.txt"));
  EXPECT_TRUE(IsInAnotherCase("ASM.TXT", "ASM.txt"));
  EXPECT_TRUE(IsInAnotherCase("Asm.Txt", "ASM.txt"));
  EXPECT_FALSE(IsInAnotherCase("ASM.txt", "ASM.txt"));  // the name itself
  EXPECT_FALSE(IsInAnotherCase("asm.txt.bak", "ASM.txt"));
  // This has the length of the wanted name, but an underscore stands where the dot belongs: only
  // the case of letters may differ.
  EXPECT_FALSE(IsInAnotherCase("asm_txt", "ASM.txt"));
  EXPECT_FALSE(IsInAnotherCase("ASM.tx", "ASM.txt"));
  EXPECT_FALSE(IsInAnotherCase("", "ASM.txt"));
}

TEST(ListingNotFoundTest, NoteNamesTheFolderAndTheNameInAnotherCase) {
  EXPECT_EQ(NotFoundNote("/home/user/listings", "", "ASM.txt"), " (looked in /home/user/listings)");
  EXPECT_EQ(NotFoundNote("/home/user/listings", "asm.txt", "ASM.txt"),
            " (looked in /home/user/listings; there is asm.txt: the name must be ASM.txt)");
  EXPECT_EQ(NotFoundNote("", "Asm.TXT", "ASM.txt"),
            " (there is Asm.TXT: the name must be ASM.txt)");
  // With neither a folder nor a found name the note is empty, without its leading space and
  // brackets, so it can be appended as it is.
  EXPECT_EQ(NotFoundNote("", "", "ASM.txt"), "");
  EXPECT_EQ(NotFoundNote("/a\nb", "asm.txt\x01", "ASM.txt"),
            " (looked in /a\\x0Ab; there is asm.txt\\x01: the name must be ASM.txt)");
}

}  // namespace
}  // namespace MainMod
