#include "check_run.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "listing_parser.h"
#include "memory_run.h"
#include "run_failure.h"

namespace MainMod {
namespace {

using namespace std::string_literals;

// The record of a line with nothing after its colon; its note is the code-0 character.
const std::string kZeroLine = "0000 : 00 00 00 00 00 00 00 00 ($00)\0\r\n"s;

constexpr std::size_t kBlockSizes[] = {1, 2, 3, 7, kListingBlockSize};

using hexcheck_test::RunInMemory;
using Outcome = hexcheck_test::RunOutcome;

/// Runs `listing` with every block size and expects the same outcome from each.
void ExpectRun(std::string_view listing, std::string_view report, std::string_view failure = "") {
  for (std::size_t blockSize : kBlockSizes) {
    Outcome outcome = RunInMemory(listing, blockSize);
    EXPECT_EQ(outcome.report, report) << "block size " << blockSize;
    EXPECT_EQ(outcome.failure, failure) << "block size " << blockSize;
  }
}

TEST(CheckRunTest, WritesRecordTextMarkerAndFlags) {
  ExpectRun(hexcheck_test::kSampleListing, hexcheck_test::kSampleReport);
}

TEST(CheckRunTest, LinesWithoutAColonLeaveNoTrace) {
  ExpectRun("", "");
  ExpectRun("TITLE\r\n\r\n   \r\n", "");
  // A title between two lines neither breaks the run nor moves the expected address.
  ExpectRun("0300: 01\r\nLOOP\r\n\r\n0308: 02\r\n",
            "0300 : 01 00 00 00 00 00 00 00 ($01) \r\n"
            "0308 : 02 00 00 00 00 00 00 00 ($02) \r\n");
}

TEST(CheckRunTest, OnlyAColonGivesTheZeroRecordWithCodeZeroNote) {
  ExpectRun(":", kZeroLine);
  // Its address is 0, so after a record it breaks the run, and sets the next address to 8.
  ExpectRun("0300: 01\r:\r0008: 02", "0300 : 01 00 00 00 00 00 00 00 ($01) \r\n" + kZeroLine +
                                         "#########################\r\n\r\n"
                                         "0008 : 02 00 00 00 00 00 00 00 ($02) \r\n");
}

TEST(CheckRunTest, FlagsCountAllEightBytesInTableOrder) {
  ExpectRun("0300: 88 BB", "0300 : 88 BB 00 00 00 00 00 00 ($33) \r\n");  // one of each
  ExpectRun("0300: 8B B8 8B B8", "0300 : 8B B8 8B B8 00 00 00 00 ($00)  {8x} {x8} {Bx} {xB}\r\n");
  // The marker comes before the flags of the breaking record.
  ExpectRun("0300: 01\r0400: 80 80",
            "0300 : 01 00 00 00 00 00 00 00 ($01) \r\n"
            "0400 : 80 80 00 00 00 00 00 00 ($00) \r\n#########################\r\n {8x}\r\n");
  // The same for lines in the report form, which are taken straight from the block.
  ExpectRun("0300: 8B B8 8B B8 00 00 00 00\r\n0400: 80 80 00 00 00 00 00 00\r\n",
            "0300 : 8B B8 8B B8 00 00 00 00 ($00)  {8x} {x8} {Bx} {xB}\r\n"
            "0400 : 80 80 00 00 00 00 00 00 ($00) \r\n#########################\r\n {8x}\r\n");
}

TEST(CheckRunTest, AddressesAreUnsignedAcrossTheSixteenBitRange) {
  // 7FF8 to 8000 and FFF8 to 10000 are steps of eight; 8000 to FFF8 and 10000 to 0 are breaks.
  ExpectRun("7FF8: 01\r8000: 02\rFFF8: 03\r10000: 04\r0000: 05",
            "7FF8 : 01 00 00 00 00 00 00 00 ($01) \r\n"
            "8000 : 02 00 00 00 00 00 00 00 ($02) \r\n"
            "FFF8 : 03 00 00 00 00 00 00 00 ($03) \r\n#########################\r\n\r\n"
            "0000 : 04 00 00 00 00 00 00 00 ($04) \r\n"
            "0000 : 05 00 00 00 00 00 00 00 ($05) \r\n#########################\r\n\r\n");
}

TEST(CheckRunTest, TheFirstRecordNeverBreaks) {
  ExpectRun("1234: 01", "1234 : 01 00 00 00 00 00 00 00 ($01) \r\n");
}

TEST(CheckRunTest, FailureNamesTheLineAndKeepsTheLinesBefore) {
  const std::string before = "0300 : 01 00 00 00 00 00 00 00 ($01) \r\n";
  ExpectRun("0300: 01\r\nTITLE\r\n0308: 1A9\r\n0310: 01\r\n", before,
            "ASM.txt:3: byte value 1A9 does not fit in a byte");
  ExpectRun("0300: 01\r\n80000000: 01\r\n", before,
            "ASM.txt:2: address 80000000 is out of range (at most 7FFFFFFF)");
  // The last record that can be followed: its line is not written, half or whole.
  ExpectRun("0300: 01\r\n7FFFFFF8: 01\r\n", before,
            "ASM.txt:2: address 7FFFFFF8 has no next address in range (at most 7FFFFFF7)");
  ExpectRun("7FFFFFF7: 01", "FFF7 : 01 00 00 00 00 00 00 00 ($01) \r\n");
  ExpectRun("0300: 01\r\n0308:" + std::string(32761, ' ') + "01\r\n", before,
            "ASM.txt:2: line of 32768 characters is too long (at most 32766)");
}

const std::string kLineFeedHint =
    " (the line holds a line feed; in a file whose first line ends with CR, only CR and CR LF end "
    "a line)";

// In a file whose first line ends with CR a lone LF is a character of its
// line: a failure there says so.
TEST(CheckRunTest, FailureOnALineWithALineFeedHintsAtTheLineEnds) {
  ExpectRun("TITLE\r0300: 01 02\n0308: 03 04\n", "",
            "ASM.txt:2: byte value 20308 does not fit in a byte" + kLineFeedHint);
  ExpectRun("0300: 01\r\n0308: 1A9\n", "0300 : 01 00 00 00 00 00 00 00 ($01) \r\n",
            "ASM.txt:2: byte value 1A9 does not fit in a byte" + kLineFeedHint);
}

std::string LfOnly(std::string_view listing) {
  std::string lf(listing);
  std::erase(lf, '\r');
  return lf;
}

// Where the first line end is an LF, a lone LF ends a line too: such a file
// gives what its twin with CR LF in place of each lone LF gives, the failing
// line's number too.
TEST(CheckRunTest, FileWhoseFirstLineEndIsAnLfReadsAsItsCrLfTwin) {
  const std::string before = "0300 : 01 00 00 00 00 00 00 00 ($01) \r\n";
  struct Case {
    std::string listing;
    Outcome expected;
  } cases[] = {
      {"0300: 01 02\n0308: 03 04\n",
       {"0300 : 01 02 00 00 00 00 00 00 ($03) \r\n0308 : 03 04 00 00 00 00 00 00 ($07) \r\n", ""}},
      // A record that once hid all the lines after it, and went through.
      {"0300: A9 00 8D 20 C0 60 EA EA\n: 8D 00\n",
       {"0300 : A9 00 8D 20 C0 60 EA EA ($A4) \r\n"
        "0000 : 8D 00 00 00 00 00 00 00 ($8D) \r\n#########################\r\n\r\n",
        ""}},
      {"TITLE\n0300: 01\n\n0308: 1A9\n0310: 01\n",
       {before, "ASM.txt:4: byte value 1A9 does not fit in a byte", "0308: 1A9\n      ^~~"}},
      {"\xEF\xBB\xBF"
       "0300: 01\n0308: 1A9",
       {before, "ASM.txt:2: byte value 1A9 does not fit in a byte", "0308: 1A9\n      ^~~"}},
      // An LF in the first line only, then CR LF, CR and lone LFs.
      {"TITLE\n0300: 01\r\n0308: 02\r0310: 03\n\r\n\r0318: 1 2 3 4 5 6 7 8 \n0320: 9A\n",
       {before + "0308 : 02 00 00 00 00 00 00 00 ($02) \r\n"
                 "0310 : 03 00 00 00 00 00 00 00 ($03) \r\n"
                 "0318 : 01 02 03 04 05 06 07 08 ($08) \r\n"
                 "0320 : 9A 00 00 00 00 00 00 00 ($9A) \r\n",
        ""}},
      {LfOnly(hexcheck_test::kSampleListing), {std::string(hexcheck_test::kSampleReport), ""}},
      {"\n", {"", ""}},
      {"\n:\n\r:", {kZeroLine + kZeroLine + "#########################\r\n\r\n", ""}},
  };
  for (const Case& c : cases) {
    ExpectRun(c.listing, c.expected.report, c.expected.failure);
    EXPECT_EQ(RunInMemory(hexcheck_test::WithCrBeforeLoneLfs(c.listing)), c.expected)
        << testing::PrintToString(c.listing);
  }
}

// Lines in the report form that the block loop reads itself, and the short
// ones it hands on, fall back to the plain reading for the same message.
TEST(CheckRunTest, FailureOfAnEighthByteJoinedAcrossSpacesHintsAtEightBytes) {
  const auto hint = [](int values) {
    return " (after the seventh space the rest of the line is read as the eighth byte: a line "
           "holds at most eight bytes; this one holds " +
           std::to_string(values) + ")";
  };
  const std::string before = "0300 : 01 00 00 00 00 00 00 00 ($01) \r\n";
  ExpectRun("0300: 01\r\n0308: 01 02 03 04 05 06 07 08 09 0A 0B 0C\r\n", before,
            "ASM.txt:2: byte value 8090A0B0C does not fit in a byte" + hint(12));
  ExpectRun("0300: 01\r\n0308: 1 2 3 4 5 6 7 8 9A\r\n", before,
            "ASM.txt:2: byte value 89A does not fit in a byte" + hint(9));
  ExpectRun("0300: 01\r\nF425: 18       ADD CLC  CLEAR CARRY\r\n", before,
            "ASM.txt:2: byte value ADDC does not fit in a byte" + hint(12));
  // A line feed in the line is the likelier cause: its hint alone. (In a
  // file whose first line ends with an LF, that LF ends the line.)
  ExpectRun("TITLE\r0300: 1 2 3 4 5 6 7 8 9A\n", "",
            "ASM.txt:2: byte value 89A does not fit in a byte" + kLineFeedHint);
  ExpectRun("TITLE\r\n0300: 1 2 3 4 5 6 7 8 \n0308: 1 2 3 4 5 6 7 8 \n", "",
            "ASM.txt:2: byte value 80308 does not fit in a byte" + kLineFeedHint);
  ExpectRun("0300: 1 2 3 4 5 6 7 8 9A\n", "",
            "ASM.txt:1: byte value 89A does not fit in a byte" + hint(9));
}

TEST(CheckRunTest, LongLinesNeedNoMemoryAndFailOnlyWithContentAfterTheColon) {
  std::string huge(3'000'000, 'x');
  Outcome noColon = RunInMemory(huge + "\r0300: 01");
  EXPECT_EQ(noColon.failure, "");
  EXPECT_EQ(noColon.report, "0300 : 01 00 00 00 00 00 00 00 ($01) \r\n");

  Outcome blankTail = RunInMemory(huge + ":" + std::string(100000, ' '));
  EXPECT_EQ(blankTail.failure, "");
  EXPECT_EQ(blankTail.report, kZeroLine);

  Outcome content = RunInMemory("0300: 01\r" + huge + ":\n1", 7);
  EXPECT_EQ(content.failure,
            "ASM.txt:2: line of 3000003 characters is too long (at most 32766)" + kLineFeedHint);
  EXPECT_EQ(content.report, "0300 : 01 00 00 00 00 00 00 00 ($01) \r\n");
}

TEST(CheckRunTest, ReportGrowsPastTheWriteBuffer) {
  std::string listing, report;
  for (int i = 0; i < 40000; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "%X: 01\r\n", i * 8);
    listing += line;
    std::snprintf(line, sizeof line, "%04X : 01 00 00 00 00 00 00 00 ($01) \r\n", (i * 8) & 0xFFFF);
    report += line;
  }
  // Not EXPECT_EQ: a diff of two megabytes would bury the failure.
  EXPECT_TRUE(RunInMemory(listing).report == report);
}

TEST(CheckRunTest, EveryLineKeepsItsRecordPastARecordChunk) {
  // More lines than one chunk of records holds, of both kinds the block loop
  // reads itself, and a last line whose record is its own.
  constexpr int kLines = 140000;
  std::string listing;
  for (int i = 0; i < kLines - 1; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, i % 3 ? "%04X: 01 02 03 04 05 06 07 08\r\n" : "%04X: 01\r\n",
                  (i * 8) & 0xFFFF);
    listing += line;
  }
  listing += "0ABCDE: 8D 88 B0 0B 8B 18 3B 00\r\n";
  ASSERT_EQ(RunInMemory(listing).failure, "");
  EXPECT_EQ(Records.Size(), std::size_t{kLines} + 1);
  const ListingRecord& last = Records.Last();
  EXPECT_EQ(last.Address, 0xABCDE);
  EXPECT_EQ(last.Bytes,
            (std::array<std::uint8_t, 8>{0x8D, 0x88, 0xB0, 0x0B, 0x8B, 0x18, 0x3B, 0x00}));
  EXPECT_EQ(last.Check, 0x16);
  EXPECT_EQ(last.Note, ' ');
}

/// What a run's line outcomes handed out, in the form of a run: the report lines up
/// to the first failure and that failure, then each line's outcome.
struct EachLine : LineOutcomes {
  std::string report, failure, lines, outcomes, kinds, foreign;
  void Line(std::uint64_t number, std::string_view text) override {
    lines += std::to_string(number) + "=" + std::string(text) + "|";
  }
  void Record(std::uint64_t number, const ReportedRecord& record) override {
    if (failure.empty())
      report += record.Line;
    outcomes += std::to_string(number) + ":" + std::string(record.Line);
    kinds += std::string(record.Break ? "#" : "") + (record.Foreign ? "?" : "") +
             std::to_string(record.FlagSet) + "|";
    for (const ForeignCharacter& c : record.ForeignCharacters)
      foreign += std::to_string(number) + "." + std::to_string(c.Column) + "=" +
                 std::to_string(c.Code) + " ";
  }
  void Failure(std::uint64_t number, const std::string& message,
               const std::string& excerpt) override {
    if (failure.empty())
      failure = message;
    outcomes += std::to_string(number) + "!" + message + "\n" + excerpt + "\n";
  }
};

/// The run of `listing` with line outcomes: what they handed out, and in `report` what the run
/// wrote.
EachLine RunWithLineOutcomes(std::string_view listing, std::string_view name = kListingName,
                             std::string* report = nullptr) {
  MemorySource source(listing);
  MemorySink sink;
  EachLine each;
  CheckRun(source, sink, kListingBlockSize, name, &each);
  if (report != nullptr)
    *report = sink.Bytes();
  return each;
}

TEST(LineOutcomesTest, UpToTheFirstFailureGiveTheRunsReportAndTheRunWritesIt) {
  const std::string listings[] = {
      std::string(hexcheck_test::kSampleListing),
      "",
      "TITLE\r\n:\r\n0300: 01\r\n0300: 8B 8B\r\n",
      "0300: 01\r\n0308: 1A9\r\n0310: 02\r\n",
      "0300: 01 02\n0308: 03 04\n",
      "0300: 01\r\n7FFFFFF8: 01\r\n0308: 02\r\n",
      "0300: 01\r\n0308:" + std::string(40000, ' ') + "01\r\n0310: 8B B8 88\r",
      "0300: 01 02 03 04 05 06 07 08 09 0A\r\n",
  };
  for (const std::string& listing : listings) {
    std::string written;
    EachLine each = RunWithLineOutcomes(listing, kListingName, &written);
    Outcome run = RunInMemory(listing);
    EXPECT_EQ(each.report, run.report) << listing.substr(0, 80);
    EXPECT_EQ(written, run.report) << listing.substr(0, 80);
    EXPECT_EQ(each.failure, run.failure) << listing.substr(0, 80);
  }
}

TEST(LineOutcomesTest, GoOnPastAFailingLineAndWriteNothingMore) {
  std::string written;
  EachLine each = RunWithLineOutcomes("0300: 01\r\nNOTE\r\n0308: 1A9\r\n0310: 02\r\n0400: 03",
                                      "prog.txt", &written);
  EXPECT_EQ(written, "0300 : 01 00 00 00 00 00 00 00 ($01) \r\n");
  EXPECT_EQ(each.lines, "1=0300: 01|2=NOTE|3=0308: 1A9|4=0310: 02|5=0400: 03|");
  EXPECT_EQ(each.outcomes,
            "1:0300 : 01 00 00 00 00 00 00 00 ($01) \r\n"
            "3!prog.txt:3: byte value 1A9 does not fit in a byte\n0308: 1A9\n      ^~~\n"
            "4:0310 : 02 00 00 00 00 00 00 00 ($02) \r\n"
            "5:0400 : 03 00 00 00 00 00 00 00 ($03) \r\n#########################\r\n\r\n");
}

TEST(LineOutcomesTest, TheLineAfterAFailingOneBreaksOnlyFromTheFailingLinesAddress) {
  struct Case {
    std::string_view listing, kinds;
  };
  const Case cases[] = {
      // The failing line's address read: the next line is expected eight on.
      {"0300: 01\r\n0308: 1A9\r\n0310: 02\r\n", "0|0|"},
      {"0300: 01\r\n0308: 1A9\r\n0308: 02\r\n", "0|#0|"},
      {"0300: 01\r\n0500: 01 02 03 04 05 06 07 EA 4C\r\n0508: 02\r\n", "0|0|"},
      // Its address unread: the next line gets no marker, wherever it is.
      {"0300: 01\r\n100000000: 01\r\n0400: 02\r\n0408: 03\r\n", "0|0|0|"},
      {"0300: 01\r\n7FFFFFFF: 1A9\r\n0400: 02\r\n", "0|0|"},
      // Even as the first line, a failing line with its address read sets the expectation.
      {"0300: 1A9\r\n0400: 02\r\n", "#0|"},
      {"100000000: 01\r\n0400: 02\r\n0408: 03\r\n", "0|0|"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RunWithLineOutcomes(c.listing).kinds, c.kinds) << c.listing;
  // A line too long to keep is a failure whose address is never read.
  const std::string tooLong = "0300: 01\r\n0308:" + std::string(40000, ' ') + "01\r\n0400: 02\r\n";
  EXPECT_EQ(RunWithLineOutcomes(tooLong).kinds, "0|0|");
}

TEST(LineOutcomesTest, NameEachCharacterThatEarnsTheNoteWithItsColumn) {
  struct Case {
    std::string_view listing, foreign;
  };
  const Case cases[] = {
      {"0300: A9 00\r\n", ""},
      {"0300: a9 0d\r\n", "1.7=97 1.11=100 "},
      {"L300: O1\r\n", "1.1=76 1.7=79 "},
      {"0308: a9 O1\t02\r\n", "1.7=97 1.10=79 1.12=9 "},
      {"0300:\t01\r\n0308: 01 \xE9\r\n", "1.6=9 2.10=233 "},
      {"0300: 01\r\n0308: 1A9 x\r\n0310: 0x\r\n", "3.8=120 "},
      {"x:\r\n", ""},  // nothing after the colon: no note at all
  };
  for (const Case& c : cases)
    EXPECT_EQ(RunWithLineOutcomes(c.listing).foreign, c.foreign) << c.listing;
}

TEST(LineOutcomesTest, SayWhatEachRecordsReportLineHolds) {
  struct Case {
    std::string_view listing, kinds;
  };
  const Case cases[] = {
      {"0300: 01\r\n0308: 02\r\n", "0|0|"},
      {"0300: 01\r\n0400: 02\r\n", "0|#0|"},
      {"0300: 01 x\r\n", "?0|"},
      {"0300: 8B 88 B8 BB\r\n", "15|"},
      {"0300: 80 81\r\n", "1|"},
      {"0300: 08 18\r\n", "2|"},
      {"0300: B0 B1\r\n", "4|"},
      {"0300: 0B 1B\r\n", "8|"},
      {"0300: 01\r\n0400: 8B 8B x\r\n", "0|#?9|"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RunWithLineOutcomes(c.listing).kinds, c.kinds) << c.listing;
}

TEST(CheckRunTest, FailureNamesTheListingItIsGiven) {
  MemorySource source("0300: 1A9\r\n");
  MemorySink sink;
  try {
    CheckRun(source, sink, kListingBlockSize, "prog.txt");
    ADD_FAILURE() << "no failure";
  } catch (const RunFailure& failure) {
    EXPECT_STREQ(failure.what(), "prog.txt:1: byte value 1A9 does not fit in a byte");
  }
}

}  // namespace
}  // namespace MainMod
