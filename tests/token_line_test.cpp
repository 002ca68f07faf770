#include "token_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "hex_text.h"
#include "listing_parser.h"

namespace MainMod {
namespace {

#if HEXCHECK_HAVE_SSSE3

/// The fields of `record`, not its padding, as bytes.
std::string FieldsOf(const ListingRecord& record) {
  std::string fields(reinterpret_cast<const char*>(&record.Address), sizeof record.Address);
  fields.append(reinterpret_cast<const char*>(record.Bytes.data()), record.Bytes.size());
  fields += static_cast<char>(record.Check);
  fields += record.Note;
  return fields;
}

/// The record the plain pass makes of `line`, as its fields, or "no colon".
std::string PlainRecordOf(std::string_view line) {
  Records.Reset();
  if (!ParseLinePlain(line))
    return "no colon";
  const ListingRecord& record = Records.Last();
  return FieldsOf(record);
}

/// What ReadTokenLine makes of `line`, followed by bytes that would change
/// the record if it read them: the record's fields, "no colon", or "other".
std::string TokenRecordOf(std::string_view line) {
  std::string text(line);
  for (std::size_t i = 0; i < kLineSlack; ++i)
    text += "1 :a"[i % 4];
  ListingRecord record;
  switch (ReadTokenLine(text.data(), line.size(), record)) {
    case TokenLine::kNoColon:
      return "no colon";
    case TokenLine::kOther:
      return "other";
    case TokenLine::kRecord:
      break;
  }
  return FieldsOf(record);
}

/// The reader takes `line` and reads it as the plain pass does.
void ExpectTaken(std::string_view line) {
  std::string token = TokenRecordOf(line);
  ASSERT_NE(token, "other") << '"' << line << '"';
  EXPECT_EQ(token, PlainRecordOf(line)) << '"' << line << '"';
}

/// Whatever the reader takes of `line`, it reads as the plain pass does.
void ExpectAgreesIfTaken(std::string_view line) {
  std::string token = TokenRecordOf(line);
  if (token != "other") {
    EXPECT_EQ(token, PlainRecordOf(line)) << '"' << line << '"';
  }
}

TEST(TokenLineTest, TakesTheLinesMostListingsAreMadeOf) {
  const std::string_view lines[] = {
      "0308: 8D 88 B0 0B 8B 18 3B 00",
      "0308: 8d 88 b0 0b 8b 18 3b 00",  // small letters: foreign
      "02F308: 8D 88 B0 0B 8B 18 3B 00",
      "0000000: 8D 88 B0 0B 8B 18 3B 00",  // seven digits
      "308: 8D",
      ": 8D 88",
      "0308: 8D 88 B0 0B 8B 18 3B 00 ; a comment",
      "0308: 8D 88 B0 0B 8B 18 3B 00;a comment",
      "0308:",
      "",
      "LOOP",
      "A LONGER TITLE",
  };
  for (std::string_view line : lines)
    ExpectTaken(line);
}

TEST(TokenLineTest, LeavesTheRestToThePlainPass) {
  const std::string_view lines[] = {
      "0308:  8D 88",                       // two spaces after the colon
      "0308: 8D  88",                       // an empty token
      "0308: 8D 88 ",                       // an empty last token
      "0308:8D 88",                         // no space after the colon
      "0308: 8D 8",                         // a token of one digit
      "0308: 8D 888",                       // of three
      "0308:\t8D 88",                       // a tab
      "0308: 8D 88 B0 0B 8B 18 3B 00 AB",   // the eighth token read on
      "0308: 8D 88 B0 0B 8B 18 3B 00 : x",  // a colon, which is no foreign character
      "0308: 8D 88 B0 0B 8B 18 3B 00\tx",   // a tab, dropped by the reading
      "030800000: 8D",                      // nine digits
      "FFFFFFF8: 00",                       // no next address
      "0308: 8D ; x",                       // a comment before the eighth token
      "0308: 8D 88 B0 0B 8B 18 3B 00                      ;",  // the stop past 32
      "0308: 8D 88 B0 0B 8B 18 3B 00      ",                   // only spaces after the eighth token
      "A TITLE OF MORE THAN SIXTEEN CHARACTERS",
  };
  for (std::string_view line : lines)
    EXPECT_EQ(TokenRecordOf(line), "other") << '"' << line << '"';
}

// The line cut after each of its characters, in both cases: a token cut
// anywhere, and the colon at every place an address can end.
TEST(TokenLineTest, ReadsEveryCutAsThePlainPassDoes) {
  for (std::string line : {std::string("0308: 8D 88 B0 0B 8B 18 3B 00 ; x"),
                           std::string("9a5c: 0f af 3e 7b 1d c2 64 50"),
                           std::string("0ABCDEF: 01 23 45 67 89 AB CD EF")}) {
    for (std::size_t size = 0; size <= line.size(); ++size)
      ExpectAgreesIfTaken(std::string_view(line).substr(0, size));
    for (std::size_t colon = 0; colon < 9; ++colon)
      ExpectAgreesIfTaken(line.substr(line.find(':') - std::min(colon, line.find(':'))));
  }
}

// Each of the 256 codes at each place of a line of eight tokens and of a
// short one.
TEST(TokenLineTest, ReadsEveryCodeInEveryPlaceAsThePlainPassDoes) {
  for (std::string_view base :
       {std::string_view("0308: 8D 88 B0 0B 8B 18 3B 00 ;"), std::string_view("0308: 8D 88 B0")}) {
    for (std::size_t place = 0; place < base.size(); ++place) {
      for (int code = 0; code < 256; ++code) {
        if (code == '\r')
          continue;  // ends the line
        std::string line(base);
        line[place] = static_cast<char>(code);
        ExpectAgreesIfTaken(line);
      }
    }
  }
}

// Every byte value in every token place and in each of the address's pairs.
TEST(TokenLineTest, ReadsEveryValueInEveryPlace) {
  const std::string base = "0308: 8D 88 B0 0B 8B 18 3B 00";
  std::vector<std::size_t> pairs = {0, 2};
  for (std::size_t k = 0; k < 8; ++k)
    pairs.push_back(6 + 3 * k);
  for (std::size_t place : pairs) {
    for (int value = 0; value < 256; ++value) {
      std::string line = base;
      line.replace(place, 2, HexByte(value));
      ExpectTaken(line);
      for (char& c : line)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      ExpectTaken(line);
    }
  }
}

#endif

}  // namespace
}  // namespace MainMod
