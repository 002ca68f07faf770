// The failing line as a message shows it: the window, the escapes and the mark.
#include "line_excerpt.h"

#include <gtest/gtest.h>

#include <string>

namespace MainMod {
namespace {

std::string Repeated(const std::string& text, int times) {
  std::string repeated;
  while (times-- > 0)
    repeated += text;
  return repeated;
}

TEST(LineExcerptTest, MarksTheValueUnderItsShownCharacters) {
  const std::string eighty(80, 'x');
  struct Case {
    std::string line;
    std::size_t column, length;
    std::string excerpt;
  } cases[] = {
      {"1A9: 00", 0, 3, "1A9: 00\n^~~"},
      {"0300: 1A9", 6, 3, "0300: 1A9\n      ^~~"},
      // A one-digit reach shows the caret alone.
      {"0300: 1", 6, 1, "0300: 1\n      ^"},
      // Escapes inside the value are marked over all four characters.
      {"0300: 1\n23", 6, 4, "0300: 1\\x0A23\n      ^~~~~~~"},
      {"\x7F\x80\x1F: 1A9", 5, 3, "\\x7F\\x80\\x1F: 1A9\n              ^~~"},
      // Eighty characters fit; one more is cut, with "..." where it is.
      {eighty.substr(0, 77) + "1A9", 77, 3,
       eighty.substr(0, 77) + "1A9\n" + std::string(77, ' ') + "^~~"},
      {"1A9" + eighty.substr(0, 78), 0, 3, "1A9" + eighty.substr(0, 74) + "...\n^~~"},
      // A value longer than the window is marked up to the cut.
      {"0: " + std::string(100, '1'), 3, 100,
       "0: " + std::string(74, '1') + "...\n   ^" + std::string(73, '~')},
      // Escapes are never cut in half, and count four each toward the width.
      {std::string(40, '\t') + "1A9" + eighty, 40, 3,
       "..." + Repeated("\\x09", 7) + "1A9" + eighty.substr(0, 43) + "...\n" +
           std::string(31, ' ') + "^~~"},
      {std::string(40, '\t') + "1A9", 40, 3,
       "..." + Repeated("\\x09", 18) + "1A9\n" + std::string(75, ' ') + "^~~"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LineExcerpt(c.line, c.column, c.length), c.excerpt) << testing::PrintToString(c.line);
}

}  // namespace
}  // namespace MainMod
