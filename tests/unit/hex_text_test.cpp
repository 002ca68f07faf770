#include "hex_text.h"

#include <gtest/gtest.h>

namespace MainMod {
namespace {

TEST(ReadHexTest, ReadsDigitsUpToTheFirstOtherCharacter) {
  struct Case {
    std::string_view text;
    std::int64_t value;
  } cases[] = {
      {"0300", 0x300},
      {"a9", 0xA9},
      {"A9", 0xA9},
      {" A 9", 0xA9},     // blanks are dropped wherever they stand
      {"\tA\n9 ", 0xA9},  // tabs and line feeds too
      {"1G7", 1},         // reading stops at G
      {"", 0},
      {"   ", 0},
      {"XY", 0},
      {"\r9", 0},               // a CR is no blank
      {"000000000300", 0x300},  // leading zeros never count against the size
      {"8000", 0x8000},         // addresses read unsigned
      {"FFFFFFFF", 0xFFFFFFFF},
      {"7FFFFFFFFFFFFFFF", INT64_MAX},
      {"123456789ABCDEF01", kHexTooLarge},  // too large to hold, never wrapped
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadHex(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(ReadHexTest, NamesTheDigitsItRead) {
  EXPECT_EQ(HexDigitsRead("0001a9"), "1A9");
  EXPECT_EQ(HexDigitsRead("E A4 C"), "EA4C");
  EXPECT_EQ(HexDigitsRead("00"), "0");
  EXPECT_EQ(HexDigitsRead("zz"), "0");
  EXPECT_EQ(HexDigitsRead("123456789ABCDEF0123"), "123456789ABCDEF0123");
}

TEST(HexByteTest, GivesTheLowEightBitsAsTwoDigits) {
  EXPECT_EQ(HexByte(0), "00");
  EXPECT_EQ(HexByte(10), "0A");
  EXPECT_EQ(HexByte(255), "FF");
  EXPECT_EQ(HexByte(256), "00");
  EXPECT_EQ(HexByte(0x1234), "34");
  EXPECT_EQ(HexByte(-1), "FF");
}

TEST(HexAddressTest, EndsInTheLowSixteenBits) {
  struct Case {
    std::int32_t address;
    std::string_view shown;
  } cases[] = {
      {0, "0000"},       {15, "000F"}, {4095, "0FFF"},       {4096, "1000"},
      {0x12345, "2345"}, {-1, "FFFF"}, {0x7FFFFFFF, "FFFF"}, {0xFFFF, "FFFF"},
  };
  for (const Case& c : cases) {
    std::string text = HexAddress(c.address);
    ASSERT_GE(text.size(), 4u);
    EXPECT_EQ(text.substr(text.size() - 4), c.shown) << c.address;
  }
  EXPECT_EQ(HexAddress(-32768), "000FFFF8000");
}

TEST(HexNumberTest, HasNoLeadingZeros) {
  EXPECT_EQ(HexNumber(0), "0");
  EXPECT_EQ(HexNumber(0x7FFFFFF8), "7FFFFFF8");
}

}  // namespace
}  // namespace MainMod
