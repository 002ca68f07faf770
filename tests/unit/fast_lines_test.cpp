// The fast stage held to the plain way: every line it takes gives the record
// and the report line that ParseLine and the run's loop give.
#include "fast/fast_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "hex_text.h"
#include "listing_parser.h"
#include "memory_run.h"

namespace MainMod {
namespace {

using namespace std::literals;
using hexcheck_test::RunInMemory;
using Outcome = hexcheck_test::RunOutcome;

/// The fields of `record`, not its padding, as bytes.
std::string FieldsOf(const ListingRecord& record) {
  std::string fields(reinterpret_cast<const char*>(&record.Address), sizeof record.Address);
  fields.append(reinterpret_cast<const char*>(record.Bytes.data()), record.Bytes.size());
  fields += static_cast<char>(record.Check);
  fields += record.Note;
  return fields;
}

/// What the fast stage leaves for `text`.
struct FastRun {
  TakenLines Taken;
  std::string Report;
  std::size_t Records = 0;
  std::string LastRecord;
};

FastRun RunFast(FastForm form, std::string_view text, LineEnds ends) {
  Records.Reset();
  MemorySink sink;
  FastRun run;
  {
    ReportWriter writer(sink);
    std::int32_t NextAddress = 0;
    run.Taken = TakeFastLinesIn(form, text, ends, writer, NextAddress);
    writer.Flush();
  }
  run.Report = sink.Bytes();
  run.Records = Records.Size();
  run.LastRecord = FieldsOf(Records.Last());
  return run;
}

/// The forms of the stage this processor runs.
std::vector<FastForm> Forms() {
  std::vector<FastForm> forms;
  for (FastForm form : {FastForm::kAvx2, FastForm::kSsse3}) {
    if (CanRun(form))
      forms.push_back(form);
  }
  return forms;
}

// A line the stage never takes (a tab after the colon), long enough that it
// reads the line before it from the block; and its report line after a line
// of another address.
const std::string kLeftLine = "0400:\t01" + std::string(80, ' ');
const std::string kLeftReport =
    "0400 : 01 00 00 00 00 00 00 00 ($01)?\r\n#########################\r\n\r\n";

/// A line end, and which bytes end the lines of the file it is in.
struct Ending {
  std::string_view LineEnd;
  LineEnds Ends;
};
constexpr Ending kCrLf{"\r\n", LineEnds::kCrOrCrLf};
// In a file whose first line ends with an LF: a lone LF, and the others.
constexpr Ending kLfInLfFile{"\n", LineEnds::kCrOrLf};
constexpr Ending kEndings[] = {kCrLf,
                               {"\r", LineEnds::kCrOrCrLf},
                               kLfInLfFile,
                               {"\r\n", LineEnds::kCrOrLf},
                               {"\r", LineEnds::kCrOrLf}};

/// Whether the stage takes `line`, given alone (before `after`, a line it
/// never takes), in a file whose lines end as `ending` tells; every form must
/// take the same lines, and leave for them what the plain way leaves: the
/// same report line and record.
bool TakenAsThePlainWay(std::string_view line, Ending ending = kCrLf,
                        std::string_view after = kLeftLine) {
  const std::string text = std::string(line) + std::string(ending.LineEnd);
  std::vector<FastRun> runs;
  for (FastForm form : Forms())
    runs.push_back(RunFast(form, text + std::string(after), ending.Ends));
  if (runs.front().Taken.Count == 0) {
    for (const FastRun& fast : runs) {
      EXPECT_EQ(fast.Taken.Count, 0u) << '"' << line << '"';
      EXPECT_EQ(fast.Taken.Size, 0u);
      EXPECT_EQ(fast.Report, "");
      EXPECT_EQ(fast.Records, 1u);
    }
    return false;
  }
  // Blocks too small for the stage, after a first line end that tells the others.
  Outcome plain = RunInMemory((ending.Ends == LineEnds::kCrOrLf ? "\n" : "\r") + text, 7);
  EXPECT_EQ(plain.failure, "") << '"' << line << '"';
  for (const FastRun& fast : runs) {
    EXPECT_EQ(fast.Taken.Count, 1u) << '"' << line << '"';
    EXPECT_EQ(fast.Taken.Size, text.size()) << '"' << line << '"';
    EXPECT_EQ(fast.Report, plain.report) << '"' << line << '"';
    EXPECT_EQ(fast.Records, Records.Size()) << '"' << line << '"';
    EXPECT_EQ(fast.LastRecord, FieldsOf(Records.Last())) << '"' << line << '"';
  }
  return true;
}

class FastLinesTest : public testing::Test {
 protected:
  void SetUp() override {
    if (Forms().empty())
      GTEST_SKIP() << "this processor has no fast stage";
  }
};

TEST_F(FastLinesTest, TakesTheLinesMostListingsAreMadeOf) {
  const std::string_view lines[] = {
      "0308: 8D 88 B0 0B 8B 18 3B 00",
      "0308: 8d 88 b0 0b 8b 18 3b 00",  // small letters: foreign
      "02F308: 8D 88 B0 0B 8B 18 3B 00",
      "0ABCDEF: 01 23 45 67 89 AB CD EF",  // seven digits
      "308: 8D",
      ": 8D 88",
      "0308: 8D 88 B0",
      "0308: 8D 88 B0 0B 8B 18 3B 00 ; a comment",
      "0308: 8D 88 B0 0B 8B 18 3B 00;a comment",
      "0ABCDEF: 01 23 45 67 89 AB CD EF      ; after spaces",
      "0308: 8D 88 B0 0B 8B 18 3B 00 ; a comment that runs on past what the stage looks at",
      "0308: 8D 88 B0 0B 8B 18 3B 00    ",  // spaces, which the eighth token's reading drops
      "0308:",
      "",
      "LOOP",
      "A TITLE OF MORE THAN SIXTEEN CHARACTERS",
  };
  for (std::string_view line : lines) {
    for (Ending ending : kEndings)
      EXPECT_TRUE(TakenAsThePlainWay(line, ending))
          << '"' << line << "\" " << ending.LineEnd.size();
  }
}

TEST_F(FastLinesTest, LeavesTheRestToThePlainWay) {
  const std::string_view lines[] = {
      "0308:  8D 88",                       // two spaces after the colon
      "0308: 8D  88",                       // an empty token
      "0308: 8D 88 ",                       // an empty last token
      "0308:8D 88",                         // no space after the colon
      "0308: 8D 8",                         // a token of one digit
      "0308: 8D 888",                       // of three
      "0308:\t8D 88",                       // a tab
      "0308:   ",                           // only spaces after the colon
      "0308: 8D 88 B0 0B 8B 18 3B 00 AB",   // the eighth token read on
      "0308: 8D 88 B0 0B 8B 18 3B 00 : x",  // a colon, which is no foreign character
      "0308: 8D 88 B0 0B 8B 18 3B 00\tx",   // a tab, dropped by the reading
      "030800000: 8D",                      // nine digits
      "FFFFFFF8: 00",                       // no next address
      "0308: 8D ; x",                       // a comment before the eighth token
      "L300: 8D",                           // a letter in the address
      "A TITLE: WITH A COLON",
      "A TITLE OF MORE THAN SIXTY-FOUR CHARACTERS, WHICH IS MORE THAN THE STAGE SEES",
  };
  for (std::string_view line : lines) {
    for (Ending ending : kEndings)
      EXPECT_FALSE(TakenAsThePlainWay(line, ending))
          << '"' << line << "\" " << ending.LineEnd.size();
  }
}

// A short line shows the start of the next within the characters the stage
// looks at first: that must not leave either line to the plain way, which
// would give the same report at several times the cost.
TEST_F(FastLinesTest, TakesShortLinesOneAfterAnother) {
  const std::string_view lines[] = {
      "0308: 8D", "0308: 8D 88 B0",      ": 01", "0308: 8d 88", "0308:", "",
      "LOOP",     "0310: 01 02 03 04 05"};
  for (Ending ending : kEndings) {
    const std::string lineEnd(ending.LineEnd);
    for (std::string_view first : lines) {
      for (std::string_view second : lines) {
        const std::string two = std::string(first) + lineEnd + std::string(second) + lineEnd;
        // After a first line end that tells the others.
        const Outcome plain =
            RunInMemory((ending.Ends == LineEnds::kCrOrLf ? "\n" : "\r") + two, 7);
        for (FastForm form : Forms()) {
          const FastRun fast = RunFast(form, two + kLeftLine, ending.Ends);
          EXPECT_EQ(fast.Taken.Count, 2u) << testing::PrintToString(two);
          EXPECT_EQ(fast.Taken.Size, two.size()) << testing::PrintToString(two);
          EXPECT_EQ(fast.Report, plain.report) << testing::PrintToString(two);
        }
      }
    }
  }
}

// The lines cut after each of their characters, and with the colon at every
// place an address can end.
TEST_F(FastLinesTest, ReadsEveryCutAsThePlainWay) {
  for (std::string line : {"0308: 8D 88 B0 0B 8B 18 3B 00 ; x"s, "9a5c: 0f af 3e 7b 1d c2 64 50"s,
                           "0ABCDEF: 01 23 45 67 89 AB CD EF"s}) {
    for (Ending ending : {kCrLf, kLfInLfFile}) {
      for (std::size_t size = 0; size <= line.size(); ++size)
        TakenAsThePlainWay(std::string_view(line).substr(0, size), ending);
      for (std::size_t colon = 0; colon < 9; ++colon)
        TakenAsThePlainWay(line.substr(line.find(':') - std::min(colon, line.find(':'))), ending);
    }
  }
}

// Each of the 256 codes at each place of a line of eight tokens, of a short
// line and of a seven-digit address: an LF in a file whose first line ends
// with CR among them.
TEST_F(FastLinesTest, ReadsEveryCodeInEveryPlaceAsThePlainWay) {
  for (std::string_view base : {"0308: 8D 88 B0 0B 8B 18 3B 00 ;"sv, "0308: 8D 88 B0"sv,
                                "0ABCDEF: 01 23 45 67 89 AB CD EF  ;"sv}) {
    for (Ending ending : {kCrLf, kLfInLfFile}) {
      for (std::size_t place = 0; place < base.size(); ++place) {
        for (int code = 0; code < 256; ++code) {
          if (code == '\r' || (code == '\n' && ending.Ends == LineEnds::kCrOrLf))
            continue;  // ends the line
          std::string line(base);
          line[place] = static_cast<char>(code);
          TakenAsThePlainWay(line, ending);
        }
      }
    }
  }
}

// Every byte value in every token place and in each of the address's pairs.
// Where only CR ends lines, a line feed joins lines: the stage leaves a line
// that holds one to the run's loop, which warns of it, wherever it stands
// after the tokens: before 32, past it, up to the line's end within the
// reach or past the reach.
TEST_F(FastLinesTest, LeavesALineThatHoldsALineFeedToTheRunsLoop) {
  const std::string endsInReach = "0308: 8D 88 B0 0B 8B 18 3B 00 ; a comment";
  const std::string runningOn = endsInReach + " that runs on past what the stage looks at";
  const struct {
    const std::string& line;
    std::size_t place;
  } cases[] = {{endsInReach, 30}, {endsInReach, 31}, {endsInReach, 32},
               {endsInReach, 36}, {endsInReach, 40}, {runningOn, 32},
               {runningOn, 63},   {runningOn, 64},   {runningOn, 70}};
  for (const auto& c : cases) {
    std::string line = c.line;
    line[c.place] = '\n';
    EXPECT_FALSE(TakenAsThePlainWay(line)) << testing::PrintToString(line);
  }
}

TEST_F(FastLinesTest, ReadsEveryValueInEveryPlace) {
  const std::string base = "0308: 8D 88 B0 0B 8B 18 3B 00";
  std::vector<std::size_t> pairs = {0, 2};
  for (std::size_t k = 0; k < 8; ++k)
    pairs.push_back(6 + 3 * k);
  for (std::size_t place : pairs) {
    for (int value = 0; value < 256; ++value) {
      std::string line = base;
      line.replace(place, 2, HexByte(value));
      EXPECT_TRUE(TakenAsThePlainWay(line)) << line;
      for (char& c : line)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      EXPECT_TRUE(TakenAsThePlainWay(line)) << line;
    }
  }
}

// Each flag from each pair of tokens, of lines of two to eight tokens, with
// the colon at every place an address can end: the places the flags look at
// move with the colon and end with the tokens, whatever digits follow them.
TEST_F(FastLinesTest, FlagsOfEveryPairOfTokensAtEveryPlaceOfTheColon) {
  // A line the stage never takes (nine characters before its colon), all 8s and Bs.
  const std::string eightsAndBs = "8B8B8B8B8: 8B 8B 8B 8B" + std::string(80, ' ');
  for (std::string_view digits : {"80"sv, "08"sv, "B0"sv, "0B"sv, "b0"sv, "0b"sv}) {
    for (std::size_t colon = 0; colon <= 7; ++colon) {
      for (std::size_t tokens = 2; tokens <= 8; ++tokens) {
        for (std::size_t first = 0; first < tokens; ++first) {
          for (std::size_t second = first + 1; second < tokens; ++second) {
            std::string line = std::string("1234567").substr(7 - colon) + ":";
            for (std::size_t k = 0; k < tokens; ++k) {
              line += ' ';
              line += k == first || k == second ? digits : "00"sv;
            }
            EXPECT_TRUE(TakenAsThePlainWay(line)) << '"' << line << '"';
            EXPECT_TRUE(TakenAsThePlainWay(line, kCrLf, eightsAndBs)) << '"' << line << '"';
          }
        }
      }
    }
  }
}

// Whole runs: the stage reads a block's lines from the second line of the
// listing on, so each line that matters comes after another.
const std::string kFirst = "0300: 01\r\n";
const std::string kFirstReport = "0300 : 01 00 00 00 00 00 00 00 ($01) \r\n";

TEST_F(FastLinesTest, CommentLineTooLongToCheckFailsInsideABlock) {
  const std::string head = "0308: 01 02 03 04 05 06 07 08 ;";
  const std::string next = "0308 : 01 02 03 04 05 06 07 08 ($08)?\r\n";
  struct Case {
    std::size_t length;
    Outcome expected;
  } cases[] = {
      {32766, {kFirstReport + next + "0310 : 02 00 00 00 00 00 00 00 ($02) \r\n", ""}},
      {32767, {kFirstReport, "ASM.txt:2: line of 32767 characters is too long (at most 32766)"}},
      {40000, {kFirstReport, "ASM.txt:2: line of 40000 characters is too long (at most 32766)"}},
  };
  for (const Case& c : cases) {
    const std::string listing =
        kFirst + head + std::string(c.length - head.size(), 'x') + "\r\n0310: 02\r\n";
    ASSERT_LT(listing.size(), kListingBlockSize);
    EXPECT_EQ(RunInMemory(listing), c.expected) << c.length;
  }
}

TEST_F(FastLinesTest, CommentLineWhoseCrEndsTheBlock) {
  // A line longer than the stage looks, whose CR LF a block splits: the LF
  // that starts the next block is still the line end, not a character of the
  // next line (which would make its note "?").
  for (std::size_t length : {65u, 66u, 100u, 1000u}) {
    const std::string line = "0308: 01 02 03 04 05 06 07 08 ; " + std::string(length - 32, 'x');
    const std::string listing = kFirst + line + "\r\n0310: 02 03\r\n" + kFirst;
    const std::size_t crEndsBlock = kFirst.size() + line.size() + 1;
    const Outcome expected{kFirstReport + "0308 : 01 02 03 04 05 06 07 08 ($08)?\r\n" +
                               "0310 : 02 03 00 00 00 00 00 00 ($01) \r\n" + kFirstReport +
                               "#########################\r\n\r\n",
                           ""};
    for (std::size_t blockSize = crEndsBlock - 2; blockSize <= crEndsBlock + 1; ++blockSize)
      EXPECT_EQ(RunInMemory(listing, blockSize), expected) << length << " " << blockSize;
  }
}

TEST_F(FastLinesTest, AddressesOfFiveToSevenDigitsReadAsThePlainWay) {
  const std::string_view lines[] = {
      "02F308: 8D 88",
      "a2F308: 8D 88",
      "G2F308: 8D 88",
      " 2F308: 8D 88",
      "02f308: 8D 88",
      "2F308: 8D 88",
      "a2F30: 8D 88",
      "G2F30: 8D 88",
      "0ABCDEF: 8D",
      "aABCDEF: 8D",
      "xABCDEF: 8D",
      "\x80"
      "ABCDEF: 8D",
      "@2F308: 8D",
      "`2F308: 8D",
      "g2F308: 8D",
  };
  for (std::string_view line : lines) {
    const std::string listing = kFirst + std::string(line) + "\r\n" + kLeftLine + "\r\n";
    EXPECT_EQ(RunInMemory(listing), RunInMemory(listing, 7)) << '"' << line << '"';
  }
  // Two by hand: a small letter first is a digit, and foreign; any other
  // character first ends the reading at once.
  EXPECT_EQ(RunInMemory(kFirst + "a2F308: 8D 88\r\n" + kLeftLine).report,
            kFirstReport +
                "F308 : 8D 88 00 00 00 00 00 00 ($05)?\r\n"
                "#########################\r\n {8x}\r\n" +
                kLeftReport);
  EXPECT_EQ(RunInMemory(kFirst + "G2F308: 8D 88\r\n" + kLeftLine).report,
            kFirstReport +
                "0000 : 8D 88 00 00 00 00 00 00 ($05)?\r\n"
                "#########################\r\n {8x}\r\n" +
                kLeftReport);
}

TEST_F(FastLinesTest, TitleWhoseOnlyColonIsItsLastCharacter) {
  // Sixteen characters and more: past the first sixteen the stage looks at.
  for (std::size_t length : {16u, 17u, 18u, 32u, 33u, 63u, 64u, 65u}) {
    const std::string title = std::string(length - 1, 'T') + ":";
    const std::string listing = kFirst + title + "\r\n" + kLeftLine + "\r\n";
    EXPECT_EQ(RunInMemory(listing).report, kFirstReport +
                                               "0000 : 00 00 00 00 00 00 00 00 ($00)\0\r\n"s +
                                               "#########################\r\n\r\n" + kLeftReport)
        << length;
  }
}

TEST_F(FastLinesTest, RecordChunkFillsInsideTheBlockAtEveryPhase) {
  // The chunk of records fills at its last slot; a title of its own length
  // first puts the line that fills it at another place in its block each time.
  constexpr std::size_t kChunkRecords = (std::size_t{2} << 20) / sizeof(ListingRecord);
  constexpr std::size_t kLines = kChunkRecords + 1000;
  constexpr std::size_t kLineSize = 31;
  std::string lines, report;
  for (std::size_t i = 0; i < kLines; ++i) {
    char line[96];
    std::snprintf(line, sizeof line, "%04X: 01 02 03 04 05 06 07 08\r\n",
                  static_cast<unsigned>(i * 8 % 0x10000));
    lines += line;
    std::snprintf(line, sizeof line, "%04X : 01 02 03 04 05 06 07 08 ($08) \r\n%s",
                  static_cast<unsigned>(i * 8 % 0x10000),
                  i > 0 && i * 8 % 0x10000 == 0 ? "#########################\r\n\r\n" : "");
    report += line;
  }
  ASSERT_EQ(lines.size(), kLines * kLineSize);
  // The first record fills slot 1: the line of record k starts after k - 1 lines.
  const std::size_t filling = (kChunkRecords - 2) * kLineSize;
  for (std::size_t phase : {0u, 31u, 100u, 4000u, 30000u, 65000u, 65536u - 100u}) {
    const std::size_t title =
        (phase + 2 * kListingBlockSize - filling % kListingBlockSize - 2) % kListingBlockSize;
    const std::string listing = std::string(title, 'T') + "\r\n" + lines;
    ASSERT_EQ((title + 2 + filling) % kListingBlockSize, phase % kListingBlockSize);
    const Outcome outcome = RunInMemory(listing);
    EXPECT_EQ(outcome.failure, "") << phase;
    EXPECT_TRUE(outcome.report == report) << phase;
    EXPECT_EQ(Records.Size(), kLines + 1) << phase;
    EXPECT_EQ(Records.Last().Address, static_cast<std::int32_t>((kLines - 1) * 8 % 0x10000));
  }
}

}  // namespace
}  // namespace MainMod
