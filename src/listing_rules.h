// The rules of a listing and its report, each written once: which characters
// have a place in a listing, which are hex digits of which value, what the
// others do to a hex reading, where lines end, the flags and the record text.
// The plain way reads them as they stand; the fast stage computes its tables
// from them and holds those to them on all 256 codes.
#ifndef HEXCHECK_LISTING_RULES_H_
#define HEXCHECK_LISTING_RULES_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace MainMod {

// --- Characters

/// Whether `c` has a place in a listing: the space, the digits, the colon and
/// the capital hex letters. A line with any other character gets the note '?'.
constexpr bool BelongsInListing(unsigned char c) {
  return c == ' ' || (c >= '0' && c <= ':') || (c >= 'A' && c <= 'F');
}

/// Above every digit's value: the value of any byte that is no hex digit.
inline constexpr std::uint8_t kNoHexDigit = 16;

/// The value of `c` as a hex digit of either case, or kNoHexDigit.
constexpr std::uint8_t HexDigitValue(unsigned char c) {
  if (c >= '0' && c <= '9')
    return static_cast<std::uint8_t>(c - '0');
  if (c >= 'A' && c <= 'F')
    return static_cast<std::uint8_t>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f')
    return static_cast<std::uint8_t>(c - 'a' + 10);
  return kNoHexDigit;
}

/// HexDigitValue of every byte.
constexpr std::array<std::uint8_t, 256> MakeHexDigitValues() {
  std::array<std::uint8_t, 256> values{};
  for (int c = 0; c < 256; ++c)
    values[c] = HexDigitValue(static_cast<unsigned char>(c));
  return values;
}
inline constexpr std::array<std::uint8_t, 256> kHexDigitValues = MakeHexDigitValues();

/// What a character does to a hex reading.
enum class CharRole : std::uint8_t {
  kHexDigit,  // a digit of HexDigitValue's value
  kSpace,     // cuts the byte tokens; dropped where a reading runs across tokens
  kDropped,   // tab and line feed: dropped wherever they stand
  kColon,     // the first ends the address
  kStop,      // any other character: a reading stops at it
};

constexpr CharRole RoleOf(unsigned char c) {
  if (HexDigitValue(c) != kNoHexDigit)
    return CharRole::kHexDigit;
  if (c == ' ')
    return CharRole::kSpace;
  if (c == '\t' || c == '\n')
    return CharRole::kDropped;
  if (c == ':')
    return CharRole::kColon;
  return CharRole::kStop;
}

// --- Line ends

/// Which bytes end a listing's lines. A CR, with the LF after it if there is
/// one, always does; a lone LF does only in a listing whose first line end is
/// an LF, as an editor that saves LF line ends writes them. In a listing
/// whose first line ends with CR, a lone LF stays in its line.
enum class LineEnds {
  kCrOrCrLf,  // a CR, or a CR and the LF after it
  kCrOrLf,    // that, or a lone LF
};

/// The line ends in force until the first line end: either a CR or an LF.
inline constexpr LineEnds kFirstLineEnds = LineEnds::kCrOrLf;

/// Whether `c` ends a line where lines end as `ends` tells.
constexpr bool EndsLine(unsigned char c, LineEnds ends) {
  return c == '\r' || (ends == LineEnds::kCrOrLf && c == '\n');
}

/// The line ends of a listing whose first line end is `first`.
constexpr LineEnds LineEndsSetBy(unsigned char first) {
  return first == '\r' ? LineEnds::kCrOrCrLf : LineEnds::kCrOrLf;
}

/// Whether an LF right after `lineEnd` belongs to the same line end.
constexpr bool TakesLineFeedAfter(unsigned char lineEnd) {
  return lineEnd == '\r';
}

// --- The report

inline constexpr std::string_view kReportLineEnd = "\r\n";

/// Shown on a line of its own after the record whose address is not the one
/// expected, where the addresses stop following each other in steps of eight.
inline constexpr std::string_view kMarkerLine = "#########################";

/// A flag: written where two or more of a line's eight bytes have `Digit`
/// as their high (`High`) or low hex digit.
struct DigitFlag {
  std::uint8_t Digit;
  bool High;
  std::string_view Text;
};

/// The flags, in the order they are written.
inline constexpr DigitFlag kDigitFlags[] = {
    {0x8, true, " {8x}"},
    {0x8, false, " {x8}"},
    {0xB, true, " {Bx}"},
    {0xB, false, " {xB}"},
};
inline constexpr std::size_t kFlagCount = std::size(kDigitFlags);

/// How many of the eight bytes must pass a flag's test.
inline constexpr unsigned kFlagMinimum = 2;

/// The pieces of the record text: the address's last four digits, the
/// separator, the eight bytes' two digits each with a space between them,
/// the check's two digits in their brackets, and the note.
inline constexpr std::size_t kAddressDigits = 4;
inline constexpr std::string_view kAfterAddress = " : ";
inline constexpr std::string_view kBetweenBytes = " ";
inline constexpr std::string_view kBeforeCheck = " ($";
inline constexpr std::string_view kAfterCheck = ")";

/// The note of a line that holds a character with no place in a listing, and
/// of one that holds none.
inline constexpr char kForeignNote = '?';
inline constexpr char kCleanNote = ' ';

/// The record text's size: 37 characters.
inline constexpr std::size_t kRecordTextSize = kAddressDigits + kAfterAddress.size() + 8 * 2 +
                                               7 * kBetweenBytes.size() + kBeforeCheck.size() + 2 +
                                               kAfterCheck.size() + 1;

/// The record text with 0 where its digits and its note go.
constexpr std::array<char, kRecordTextSize> MakeRecordTextFrame() {
  std::array<char, kRecordTextSize> frame{};
  std::size_t at = kAddressDigits;
  const auto put = [&](std::string_view piece) {
    for (char c : piece)
      frame[at++] = c;
  };
  put(kAfterAddress);
  for (int k = 0; k < 8; ++k) {
    if (k > 0)
      put(kBetweenBytes);
    at += 2;
  }
  put(kBeforeCheck);
  at += 2;
  put(kAfterCheck);
  return frame;
}
inline constexpr std::array<char, kRecordTextSize> kRecordTextFrame = MakeRecordTextFrame();

}  // namespace MainMod

#endif  // HEXCHECK_LISTING_RULES_H_
