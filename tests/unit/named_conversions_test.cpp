// ReadHex, HexByte and HexAddress are the reference conversions; the parser
// and the report line have faster ones of their own, held here to them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hex_text.h"
#include "listing_parser.h"
#include "report_line.h"

namespace MainMod {
namespace {

/// The texts a token or an address may be typed as: every one or two hex
/// digits of either case, and some with leading zeros and blanks.
std::vector<std::string> TypedHexTexts() {
  const std::string digits = "0123456789ABCDEFabcdef";
  std::vector<std::string> texts;
  for (char high : digits) {
    texts.emplace_back(1, high);
    for (char low : digits)
      texts.push_back(std::string{high, low});
  }
  for (const char* more : {"00A9", "0", "000", "0FF", "a\t9", "7FFF", "8000", "FFFF", "12345",
                           "7FFFFFFF", "0300Z", "1G"})
    texts.emplace_back(more);
  return texts;
}

TEST(NamedConversionsTest, TheParserReadsTokensAndAddressesAsReadHex) {
  for (const std::string& text : TypedHexTexts()) {
    const std::int64_t value = ReadHex(text);
    Records.Reset();
    ASSERT_TRUE(ParseLine(std::string(text).append(": 00")));
    EXPECT_EQ(Records.Last().Address, static_cast<std::int32_t>(value)) << text;
    if (value > 0xFF)
      continue;
    // In every place of the eight: the fast ways read tokens by their place.
    for (std::size_t k = 0; k < 8; ++k) {
      std::string line = "0300:";
      for (std::size_t i = 0; i < 8; ++i)
        line.append(" ").append(i == k ? text : "00");
      Records.Reset();
      ASSERT_TRUE(ParseLine(line));
      EXPECT_EQ(Records.Last().Bytes[k], value) << line;
    }
  }
}

TEST(NamedConversionsTest, TheReportLineWritesBytesAndAddressesAsHexByteAndHexAddress) {
  const std::int32_t addresses[] = {0, 15, 255, 4095, 4096, 0x8000, 0xFFFF, 0x12345, 0x7FFFFFF7};
  for (int value = 0; value < 256; ++value) {
    for (std::int32_t address : addresses) {
      ListingRecord record{address, {}, static_cast<std::uint8_t>(255 - value), ' '};
      record.Bytes.fill(static_cast<std::uint8_t>(value));
      char out[kMaxReportLine];
      std::int32_t next = 0;
      const std::string line(out, PutReportLineFastest(out, record, next, AddressAfter(address)));
      const std::string shownAddress = HexAddress(address);
      std::string expected = shownAddress.substr(shownAddress.size() - 4);
      expected.append(" :");
      for (int k = 0; k < 8; ++k)
        expected.append(" ").append(HexByte(value));
      expected.append(" ($").append(HexByte(255 - value)).append(")");
      EXPECT_EQ(line.substr(0, expected.size()), expected);
    }
  }
}

}  // namespace
}  // namespace MainMod
