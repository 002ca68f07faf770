/*
 * Runs whole listings through ListingText and the check to see how the first bytes are treated. A
 * UTF-8 mark is dropped once, a UTF-16 mark in either byte order is refused, and other bytes stay
 * part of the first line. Most cases compare the report and failure that RunInMemory returns; the
 * last one drives ListingText and CheckRun directly, with a source that gives a single byte per
 * read.
 */
#include "listing_text.h"

#include <gtest/gtest.h>

#include <string>

#include "check_run.h"
#include "memory_run.h"
#include "run_failure.h"

namespace MainMod {
namespace {

using namespace std::string_literals;
using hexcheck_test::RunInMemory;

const std::string kMark = "\xEF\xBB\xBF";
const std::string kTwoLines = "0300: A9 00 8D 20 C0 60 EA EA\r\n0308: 01\r\n";
// The value in brackets is the exclusive or of the eight bytes: A9 with 8D gives 24, then 20 gives
// 04, C0 gives C4, 60 gives A4, and the two EA cancel out. Missing bytes are shown as 00.
const std::string kTwoLinesReport =
    "0300 : A9 00 8D 20 C0 60 EA EA ($A4) \r\n"
    "0308 : 01 00 00 00 00 00 00 00 ($01) \r\n";
const std::string kUtf16Failure = "ASM.txt: saved as UTF-16 (Unicode); save it as ANSI or UTF-8";

TEST(ListingTextTest, DropsTheUtf8MarkOnlyAtTheVeryStart) {
  struct Case {
    const char* what;
    std::string listing, report;
  } cases[] = {
      // The first line reads as a clean record, and the next follows it without a marker.
      {"a mark before the first line", kMark + kTwoLines, kTwoLinesReport},
      {"a mark before a title", kMark + "TITLE\r\n" + kTwoLines, kTwoLinesReport},
      {"a mark alone", kMark, ""},
      // Elsewhere it is three characters of the line: the address reads as 0.
      {"a mark on the second line", "0300: 01\r\n" + kMark + "0308: 01\r\n",
       "0300 : 01 00 00 00 00 00 00 00 ($01) \r\n"
       "0000 : 01 00 00 00 00 00 00 00 ($01)?\r\n#########################\r\n\r\n"},
      {"a second mark", kMark + kMark + "0300: 01", "0000 : 01 00 00 00 00 00 00 00 ($01)?\r\n"},
      {"two bytes of a mark", std::string("\xEF\xBB") + "0300: 01",
       "0000 : 01 00 00 00 00 00 00 00 ($01)?\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Blocks of one and two bytes are shorter than the mark, and four bytes hold it with one more
    // character.
    for (std::size_t blockSize :
         {std::size_t{1}, std::size_t{2}, std::size_t{4}, kListingBlockSize})
      EXPECT_EQ(RunInMemory(c.listing, blockSize), (hexcheck_test::RunOutcome{c.report, ""}))
          << "block size " << blockSize;
  }
}

TEST(ListingTextTest, FailureAfterAMarkNamesTheLineAsCounted) {
  EXPECT_EQ(RunInMemory(kMark + "0300: 01\r\n0308: 1A9\r\n").failure,
            "ASM.txt:2: byte value 1A9 does not fit in a byte");
}

TEST(ListingTextTest, RefusesUtf16InEitherByteOrder) {
  // The mark is a literal of its own because a hex escape would take the following 0 as another
  // digit. The s suffix keeps the zero bytes in the string.
  const std::string littleEndian = std::string("\xFF\xFE") + "0\0003\000:\000"s;
  const std::string bigEndian = std::string("\xFE\xFF") + "\0000\0003"s;
  for (const std::string& listing : {littleEndian, bigEndian, "\xFF\xFE"s})
    EXPECT_EQ(RunInMemory(listing), (hexcheck_test::RunOutcome{"", kUtf16Failure}));
  // One of the two bytes alone is a character of a single-byte listing.
  const std::string oneByte = std::string("\xFF") + "0300: 01";
  EXPECT_EQ(RunInMemory(oneByte).report, "0000 : 01 00 00 00 00 00 00 00 ($01)?\r\n");
}

/// Gives one byte a read, as a pipe may.
class TricklingSource : public ByteSource {
 public:
  explicit TricklingSource(std::string bytes) : bytes_(std::move(bytes)) {}
  // However much is asked for, one byte is given, so a caller that needs the whole mark has to
  // read again; 0 means the end.
  std::size_t Read(char* buffer, std::size_t size) override {
    if (next_ == bytes_.size() || size == 0)
      return 0;
    buffer[0] = bytes_[next_++];
    return 1;
  }

 private:
  std::string bytes_;
  std::size_t next_ = 0;
};

TEST(ListingTextTest, ReadsTheStartFromASourceThatGivesOneByteAtATime) {
  TricklingSource marked(kMark + "0300: 01");
  ListingText text(marked, "ASM.txt");
  MemorySink sink;
  CheckRun(text, sink);
  EXPECT_EQ(sink.Bytes(), "0300 : 01 00 00 00 00 00 00 00 ($01) \r\n");

  // The literal is split so that the character 0 is not read as part of the octal escape before
  // it.
  TricklingSource utf16(
      "\xFE\xFF\0"
      "0"s);
  // Construction alone must throw: the start is examined there, before a line is asked for.
  EXPECT_THROW(ListingText(utf16, "ASM.txt"), RunFailure);
}

}  // namespace
}  // namespace MainMod
