#include "report_line.h"

#include <gtest/gtest.h>

#include <string>

#include "run_failure.h"

namespace MainMod {
namespace {

using namespace std::string_literals;

/// The report line of `record` in the plain form, after a record that
/// expects `expected` as its address; `expected` moves on.
std::string PlainLine(const ListingRecord& record, std::int32_t& expected) {
  char out[kMaxReportLine + 16];
  return {out, PutReportLinePlain(out, record, expected, AddressAfter(record.Address))};
}

TEST(ReportLineTest, WritesRecordTextMarkerAndFlags) {
  std::int32_t next = 0;
  const ListingRecord first{0x308, {0x8D, 0x88, 0xB0, 0x0B, 0x8B, 0x18, 0x3B, 0x00}, 0x16, ' '};
  EXPECT_EQ(PlainLine(first, next), "0308 : 8D 88 B0 0B 8B 18 3B 00 ($16)  {8x} {x8} {xB}\r\n");
  EXPECT_EQ(next, 0x310);
  const ListingRecord breaking{0x12345, {0xBB, 0xB8}, 0x03, '?'};
  EXPECT_EQ(PlainLine(breaking, next),
            "2345 : BB B8 00 00 00 00 00 00 ($03)?\r\n#########################\r\n {Bx}\r\n");
  EXPECT_EQ(PlainLine(ListingRecord{}, next),
            "0000 : 00 00 00 00 00 00 00 00 ($00)\0\r\n#########################\r\n\r\n"s);
  EXPECT_EQ(next, 8);
}

TEST(ReportLineTest, NoNextAddressPastTheLastOne) {
  EXPECT_EQ(AddressAfter(0x7FFFFFF7), 0x7FFFFFFF);
  EXPECT_THROW(AddressAfter(0x7FFFFFF8), LineFailure);
}

#if HEXCHECK_HAVE_SSSE3
using PutReportLineForm = char* (*)(char*, const ListingRecord&, std::int32_t&, std::int32_t);

// Every value in every byte, the address's two bytes and the check, with
// every note and with and without a marker: each fast form writes the plain one's line.
void ExpectThePlainLine(PutReportLineForm form) {
  for (int place = 0; place < 11; ++place) {
    for (int value = 0; value < 256; ++value) {
      for (char note : {' ', '?', '\0'}) {
        ListingRecord record{0x10308, {0x8D, 0x88, 0xB0, 0x0B, 0x8B, 0x18, 0x3B, 0x00}, 0, note};
        if (place < 8)
          record.Bytes[place] = static_cast<std::uint8_t>(value);
        else if (place < 10)
          record.Address ^= value << (8 * (place - 8));
        record.Check = place == 10 ? static_cast<std::uint8_t>(value) : XorOf(record.Bytes);
        for (std::int32_t expected : {0, record.Address, 0x300}) {
          std::int32_t plainNext = expected, fastNext = expected;
          const std::string plain = PlainLine(record, plainNext);
          char out[kMaxReportLine + 16];
          const std::string fast(out, form(out, record, fastNext, AddressAfter(record.Address)));
          ASSERT_EQ(fast, plain);
          ASSERT_EQ(fastNext, plainNext);
        }
      }
    }
  }
}

TEST(ReportLineTest, TheSsse3FormWritesThePlainLine) {
  if (!HasSsse3())
    GTEST_SKIP() << "this processor has no SSSE3";
  ExpectThePlainLine(PutReportLineSsse3);
}

TEST(ReportLineTest, TheAvx2FormWritesThePlainLine) {
  if (!HasAvx2())
    GTEST_SKIP() << "this processor has no AVX2";
  ExpectThePlainLine(PutReportLineAvx2);
}
#endif

}  // namespace
}  // namespace MainMod
