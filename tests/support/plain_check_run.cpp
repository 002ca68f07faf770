/*
 * Works out a listing's whole result in memory: report, failure, excerpt and warning. CheckRun
 * splits the text into lines, ParseLine turns each line with a colon into a Record, and ReportLine
 * writes it out, with the expected next address carried from one line to the next. The readers
 * throw LineFailure, and CheckRun catches it, adds the file name and line number, and stops. Lines
 * and failing values are views into the listing, which must outlive them.
 */
#include "plain_check_run.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "line_excerpt.h"

namespace plain {

namespace {

// A failure of one listing line; the run adds the file name and line number.
struct LineFailure {
  // Leaves `value` empty, and CheckRun then shows no excerpt.
  explicit LineFailure(std::string why) : reason(std::move(why)) {}
  LineFailure(std::string why, std::string_view digits) : reason(std::move(why)), value(digits) {}
  std::string reason;
  std::string hint;  // in parentheses after the reason, unless the line's line feed has the say
  // From the failing value's first digit to its last, inside the line; empty for none.
  std::string_view value;
};

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

/// From the first hex digit of `text` to the last one its reading reads, which drops
/// tabs, line feeds and, where `dropsSpaces`, spaces.
std::string_view DigitsRead(std::string_view text, bool dropsSpaces) {
  // Unlike SignificantDigits, this keeps leading zeros, because it marks a place in the line: for
  // "0123;" the view is "0123". Whatever is neither a digit nor skipped ends the reading.
  std::string_view skipped = dropsSpaces ? " \t\n" : "\t\n";
  std::size_t first = text.npos, last = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsHexDigit(text[i])) {
      first = std::min(first, i);
      last = i;
    } else if (skipped.find(text[i]) == skipped.npos) {
      break;
    }
  }
  return first == text.npos ? std::string_view() : text.substr(first, last - first + 1);
}

/// The tokens in `rest`, cut at each space, without the spaces that end it.
std::size_t TokensIn(std::string_view rest) {
  while (!rest.empty() && rest.back() == ' ')
    rest.remove_suffix(1);
  // Starts at one because n spaces cut n + 1 tokens: "08 09 " loses its last space and counts 2.
  // Two spaces in a row count an empty token between them.
  std::size_t tokens = 1;
  for (char c : rest)
    tokens += c == ' ';
  return tokens;
}

char Upper(char c) {
  return c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Expects capital digits without separators, as SignificantDigits gives them. No digits give 0,
// and more than eight would overflow, so callers check the length first.
std::uint32_t ValueOf(const std::string& digits) {
  std::uint32_t value = 0;
  for (char c : digits)
    value = value * 16 + static_cast<std::uint32_t>(c <= '9' ? c - '0' : c - 'A' + 10);
  return value;
}

// Leading zeros don't count towards the limit: "0007F" reads as 7F, while "100" fails. A token
// without any digit, such as "zz", reads as 0.
std::uint8_t ReadByte(std::string_view token, bool dropsSpaces = false) {
  std::string digits = SignificantDigits(token);
  if (digits.size() > 2)
    throw LineFailure{"byte value " + digits + " does not fit in a byte",
                      DigitsRead(token, dropsSpaces)};
  return static_cast<std::uint8_t>(ValueOf(digits));
}

/// The eighth byte from the rest of the line, whose spaces its reading drops.
std::uint8_t ReadEighthByte(std::string_view rest) {
  try {
    return ReadByte(rest, true);
  } catch (LineFailure& failure) {
    // A space between two of the digits read: more than eight bytes, or a comment.
    std::string_view read = rest.substr(0, rest.find_first_not_of("0123456789ABCDEFabcdef \t\n"));
    // Trims the stretch that was read to its outer digits, so that only a space between digits
    // counts. A rest of "08 09" reads as 809, which is too big, and the hint reports 7 + 2 = 9
    // bytes; a rest of "123" gets no hint.
    std::size_t firstDigit = read.find_first_not_of(" \t\n");
    std::size_t lastDigit = read.find_last_not_of(" \t\n");
    if (firstDigit != read.npos &&
        read.substr(firstDigit, lastDigit - firstDigit).find(' ') != read.npos)
      failure.hint =
          " (after the seventh space the rest of the line is read as the eighth byte: a line holds "
          "at most eight bytes; this one holds " +
          std::to_string(7 + TokensIn(rest)) + ")";
    // Rethrows the same object, which was caught by reference, so the hint travels with it.
    throw;
  }
}

std::int32_t ReadAddress(std::string_view text) {
  std::string digits = SignificantDigits(text);
  // Eight digits fit only when the first is at most 7; above that the value would not fit in the
  // signed address.
  if (digits.size() > 8 || (digits.size() == 8 && digits[0] >= '8'))
    throw LineFailure{"address " + digits + " is out of range (at most 7FFFFFFF)",
                      DigitsRead(text, true)};
  return static_cast<std::int32_t>(ValueOf(digits));
}

// Only spaces are blank: a tab or a line feed counts as content. Empty text is blank.
bool IsBlank(std::string_view text) {
  for (char c : text) {
    if (c != ' ')
      return false;
  }
  return true;
}

// A line with nothing after its colon is reported with these defaults: address 0, eight zero bytes
// and a note of code 0, which goes into the report as a real character.
struct Record {
  std::int32_t address = 0;
  std::uint8_t bytes[8] = {};
  std::uint8_t check = 0;
  char note = '\0';
};

// `line` must hold a colon; CheckRun passes over lines without one. Bytes the line doesn't give
// stay 0.
Record ParseLine(std::string_view line) {
  std::size_t colon = line.find(':');
  std::string_view tail = line.substr(colon + 1);
  Record record;
  if (!IsBlank(tail)) {
    if (line.size() >= 32767) {
      throw LineFailure{"line of " + std::to_string(line.size()) +
                        " characters is too long (at most 32766)"};
    }
    record.note = NoteOf(line);
    record.address = ReadAddress(line.substr(0, colon));
    // Spaces before the first byte are dropped here; further on, each single space ends a token,
    // so "A9  8D" gives A9, 00, 8D.
    while (!tail.empty() && tail[0] == ' ')
      tail.remove_prefix(1);
    bool cutSeven = true;
    // Cuts up to seven tokens, each at the next space. With "4C 00 03" the third token has no
    // space after it, so it is read whole and the loop ends.
    for (int k = 0; k < 7; ++k) {
      std::size_t space = tail.find(' ');
      if (space == tail.npos) {
        record.bytes[k] = ReadByte(tail);
        cutSeven = false;
        break;
      }
      record.bytes[k] = ReadByte(tail.substr(0, space));
      tail = tail.substr(space + 1);
      // Only spaces are left, so there is no further byte; without this they would be read as
      // empty tokens.
      if (IsBlank(tail)) {
        cutSeven = false;
        break;
      }
    }
    // Reached only when seven tokens were cut and something follows: the whole rest, comment
    // included, is then the eighth byte.
    if (cutSeven)
      record.bytes[7] = ReadEighthByte(tail);
  }
  // The check value is the XOR of all eight bytes: 4C, 00, 03 and five zeros give 4F.
  for (std::uint8_t b : record.bytes)
    record.check ^= b;
  return record;
}

std::string HexValue(std::uint32_t value) {
  std::string digits;
  // The body runs once even for zero, which gives "0" and not an empty string.
  do {
    digits.insert(digits.begin(), "0123456789ABCDEF"[value & 15]);
    value >>= 4;
  } while (value != 0);
  return digits;
}

// Uses the low eight bits only. ReportLine therefore prints the last four digits of a longer
// address: 12345 shows as 2345.
std::string TwoDigits(unsigned value) {
  const char* digits = "0123456789ABCDEF";
  return {digits[(value >> 4) & 15], digits[value & 15]};
}

std::string ReportLine(const Record& record, std::int32_t& nextAddress) {
  // Checked before adding 8 below, which would overflow the signed address; 7FFFFFF7 + 8 is
  // exactly 7FFFFFFF.
  if (record.address > 0x7FFFFFF7) {
    throw LineFailure{"address " + HexValue(static_cast<std::uint32_t>(record.address)) +
                      " has no next address in range (at most 7FFFFFF7)"};
  }
  auto address = static_cast<unsigned>(record.address);
  std::string text =
      TwoDigits(address >> 8) + TwoDigits(address) + " : " + TwoDigits(record.bytes[0]);
  for (int i = 1; i < 8; ++i) {
    text += ' ';
    text += TwoDigits(record.bytes[i]);
  }
  text += " ($";
  text += TwoDigits(record.check);
  text += ')';
  text += record.note;
  // Zero means that no line has come before, so the first one gets no marker. After 0310 the next
  // address is 0318, so a line at 0400 gets the marker, between its note and its flags.
  if (record.address != nextAddress && nextAddress != 0)
    text += kMarker;
  nextAddress = record.address + 8;
  return text + FlagsOf(record.bytes) + "\r\n";
}

}  // namespace

// The first CR or LF in the listing decides for all of it: "a\nb" gives true, "a\r\nb" false, and
// so does a listing without a line end.
bool LoneLineFeedEndsLines(std::string_view listing) {
  // A byte-order mark holds neither.
  std::size_t first = listing.find_first_of("\r\n");
  return first != listing.npos && listing[first] == '\n';
}

std::vector<Line> SplitLines(std::string_view listing, bool loneLineFeedEnds) {
  std::vector<Line> lines;
  // The UTF-8 byte-order mark is no character of the first line.
  std::size_t start = listing.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  // A line ends at CR, or CR LF, and where `loneLineFeedEnds` at a lone LF too.
  std::string_view lineEnds = loneLineFeedEnds ? "\r\n" : "\r";
  while (start < listing.size()) {
    std::size_t end = listing.find_first_of(lineEnds, start);
    if (end == listing.npos) {
      // The last line needs no line end. A listing that does finish with one gets no extra empty
      // line.
      lines.push_back({start, listing.substr(start)});
      break;
    }
    lines.push_back({start, listing.substr(start, end - start)});
    start = end + 1;
    // The LF of a CR LF belongs to the same line end, or each such pair would add an empty line
    // and shift the numbers. "A\r\nB" gives lines at offsets 0 and 3.
    if (listing[end] == '\r' && start < listing.size() && listing[start] == '\n')
      ++start;
  }
  return lines;
}

// Separators are dropped even between digits, so "1 2" gives "12"; any other character ends the
// reading. Leading zeros are left out, so "00" gives an empty string, and the length alone tells
// whether a value fits.
std::string SignificantDigits(std::string_view text) {
  std::string digits;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\n')
      continue;
    if (!IsHexDigit(c))
      break;
    if (c != '0' || !digits.empty())
      digits += Upper(c);
  }
  return digits;
}

char NoteOf(std::string_view line) {
  if (IsBlank(line.substr(line.find(':') + 1)))
    return '\0';
  // The note stays a space only if the entire line, address and comment included, consists of
  // spaces, digits, colons and capitals A to F. The "a" in "a9" has code 97, above 70, and makes
  // it '?'.
  char note = ' ';
  for (char c : line) {
    int code = static_cast<unsigned char>(c);
    if (code > 70 || (code < 48 && code != 32))
      note = '?';
    if (code > 58 && code < 65)
      note = '?';
  }
  return note;
}

// A flag needs at least two bytes with the same half. In 8D 88 B0 0B 8B 18 3B 00, three start with
// 8, two end in 8 and three end in B, but only B0 starts with B, so the result is " {8x} {x8}
// {xB}".
std::string FlagsOf(const std::uint8_t (&bytes)[8]) {
  const struct {
    unsigned mask, value;
    const char* text;
  } flags[] = {
      {0xF0, 0x80, " {8x}"}, {0x0F, 0x08, " {x8}"}, {0xF0, 0xB0, " {Bx}"}, {0x0F, 0x0B, " {xB}"}};
  std::string texts;
  for (const auto& flag : flags) {
    int count = 0;
    for (std::uint8_t b : bytes) {
      if ((b & flag.mask) == flag.value)
        ++count;
    }
    if (count > 1)
      texts += flag.text;
  }
  return texts;
}

Outcome CheckRun(std::string_view listing) {
  Outcome outcome;
  if (listing.starts_with("\xFF\xFE") || listing.starts_with("\xFE\xFF")) {
    outcome.failure = "ASM.txt: saved as UTF-16 (Unicode); save it as ANSI or UTF-8";
    return outcome;
  }
  std::int32_t nextAddress = 0;
  // Line numbers start at 1, so a firstLineFeed of 0 means none was found.
  std::size_t number = 0, firstLineFeed = 0;
  for (const Line& numbered : SplitLines(listing, LoneLineFeedEndsLines(listing))) {
    const std::string_view line = numbered.text;
    ++number;
    // Such a line adds nothing to the report and leaves the expected address alone, but it has
    // been counted, so later messages name the right line.
    if (line.find(':') == line.npos)
      continue;
    try {
      // Text is appended only once both calls have succeeded, so on failure the report holds just
      // the lines before the failing one.
      outcome.report += ReportLine(ParseLine(line), nextAddress);
      // Lines joined: a line feed where something follows the colon, so that more records were
      // meant.
      if (firstLineFeed == 0 && line.find('\n') != line.npos && NoteOf(line) != '\0')
        firstLineFeed = number;
    } catch (const LineFailure& failure) {
      // The offset comes from subtracting pointers, which holds because `value` is a view into
      // this very line. Lines of 32767 characters or more get no excerpt.
      if (!failure.value.empty() && line.size() < 32767) {
        outcome.excerpt =
            MainMod::LineExcerpt(line, static_cast<std::size_t>(failure.value.data() - line.data()),
                                 failure.value.size());
      }
      outcome.failure = "ASM.txt:" + std::to_string(number) + ": " + failure.reason;
      // Joined lines explain the failure better than the count of bytes does, so this text
      // replaces the hint.
      if (line.find('\n') != line.npos)
        outcome.failure +=
            " (the line holds a line feed; in a file whose first line ends with CR, only CR and "
            "CR LF end a line)";
      else
        outcome.failure += failure.hint;
      return outcome;
    }
  }
  // Reached only when no line failed, so a warning and a failure don't occur together. It names
  // the first joined line only.
  if (firstLineFeed != 0) {
    outcome.warning = "ASM.txt:" + std::to_string(firstLineFeed) +
                      ": warning: the line holds a line feed, so it was read with the lines after "
                      "it as one: in a file whose first line ends with CR, only CR and CR LF end a "
                      "line; save the file with one kind of line end and check it again";
  }
  return outcome;
}

}  // namespace plain
