/*
 * Cuts in-memory bytes into lines with ListingReader and compares numbers, lengths and texts,
 * repeating most inputs with several block sizes because a block boundary must not change the
 * result. The first line end settles the rule for the whole input: after a CR, an LF counts only
 * directly behind another CR, while after an LF either character ends a line. Lines that reach the
 * reader's length limit come back without text, with their length and a few facts instead.
 */
#include "listing_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace MainMod {
namespace {

// A block of one byte parts every CR from its LF, while the largest holds each of these inputs
// whole.
constexpr std::size_t kBlockSizes[] = {1, 2, 3, 7, 1 << 20};

struct Line {
  std::uint64_t number, length;
  std::string text;  // "<long>" for a line not kept
  bool operator==(const Line&) const = default;
};

// Lets a failed comparison print its lines readably.
std::ostream& operator<<(std::ostream& os, const Line& line) {
  return os << line.number << ":" << line.length << ":\"" << line.text << '"';
}

std::vector<Line> ReadAll(ListingReader& reader) {
  std::vector<Line> lines;
  ListingLine line;
  // The same ListingLine is filled again on each turn, so the text is copied out before the next
  // call.
  while (reader.Next(line)) {
    lines.push_back(
        {line.Number, line.Length, line.IsLong ? std::string("<long>") : std::string(line.Text)});
  }
  return lines;
}

std::vector<Line> ReadAll(std::string_view bytes, std::size_t blockSize) {
  MemorySource source(bytes);
  ListingReader reader(source, blockSize, 1000);
  return ReadAll(reader);
}

TEST(ListingReaderTest, SplitsAtCrWithOptionalLfWhateverTheBlockSize) {
  struct Case {
    std::string_view bytes;
    std::vector<Line> lines;
    // The rule in force once everything is read; input without a line end, such as "A", reports
    // kCrOrLf.
    LineEnds ends;
  } cases[] = {
      {"", {}, LineEnds::kCrOrLf},
      {"A", {{1, 1, "A"}}, LineEnds::kCrOrLf},
      {"A\r\nB\r\n", {{1, 1, "A"}, {2, 1, "B"}}, LineEnds::kCrOrCrLf},
      {"A\rB", {{1, 1, "A"}, {2, 1, "B"}}, LineEnds::kCrOrCrLf},
      {"\r\r\n\r", {{1, 0, ""}, {2, 0, ""}, {3, 0, ""}}, LineEnds::kCrOrCrLf},
      // The first line ends with CR: a lone LF stays in its line.
      {"A\rB\nC\n", {{1, 1, "A"}, {2, 4, "B\nC\n"}}, LineEnds::kCrOrCrLf},
      {"A\r\n\nB", {{1, 1, "A"}, {2, 2, "\nB"}}, LineEnds::kCrOrCrLf},  // one LF is the line end's
      {"A\r\r\nB", {{1, 1, "A"}, {2, 0, ""}, {3, 1, "B"}}, LineEnds::kCrOrCrLf},
      {std::string_view("a\0b\r\xff", 5),
       {{1, 3, std::string("a\0b", 3)}, {2, 1, "\xff"}},
       LineEnds::kCrOrCrLf},
      // The first ends with an LF: so does any line with a lone LF.
      {"A\nB\n", {{1, 1, "A"}, {2, 1, "B"}}, LineEnds::kCrOrLf},
      {"\n", {{1, 0, ""}}, LineEnds::kCrOrLf},
      {"A\nB\rC\r\nD\n\rE\n\nF",
       {{1, 1, "A"},
        {2, 1, "B"},
        {3, 1, "C"},
        {4, 1, "D"},
        {5, 0, ""},
        {6, 1, "E"},
        {7, 0, ""},
        {8, 1, "F"}},
       LineEnds::kCrOrLf},
  };
  for (const Case& c : cases) {
    for (std::size_t blockSize : kBlockSizes) {
      MemorySource source(c.bytes);
      ListingReader reader(source, blockSize, 1000);
      EXPECT_EQ(ReadAll(reader), c.lines)
          << "block size " << blockSize << " on \"" << c.bytes << '"';
      EXPECT_EQ(reader.Ends(), c.ends) << '"' << c.bytes << '"';
    }
  }
}

TEST(ListingReaderTest, LfAsFirstByteOfTheNextBlockEndsTheLineBefore) {
  // With block size 2, the CR is the last byte of the first block.
  EXPECT_EQ(ReadAll("A\r\nB", 2), (std::vector<Line>{{1, 1, "A"}, {2, 1, "B"}}));
  EXPECT_EQ(ReadAll("A\r\n\n", 2), (std::vector<Line>{{1, 1, "A"}, {2, 1, "\n"}}));
}

TEST(ListingReaderTest, KeepsShortLinesAndOnlyFactsOfLongOnes) {
  for (std::size_t blockSize : kBlockSizes) {
    SCOPED_TRACE(blockSize);
    std::string bytes =
        "ABCD\r"
        "ABCDE\r"
        "AB:  \n  \r"
        "xx\nx:x\r"
        "x:  x\r"
        "xxxxxxxx\r";
    MemorySource source(bytes);
    // The limit of 5 is exclusive: ABCD with four characters keeps its text, ABCDE with five is
    // already long.
    ListingReader reader(source, blockSize, 5);
    ListingLine line;
    ASSERT_TRUE(reader.Next(line));
    EXPECT_FALSE(line.IsLong);
    EXPECT_EQ(line.Text, "ABCD");

    // BlankAfterColon is also true when there is no colon, as for ABCDE, so it tells something
    // only together with HoldsColon.
    struct Facts {
      std::uint64_t length;
      bool colon, blankAfterColon, lineFeed;
    } expected[] = {
        {5, false, true, false}, {8, true, false, true},  // the LF after the colon is content
        {6, true, false, true},  {5, true, false, false}, {8, false, true, false},
    };
    for (const Facts& facts : expected) {
      ASSERT_TRUE(reader.Next(line));
      EXPECT_TRUE(line.IsLong);
      EXPECT_TRUE(line.Text.empty());
      EXPECT_EQ(line.Length, facts.length);
      EXPECT_EQ(line.Facts.HoldsColon, facts.colon);
      EXPECT_EQ(line.Facts.BlankAfterColon, facts.blankAfterColon);
      EXPECT_EQ(line.Facts.HoldsLineFeed, facts.lineFeed);
    }
    EXPECT_FALSE(reader.Next(line));
  }
}

TEST(ListingReaderTest, ColonWithOnlySpacesAfterItInALongLineIsBlank) {
  for (std::size_t blockSize : kBlockSizes) {
    // No line end follows, so the end of the input closes this line of 25 characters. Small blocks
    // spread the spaces over many reads, and the facts must carry over from one to the next.
    std::string bytes = "0300:" + std::string(20, ' ');
    MemorySource source(bytes);
    ListingReader reader(source, blockSize, 5);
    ListingLine line;
    ASSERT_TRUE(reader.Next(line));
    EXPECT_TRUE(line.IsLong);
    EXPECT_TRUE(line.Facts.HoldsColon);
    EXPECT_TRUE(line.Facts.BlankAfterColon);
  }
}

}  // namespace
}  // namespace MainMod
