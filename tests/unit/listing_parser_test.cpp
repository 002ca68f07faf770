#include "listing_parser.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "hex_text.h"
#include "run_failure.h"

namespace MainMod {
namespace {

using Bytes = std::array<std::uint8_t, 8>;

/// ParseLine on a copy of `line` followed by characters that would change the
/// record if it read them.
bool ParseCopy(std::string_view line) {
  std::string text(line);
  text += " :1A :1A";
  return ParseLine(std::string_view(text).substr(0, line.size()));
}

/// The record of `line`, which holds a colon.
ListingRecord Parse(std::string_view line) {
  Records.Reset();
  EXPECT_TRUE(ParseCopy(line));
  EXPECT_EQ(Records.Size(), 2u);
  return Records.Last();
}

TEST(ParseLineTest, TurnsLinesIntoRecords) {
  struct Case {
    std::string_view line;
    std::int32_t address;
    Bytes bytes;
    std::uint8_t check;
    char note;
  } cases[] = {
      {"0300: A9 00 8D 20 C0 60 EA EA",
       0x300,
       {0xA9, 0, 0x8D, 0x20, 0xC0, 0x60, 0xEA, 0xEA},
       0xA4,
       ' '},
      {"0310: a9 0d", 0x310, {0xA9, 0x0D}, 0xA4, '?'},  // lower case is foreign
      {"0300:", 0, {}, 0, '\0'},                        // nothing after the colon
      {"0300:    ", 0, {}, 0, '\0'},                    // only spaces: the address is not read
      {":", 0, {}, 0, '\0'},
      {"0300: A9  8D", 0x300, {0xA9, 0, 0x8D}, 0x24, ' '},  // a second space is an empty token
      {"0300: A9 8D", 0x300, {0xA9, 0x8D}, 0x24, ' '},
      {"0300: A9 ", 0x300, {0xA9}, 0xA9, ' '},  // a trailing space ends the cutting
      {"0300:A9", 0x300, {0xA9}, 0xA9, ' '},
      {"0300: 1 2 3 4 5 6 7 0 1", 0x300, {1, 2, 3, 4, 5, 6, 7, 1}, 1, ' '},  // the rest is one
      {"0300: 1 2 3 4 5 6 7 8", 0x300, {1, 2, 3, 4, 5, 6, 7, 8}, 8, ' '},
      {"L300: 01", 0, {1}, 1, '?'},             // reading stops at L
      {"0300:\t01", 0x300, {1}, 1, '?'},        // a tab is content, and foreign
      {"0300: 0A9", 0x300, {0xA9}, 0xA9, ' '},  // leading zeros are fine
      {"0300: A9 ; load", 0x300, {0xA9}, 0xA9, '?'},
      {"FFFF: FF", 0xFFFF, {0xFF}, 0xFF, ' '},
      {"7FFFFFFF: 00", 0x7FFFFFFF, {}, 0, ' '},
      {"0300: 01:02", 0x300, {1}, 1, ' '},  // reading the token stops at its colon
      {std::string_view("0300: 01\0", 9), 0x300, {1}, 1, '?'},
      {"0300: \xA9 01", 0x300, {0, 1}, 1, '?'},  // codes above 127 are foreign
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.line));
    ListingRecord record = Parse(c.line);
    EXPECT_EQ(record.Address, c.address);
    EXPECT_EQ(record.Bytes, c.bytes);
    EXPECT_EQ(record.Check, c.check);
    EXPECT_EQ(record.Note, c.note);
  }
}

TEST(ParseLineTest, EveryCharacterOutsideTheListingAlphabetSetsTheNote) {
  for (int code = 0; code < 256; ++code) {
    std::string line = "0300: 01";
    line += static_cast<char>(code);
    bool allowed = code == ' ' || (code >= '0' && code <= ':') || (code >= 'A' && code <= 'F');
    EXPECT_EQ(Parse(line).Note, allowed ? ' ' : '?') << "code " << code;
  }
}

// Each count of tokens, and what may follow the last one, at the edges of
// the short lines read all at once: 32 characters and 23 after the colon.
TEST(ParseLineTest, CutsTokensWhereverTheLineEnds) {
  constexpr std::string_view kTokens[] = {"11", "22", "33", "44", "55", "66", "77", "88"};
  for (std::string_view address : {"", "308", "0308", "0000308", "00000308", "000000308"}) {
    for (std::size_t count = 1; count <= 8; ++count) {
      std::string tail;
      Bytes bytes{};
      for (std::size_t k = 0; k < count; ++k) {
        tail += ' ';
        tail += kTokens[k];
        bytes[k] = static_cast<std::uint8_t>(0x11 * (k + 1));
      }
      std::string line = std::string(address) + ":" + tail;
      SCOPED_TRACE(line);
      EXPECT_EQ(Parse(line).Bytes, bytes);
      EXPECT_EQ(Parse(line + " ").Bytes, bytes);   // a trailing space ends the cutting
      EXPECT_EQ(Parse(line + "  ").Bytes, bytes);  // and so do two
      EXPECT_EQ(Parse(std::string(address) + ":" + tail.substr(1)).Bytes, bytes);
      EXPECT_EQ(Parse(std::string(address) + ":   " + tail).Bytes, bytes);
      EXPECT_EQ(Parse(line).Address, address.empty() ? 0 : 0x308);
      Bytes more = bytes;  // one more token, or the eighth after a space
      more[count < 8 ? count : 7] = count < 8 ? 9 : 0x89;
      std::string oneMore = line;
      if (count == 8)
        oneMore.back() = ' ';  // the rest is the eighth, its spaces dropped
      oneMore += count < 8 ? " 9" : "9";
      EXPECT_EQ(Parse(oneMore).Bytes, more);
      if (count < 7) {
        Bytes gap = bytes;  // a second space is an empty token
        gap[count + 1] = 9;
        EXPECT_EQ(Parse(line + "  9").Bytes, gap);
      }
    }
  }
}

// Every code in every digit place of a clean line: a hex digit of either case
// is read (a small one sets the note), a tab or line feed is dropped, and any
// other character stops the reading of its number. The space and the colon
// change the cutting and are tested above.
TEST(ParseLineTest, ReadsEveryCodeInEveryDigitPlace) {
  const std::string kLine = "1234: 8D 88 B0 0B 8B 18 3B F0";
  std::vector<std::size_t> places = {0, 1, 2, 3};
  for (std::size_t k = 0; k < 8; ++k) {
    places.push_back(6 + 3 * k);
    places.push_back(7 + 3 * k);
  }
  for (std::size_t place : places) {
    const bool inAddress = place < 4;
    // The digits of the number the place is in, and the place's own among them.
    const std::size_t first = inAddress ? 0 : place - (place - 6) % 3;
    const std::size_t size = inAddress ? 4 : 2;
    for (int code = 0; code < 256; ++code) {
      if (code == ' ' || code == ':')
        continue;
      std::string line = kLine;
      line[place] = static_cast<char>(code);
      std::string digits = line.substr(first, size);
      std::size_t own = place - first;
      std::string read;  // the digits ReadHex takes
      bool isDigit = std::isxdigit(code) != 0;
      if (isDigit)
        read = digits;
      else if (code == '\t' || code == '\n')
        read = digits.substr(0, own) + digits.substr(own + 1);
      else
        read = digits.substr(0, own);
      std::uint32_t value = read.empty() ? 0 : std::stoul(read, nullptr, 16);
      bool clean = (code >= '0' && code <= '9') || (code >= 'A' && code <= 'F');

      SCOPED_TRACE("place " + std::to_string(place) + " code " + std::to_string(code));
      ListingRecord record = Parse(line);
      EXPECT_EQ(record.Note, clean ? ' ' : '?');
      if (inAddress) {
        EXPECT_EQ(record.Address, static_cast<std::int32_t>(value));
      } else {
        Bytes bytes = Parse(kLine).Bytes;
        bytes[(place - 6) / 3] = static_cast<std::uint8_t>(value);
        EXPECT_EQ(record.Bytes, bytes);
      }
    }
  }
}

// Each failure names the value and where it stands: from its first digit to
// the last one its reading read, for the message that shows the line.
TEST(ParseLineTest, FailsOnValuesThatDoNotFit) {
  const auto eighth = [](int values) {
    return " (after the seventh space the rest of the line is read as the eighth byte: a line "
           "holds at most eight bytes; this one holds " +
           std::to_string(values) + ")";
  };
  struct Case {
    std::string line;
    std::string message;
    std::string_view value;  // the text at the failure's place; empty for none
  } cases[] = {
      {"0300: 1A9", "byte value 1A9 does not fit in a byte", "1A9"},
      {"0300: 01 02 03 04 05 06 07 EA 4C", "byte value EA4C does not fit in a byte" + eighth(9),
       "EA 4C"},
      // A ROM dump's line of eleven bytes, and an assembler's mnemonic and comment.
      {"0: A9 0 AA 20 EF FF E8 8A 4C 2 0", "byte value 8A4C20 does not fit in a byte" + eighth(11),
       "8A 4C 2 0"},
      // Each space ends a token, so the run of spaces counts as empty ones.
      {"F425: 18       ADD CLC  CLEAR CARRY", "byte value ADDC does not fit in a byte" + eighth(12),
       "ADD C"},
      {"0300: 1 2 3 4 5 6 7 0\t1 2FF", "byte value 12FF does not fit in a byte" + eighth(9),
       "0\t1 2FF"},
      {"0300: 1 2 3 4 5 6 7 01 02 03  ", "byte value 10203 does not fit in a byte" + eighth(10),
       "01 02 03"},
      // Too large without a space inside it: a typing error in the eighth byte.
      {"0300: 1 2 3 4 5 6 7 123", "byte value 123 does not fit in a byte", "123"},
      {"0300: 1 2 3 4 5 6 7   123  ; a comment", "byte value 123 does not fit in a byte", "123"},
      {"0300: 1 2 3 4 5 6 7 \t1\n23", "byte value 123 does not fit in a byte", "1\n23"},
      {"0300: 1 2 3 4 5 6 7A9 8", "byte value 7A9 does not fit in a byte", "7A9"},  // the seventh
      {"0300: 100", "byte value 100 does not fit in a byte", "100"},
      {"0300: 01 0100X2 03", "byte value 100 does not fit in a byte", "0100"},
      {"80000000: 00", "address 80000000 is out of range (at most 7FFFFFFF)", "80000000"},
      {" 8000 0000: 00", "address 80000000 is out of range (at most 7FFFFFFF)", "8000 0000"},
      {"123456789ABCDEF0123: 00", "address 123456789ABCDEF0123 is out of range (at most 7FFFFFFF)",
       "123456789ABCDEF0123"},
      {std::string(32760, '0') + ":" + std::string(5, ' ') + "1",
       "line of 32767 characters is too long (at most 32766)", ""},
  };
  for (const Case& c : cases) {
    Records.Reset();
    try {
      ParseCopy(c.line);
      ADD_FAILURE() << "no failure for " << c.line.substr(0, 40);
    } catch (const LineFailure& failure) {
      EXPECT_EQ(failure.what(), c.message);
      const LineFailure::Place place = failure.ValuePlace();
      EXPECT_EQ(failure.HasPlace() ? std::string_view(c.line).substr(place.Column, place.Length)
                                   : std::string_view(),
                c.value)
          << c.line.substr(0, 40);
    }
  }
}

TEST(ParseLineTest, LongLinesFailOnlyWithSomethingAfterTheColon) {
  std::string spaces(40000, ' ');
  EXPECT_EQ(Parse(std::string(32765, '0') + ":").Note, '\0');    // 32766 characters
  EXPECT_EQ(Parse(std::string(32764, '0') + ":1").Bytes[0], 1);  // 32766 with content
  EXPECT_EQ(Parse("0300:" + spaces).Note, '\0');
  Records.Reset();
  EXPECT_THROW(ParseCopy(std::string(32765, '0') + ":1"), LineFailure);

  Records.Reset();
  AppendLongLineRecord(50000, true);
  EXPECT_EQ(Records.Size(), 2u);
  EXPECT_EQ(Records.Last().Note, '\0');
  EXPECT_THROW(AppendLongLineRecord(50000, false), LineFailure);
}

TEST(RecordListTest, KeepsEveryRecordInOrderAcrossChunks) {
  Records.Reset();
  EXPECT_EQ(Records.Size(), 1u);
  // Past two chunks of 2 MiB, and once more after a reset, which keeps the first.
  for (int run = 0; run < 2; ++run) {
    for (int i = 1; i <= 300000; ++i) {
      Records.AppendZero().Address = i;
      ASSERT_EQ(Records.Last().Address, i);
    }
    EXPECT_EQ(Records.Size(), 300001u);
    Records.Reset();
    EXPECT_EQ(Records.Size(), 1u);
    EXPECT_EQ(Records.Last().Address, 0);
  }
}

}  // namespace
}  // namespace MainMod
