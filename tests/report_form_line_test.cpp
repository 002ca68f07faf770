#include "report_form_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hex_text.h"
#include "listing_parser.h"

namespace MainMod {
namespace {

constexpr std::string_view kLine = "0308: 8D 88 B0 0B 8B 18 3B F0\r\n";

struct Read {
  bool Taken;
  ReportFormLine Line;
};

Read ReadPlain(const std::string& text) {
  Read read{};
  read.Taken = ReadReportFormLinePlain(text.data(), read.Line);
  return read;
}

/// What ParseLine makes of the text before the CR, when it is taken.
void ExpectParseLineAgrees(const std::string& text, const ReportFormLine& line) {
  Records.Reset();
  std::string padded = text + std::string(kLineSlack, '\0');
  ParseLine(std::string_view(padded).substr(0, kReportFormTextSize));
  EXPECT_EQ(Records.Last().Address, line.Address) << text;
  EXPECT_EQ(Records.Last().Bytes, line.Bytes) << text;
  EXPECT_EQ(Records.Last().Note, line.Small ? '?' : ' ') << text;
}

/// The SSSE3 form, where the processor has it, gives what the plain one gives.
void ExpectFastFormAgrees(const std::string& text, const Read& plain) {
#if HEXCHECK_HAVE_SSSE3
  if (!HasSsse3())
    return;
  ReportFormLine fast;
  ASSERT_EQ(ReadReportFormLineSsse3(text.data(), fast), plain.Taken) << text;
  if (plain.Taken) {
    EXPECT_EQ(fast.Address, plain.Line.Address) << text;
    EXPECT_EQ(fast.Bytes, plain.Line.Bytes) << text;
    EXPECT_EQ(fast.Small, plain.Line.Small) << text;
    EXPECT_EQ(fast.Ends, plain.Line.Ends) << text;
  }
#else
  (void)text;
  (void)plain;
#endif
}

TEST(ReportFormLineTest, ReadsTheLineAsParseLineDoes) {
  for (std::string text : {std::string(kLine), std::string("FFFF: FF FF FF FF FF FF FF FF\r\n"),
                           std::string("0000: 00 00 00 00 00 00 00 00\r\n"),
                           std::string("9a5c: 09 af 3E 7b 1D c2 64 50\r\n"),
                           std::string("9A5C: 09 AF 3E 7B 1D C2 64 5f ; a comment")}) {
    Read read = ReadPlain(text);
    ASSERT_TRUE(read.Taken) << text;
    ExpectParseLineAgrees(text, read.Line);
    ExpectFastFormAgrees(text, read);
  }
}

// Each of the 256 codes at each of the 30 places: only a digit of either case
// in place of a digit keeps the text in report form, and a small letter is
// told; after the text any character will do, and the reader tells a CR.
TEST(ReportFormLineTest, TakesOnlyDigitsInTheDigitPlaces) {
  for (std::size_t place = 0; place < kReportFormLineSize; ++place) {
    bool digitPlace = place < 4 || (place > 4 && place < 29 && (place - 5) % 3 != 0);
    for (int code = 0; code < 256; ++code) {
      std::string text(kLine);
      text[place] = static_cast<char>(code);
      bool capital = (code >= '0' && code <= '9') || (code >= 'A' && code <= 'F');
      bool small = code >= 'a' && code <= 'f';
      bool expected = digitPlace ? capital || small
                      : place == kReportFormTextSize
                          ? true
                          : code == static_cast<unsigned char>(kLine[place]);

      Read plain = ReadPlain(text);
      ASSERT_EQ(plain.Taken, expected) << "place " << place << " code " << code;
      if (plain.Taken) {
        EXPECT_EQ(plain.Line.Small, digitPlace && small) << "place " << place << " code " << code;
        EXPECT_EQ(plain.Line.Ends, text[kReportFormTextSize] == '\r');
        ExpectParseLineAgrees(text, plain.Line);
      }
      ExpectFastFormAgrees(text, plain);
    }
  }
}

// Every byte value in each of the ten places of two digits: the address's two and the tokens.
TEST(ReportFormLineTest, ReadsEveryValueInEveryPlace) {
  std::vector<std::size_t> pairs = {0, 2};
  for (std::size_t k = 0; k < 8; ++k)
    pairs.push_back(6 + 3 * k);
  for (std::size_t place : pairs) {
    for (int value = 0; value < 256; ++value) {
      std::string text(kLine);
      text.replace(place, 2, HexByte(value));
      Read plain = ReadPlain(text);
      ASSERT_TRUE(plain.Taken) << text;
      ExpectParseLineAgrees(text, plain.Line);
      ExpectFastFormAgrees(text, plain);
    }
  }
}

}  // namespace
}  // namespace MainMod
