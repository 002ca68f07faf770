// Whole runs with the listing cut into blocks at every place: the report and
// the failure must not depend on where a block ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory_run.h"

namespace MainMod {
namespace {

using hexcheck_test::kSampleReport;
using hexcheck_test::RunInMemory;
using Outcome = hexcheck_test::RunOutcome;

constexpr std::string_view kLineFeedWarning =
    "ASM.txt:2: warning: the line holds a line feed, so it was read with the lines after it as "
    "one: in a file whose first line ends with CR, only CR and CR LF end a line; save the file "
    "with one kind of line end and check it again";

/// Every block size up to a little past the listing, so that every byte is
/// once the last of a block and once the first.
void ExpectSameAtEveryBlockSize(std::string_view listing, const Outcome& expected) {
  EXPECT_EQ(RunInMemory(listing, kListingBlockSize), expected);
  for (std::size_t blockSize = 1; blockSize <= listing.size() + 1; ++blockSize)
    EXPECT_EQ(RunInMemory(listing, blockSize), expected) << "block size " << blockSize;
}

TEST(BlockBoundaryTest, TheSameListingWithEveryLineEndGivesTheSameReport) {
  const std::string_view listings[] = {
      "DEMO LOADER\r\n\r\n0300: A9 00 8D 20 C0 60 EA EA\r\n0308: 8D 88 B0 0B 8B 18 3B 00\r\n"
      "0310: a9 0d\r\n0400: 20 ED FD\r\n0408: 4C 00 03\r\n",
      "DEMO LOADER\r\r0300: A9 00 8D 20 C0 60 EA EA\r0308: 8D 88 B0 0B 8B 18 3B 00\r"
      "0310: a9 0d\r0400: 20 ED FD\r0408: 4C 00 03",
      "DEMO LOADER\r\n\r0300: A9 00 8D 20 C0 60 EA EA\r\n0308: 8D 88 B0 0B 8B 18 3B 00\r"
      "0310: a9 0d\r\n0400: 20 ED FD\r0408: 4C 00 03\r\n",
      // Where the first line end is an LF, a lone LF ends a line too.
      "DEMO LOADER\n\n0300: A9 00 8D 20 C0 60 EA EA\n0308: 8D 88 B0 0B 8B 18 3B 00\n"
      "0310: a9 0d\n0400: 20 ED FD\n0408: 4C 00 03\n",
      "DEMO LOADER\n\r\n0300: A9 00 8D 20 C0 60 EA EA\r0308: 8D 88 B0 0B 8B 18 3B 00\n"
      "0310: a9 0d\r\n0400: 20 ED FD\n0408: 4C 00 03",
  };
  for (std::string_view listing : listings)
    ExpectSameAtEveryBlockSize(listing, {std::string(kSampleReport), ""});
}

TEST(BlockBoundaryTest, LoneLineFeedsStayInTheLineAtEveryBlockSize) {
  // The first line ends with CR: the LF after a CR belongs to the line end,
  // the next one to the next line.
  ExpectSameAtEveryBlockSize("0300: 01\r\n\n0308: 02\r\n",
                             {"0300 : 01 00 00 00 00 00 00 00 ($01) \r\n"
                              "0308 : 02 00 00 00 00 00 00 00 ($02)?\r\n",
                              "", "", std::string(kLineFeedWarning)});
  ExpectSameAtEveryBlockSize("TITLE\r0300: 01\n0308: 02\n",
                             {"",
                              "ASM.txt:2: byte value 10308 does not fit in a byte (the line "
                              "holds a line feed; in a file whose first line ends with CR, only "
                              "CR and CR LF end a line)",
                              "0300: 01\\x0A0308: 02\\x0A\n"
                              "      ^~~~~~~~~~"});
}

TEST(BlockBoundaryTest, LoneLineFeedsEndLinesAtEveryBlockSizeWhereTheFirstLineEndsWithOne) {
  const std::string before = "0300 : 01 00 00 00 00 00 00 00 ($01) \r\n";
  ExpectSameAtEveryBlockSize("0300: 01\n\n0308: 02\r\n\n",
                             {before + "0308 : 02 00 00 00 00 00 00 00 ($02) \r\n", ""});
  ExpectSameAtEveryBlockSize(
      "TITLE\n0300: 01\r\n0308: 01 1A9\n0310: 01\n",
      {before, "ASM.txt:3: byte value 1A9 does not fit in a byte", "0308: 01 1A9\n         ^~~"});
}

TEST(BlockBoundaryTest, FailuresNameTheSameLineAtEveryBlockSize) {
  const std::string before = "0300 : 01 00 00 00 00 00 00 00 ($01) \r\n";
  ExpectSameAtEveryBlockSize(
      "TITLE\r\n0300: 01\r\n0308: 01 1A9\r\n0310: 01\r\n",
      {before, "ASM.txt:3: byte value 1A9 does not fit in a byte", "0308: 01 1A9\n         ^~~"});
  ExpectSameAtEveryBlockSize(
      "0300: 01\r\r\n80000000: 01\r\n",
      {before, "ASM.txt:3: address 80000000 is out of range (at most 7FFFFFFF)",
       "80000000: 01\n^~~~~~~~"});
  // Lines in the report form are taken from the block without the reader; they still count.
  ExpectSameAtEveryBlockSize(
      "0300: 8D 88 B0 0B 8B 18 3B 00\r\n"
      "0308: 01 02 03 04 05 06 07 08\r\n"
      "0310: BD B0 03 BB 1B 00 60 EA\r\n"
      "0318: 1A9\r\n0320: 01\r\n",
      {"0300 : 8D 88 B0 0B 8B 18 3B 00 ($16)  {8x} {x8} {xB}\r\n"
       "0308 : 01 02 03 04 05 06 07 08 ($08) \r\n"
       "0310 : BD B0 03 BB 1B 00 60 EA ($24)  {Bx} {xB}\r\n",
       "ASM.txt:4: byte value 1A9 does not fit in a byte", "0318: 1A9\n      ^~~"});
  // So are other short lines, ended by CR or CR LF, a title and a blank line among them.
  ExpectSameAtEveryBlockSize(
      "0300: 8d 88\rLOOP\r\n\r0308: 01 02 03\r\n0310: A9 0D\r0318: 1A9\r\n0320: 01\r\n",
      {"0300 : 8D 88 00 00 00 00 00 00 ($05)? {8x}\r\n"
       "0308 : 01 02 03 00 00 00 00 00 ($00) \r\n"
       "0310 : A9 0D 00 00 00 00 00 00 ($A4) \r\n",
       "ASM.txt:6: byte value 1A9 does not fit in a byte", "0318: 1A9\n      ^~~"});
}

TEST(BlockBoundaryTest, CrLastInABlockAndItsLfFirstInTheNext) {
  const std::string_view listing = "0300: A9 00 8D 20 C0 60 EA EA\r\n0308: 01\r\n";
  const std::size_t blockSize = listing.find('\r') + 1;
  ASSERT_EQ(listing[blockSize], '\n');
  Outcome expected{
      "0300 : A9 00 8D 20 C0 60 EA EA ($A4) \r\n"
      "0308 : 01 00 00 00 00 00 00 00 ($01) \r\n",
      ""};
  EXPECT_EQ(RunInMemory(listing, blockSize), expected);
  // With an empty line after it, the LF that starts the block is still only the line end.
  EXPECT_EQ(RunInMemory("0300: A9 00 8D 20 C0 60 EA EA\r\n\r\n0308: 01\r\n", blockSize), expected);
}

// The fast stage reads a line only where more of the block follows it than
// it looks at: lines that end on a block's last or first byte, and a last line
// that ends its listing's last block, must read as they do in the middle of one.
namespace block_edge {

constexpr std::size_t kBlock = kListingBlockSize;

/// Lines taken by the fast stage up to the line at the edge, each ended by
/// `lineEnd`, the listing's first line end.
std::string Records(std::string_view lineEnd) {
  std::string records;
  for (std::string_view line : {"0300: ", "0308: ", "0310: "})
    records += std::string(line) + "01 02 03 04 05 06 07 08" + std::string(lineEnd);
  return records;
}

/// Records with a comment, and titles, of 56 to 72 characters.
std::vector<std::string> EdgeLines() {
  std::vector<std::string> lines;
  for (std::size_t length = 56; length <= 72; ++length) {
    lines.push_back("0318: 8D 88 B0 0B 8B 18 3B 00 ; " + std::string(length - 32, 'x'));
    lines.push_back("TITLE " + std::string(length - 6, 'T'));
  }
  return lines;
}

/// The listing's first line end, and the line ends of the line at the edge:
/// in a file whose first line ends with an LF, a lone LF too.
struct Ends {
  std::string_view First;
  std::vector<std::string_view> AtTheEdge;
};
const Ends kEnds[] = {{"\r\n", {"\r\n", "\r", ""}}, {"\n", {"\n", "\r\n", "\r", ""}}};

/// A title that fills `size` bytes with its line end: no colon, no report line.
std::string Title(std::size_t size, std::string_view lineEnd) {
  return std::string(size - lineEnd.size(), 'T') + std::string(lineEnd);
}

}  // namespace block_edge

TEST(BlockBoundaryTest, LinesWhoseEndFallsOnTheLastOrFirstByteOfABlock) {
  using namespace block_edge;
  for (const auto& [first, atTheEdge] : kEnds) {
    const std::string records = Records(first);
    const std::string after = "0320: 02 03" + std::string(first) + "0328: 04" + std::string(first);
    for (const std::string& line : EdgeLines()) {
      for (std::string_view lineEnd : atTheEdge) {
        // Where the line end starts (or, without one, where the listing ends).
        for (std::size_t endAt = kBlock - 2; endAt <= kBlock + 1; ++endAt) {
          for (std::string_view rest : {std::string_view(after), std::string_view()}) {
            if (lineEnd.empty() && !rest.empty())
              continue;
            const std::string listing = Title(endAt - line.size() - records.size(), first) +
                                        records + line + std::string(lineEnd) + std::string(rest);
            ASSERT_EQ(listing.find(line) + line.size(), endAt);
            EXPECT_EQ(RunInMemory(listing), RunInMemory(listing, 7))
                << '"' << line << '"' << testing::PrintToString(lineEnd) << " ending at " << endAt
                << (rest.empty() ? ", the listing's last" : "");
          }
        }
      }
    }
  }
}

TEST(BlockBoundaryTest, LastLineThatEndsTheListingsShortLastBlock) {
  using namespace block_edge;
  // The block before leaves an LF in the buffer right after the last block's
  // end: a stage that reads a byte past it takes it for the line's LF.
  for (const auto& [first, atTheEdge] : kEnds) {
    for (const std::string& line : EdgeLines()) {
      for (std::string_view lineEnd : atTheEdge) {
        const std::string tail = Records(first) + line + std::string(lineEnd);
        const std::string firstBlock =
            Title(tail.size() + 1, first) + Title(kBlock - tail.size() - 1, first);
        ASSERT_EQ(firstBlock.size(), kBlock);
        ASSERT_EQ(firstBlock[tail.size()], '\n');
        const std::string listing = firstBlock + tail;
        EXPECT_EQ(RunInMemory(listing), RunInMemory(listing, 7))
            << '"' << line << '"' << testing::PrintToString(lineEnd);
      }
    }
  }
}

// Lines deep in a block are taken straight from it by the fast ways; with
// blocks of a few bytes every line is joined first and read on its own.
TEST(BlockBoundaryTest, LinesTakenStraightFromTheBlockReadAsJoinedOnes) {
  const std::string_view kinds[] = {
      "0308: 8D 88 B0 0B 8B 18 3B 00",
      "0308: 8d 88 b0 0b 8b 18 3b 00",
      "02F308: 8D 88 B0 0B 8B 18 3B 00",
      "0F308: 8D 88 B0 0B 8B 18 3B 00",
      "0ABF308: 8D 88 B0 0b 8B 18 3B 00",
      "8D000308: 8D 88 B0 0B 8B 18 3B 00",
      "308: 8D 88 B0 0B 8B 18 3B 00",
      "0308: 8D 88 B0 0B 8B 18 3B 00 ; a comment",
      "0308: 8D 88 B0 0B 8B 18 3B 00;",
      "0308: 8D 88 B0 0B 8B 18 3B 00       ",
      "0308: 8D 88 B0 0B 8B 18 3B 00   AB",
      "0308: 8D 88 B0 0B 8B 18 3B 00 : AB",
      "0308: 8D 88 B0 0B 8B 18 3B 00\tAB",
      "0308: 8D 88 B0 0B 8B 18 3B 00 ; a comment long enough to reach past what is looked at",
      "0308: 8D 88 B0",
      "0308: 8d",
      "0308:",
      "0308:   ",
      "0308:\t8D 88",
      "LOOP",
      "",
      "0308: 8D 88 B0 0B 8B 18 3B 00 123",  // fails
      "0308: 123",                          // fails
      "FFFFFFFA: 00",                       // fails
      "7FFFFFF8: 00 ; a comment",           // fails
  };
  for (std::string_view lineEnd :
       {std::string_view("\r\n"), std::string_view("\r"), std::string_view("\n")}) {
    for (std::string_view kind : kinds) {
      std::string listing;
      for (int i = 0; i < 3; ++i)
        listing += "0300: A9 00 8D 20 C0 60 EA EA" + std::string(lineEnd);
      listing += std::string(kind) + std::string(lineEnd);
      for (int i = 0; i < 3; ++i)
        listing += "0310: A9 00 8D 20 C0 60 EA EA" + std::string(lineEnd);
      // Its number counts every line before it.
      listing += "0318: 1A9" + std::string(lineEnd);
      const Outcome outcome = RunInMemory(listing);
      EXPECT_EQ(outcome, RunInMemory(listing, 7)) << '"' << kind << '"';
      EXPECT_EQ(outcome, RunInMemory(hexcheck_test::WithCrBeforeLoneLfs(listing), 7))
          << '"' << kind << '"';
    }
  }
}

}  // namespace
}  // namespace MainMod
