// The fast stage's reader: one listing line read straight from the block,
// sixteen characters at a time, on processors with SSSE3. It takes the lines
// most listings are made of (an address of up to seven hex digits, the colon,
// up to eight tokens of two hex digits of either case, each after one space,
// perhaps spaces and a comment after the eighth) and lines without a colon,
// and leaves every other line to ParseLine.
#ifndef HEXCHECK_FAST_LINE_READER_H_
#define HEXCHECK_FAST_LINE_READER_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "hex_text.h"
#include "listing_parser.h"
#include "processor.h"

namespace MainMod::fast {

/// How far the reader looks from a line's start: more bytes than this must
/// follow the start in the block.
inline constexpr std::size_t kLineReach = 64;

/// What the reader made of a line.
enum class LineKind {
  kNoColon,  // a line without a colon: nothing to write
  kRecord,   // a line with a colon, read into its record
  kOther,    // a line for ParseLine, or one that ends past the block
};

struct LineRead {
  LineKind Kind;
  const char* Next;  // the start of the line after it, unless kOther
};

#if HEXCHECK_HAVE_SSSE3

namespace line_reader_detail {

/// Where the digits of a line whose colon is at `Colon` (0 to 7) lie, as
/// shuffles of its first two sixteen characters: the address's digits moved
/// to end at place 7, and the first and second digit of each token.
struct ColonPlaces {
  char Address[16];
  char Firsts[2][16];
  char Seconds[2][16];
};

constexpr ColonPlaces MakeColonPlaces(int colon) {
  ColonPlaces places{};
  for (int i = 0; i < 16; ++i) {
    int at = i - 8 + colon;
    places.Address[i] = static_cast<char>(i < 8 && at >= 0 ? at : -1);
  }
  for (int half = 0; half < 2; ++half) {
    for (int k = 0; k < 16; ++k) {
      int first = colon + 2 + 3 * k - 16 * half, second = first + 1;
      places.Firsts[half][k] = static_cast<char>(k < 8 && first >= 0 && first < 16 ? first : -1);
      places.Seconds[half][k] =
          static_cast<char>(k < 8 && second >= 0 && second < 16 ? second : -1);
    }
  }
  return places;
}

alignas(16) inline constexpr ColonPlaces kColonPlaces[8] = {
    MakeColonPlaces(0), MakeColonPlaces(1), MakeColonPlaces(2), MakeColonPlaces(3),
    MakeColonPlaces(4), MakeColonPlaces(5), MakeColonPlaces(6), MakeColonPlaces(7)};

/// The bytes that the tokens of a line fill, by the number of characters
/// after its colon (1 to 24): 0 where these do not make whole tokens.
constexpr std::array<std::uint64_t, 25> MakeTokenBytes() {
  std::array<std::uint64_t, 25> all{};
  for (int n = 3; n <= 24; n += 3)
    all[n] = n == 24 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * n / 3)) - 1;
  return all;
}
inline constexpr std::array<std::uint64_t, 25> kTokenBytes = MakeTokenBytes();

/// The places of eight tokens from the first character after the colon: the
/// space before each, and its two digits.
constexpr std::uint32_t kTokenSpaces = 0b001001001001001001001001;
constexpr std::uint32_t kTokenDigits = 0b110110110110110110110110;
constexpr unsigned kTokensSize = 24;

/// Places 0 to n - 1 (n at most 32).
inline std::uint32_t Below(unsigned n) {
  return static_cast<std::uint32_t>((std::uint64_t{1} << n) - 1);
}

/// What the first 32 characters of a line are, a bit for each place.
struct Kinds {
  std::uint32_t Hex = 0;    // a hex digit of either case
  std::uint32_t Small = 0;  // a small letter among those
  std::uint32_t Space = 0;
  __m128i Values[2];  // each character's value as a hex digit
};

[[gnu::target("ssse3")]] inline __m128i Load(const char* text) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
}

/// Bit i for each of the 32 characters at `head` and `tail` that is `c`.
[[gnu::target("ssse3")]] inline std::uint32_t Places(__m128i head, __m128i tail, char c) {
  const __m128i wanted = _mm_set1_epi8(c);
  return static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(head, wanted))) |
         std::uint32_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(tail, wanted)))}
             << 16;
}

/// Bit i for each of the 64 characters at `p` that is `c`.
[[gnu::target("ssse3")]] inline std::uint64_t Places64(const char* p, char c) {
  return Places(Load(p), Load(p + 16), c) | std::uint64_t{Places(Load(p + 32), Load(p + 48), c)}
                                                << 32;
}

[[gnu::target("ssse3")]] inline Kinds KindsOf(const __m128i (&text)[2]) {
  // The kinds of a hex digit, one bit each. Each is a set of high half-bytes
  // times a set of low ones, so a character's kinds are those its high
  // half-byte allows and its low one too; bytes from 128 up allow none.
  constexpr char kDigit = 1, kCapital = 2, kSmall = 4;
  const __m128i byHigh =
      _mm_setr_epi8(0, 0, 0, kDigit, kCapital, 0, kSmall, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m128i byLow =
      _mm_setr_epi8(kDigit, 7, 7, 7, 7, 7, 7, kDigit, kDigit, kDigit, 0, 0, 0, 0, 0, 0);
  // A digit's value is its low half-byte, plus 9 for a letter.
  const __m128i letterAdds = _mm_setr_epi8(0, 0, 0, 0, 9, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m128i lowHalf = _mm_set1_epi8(0x0F), space = _mm_set1_epi8(' ');
  Kinds kinds;
  for (int i = 0; i < 2; ++i) {
    const __m128i high = _mm_and_si128(_mm_srli_epi16(text[i], 4), lowHalf);
    const __m128i low = _mm_and_si128(text[i], lowHalf);
    const __m128i of = _mm_and_si128(_mm_shuffle_epi8(byHigh, high), _mm_shuffle_epi8(byLow, low));
    const auto notHex =
        static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(of, _mm_setzero_si128())));
    // kSmall, bit 2, moved up to bit 7 of its byte.
    const auto small = static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_slli_epi16(of, 5)));
    const auto spaces =
        static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(text[i], space)));
    kinds.Hex |= std::uint32_t{static_cast<std::uint16_t>(~notHex)} << (16 * i);
    kinds.Small |= std::uint32_t{small} << (16 * i);
    kinds.Space |= std::uint32_t{spaces} << (16 * i);
    kinds.Values[i] = _mm_add_epi8(low, _mm_shuffle_epi8(letterAdds, high));
  }
  return kinds;
}

/// Whether `c`, met after the eighth token and the spaces that follow it,
/// ends that token's hex reading: any character but a hex digit, a space, a
/// colon, a tab, a line feed or a CR. None of these has a place in a listing.
inline bool EndsHexReading(char c) {
  return (kDigitValues[static_cast<unsigned char>(c)] & 16) && c != ' ' && c != ':' && c != '\t' &&
         c != '\n' && c != '\r';
}

/// The start of the line after the one that ends at `cr`, inside the block.
inline const char* AfterLineEnd(const char* cr) {
  return cr + 1 + (cr[1] == '\n');
}

}  // namespace line_reader_detail

/// Reads the line that starts at `p`, as ParseLine would, where more than
/// kLineReach bytes of the block follow `p` and the block ends at `end`.
/// A line with a colon goes into `record` (kRecord); a line without one
/// within the reach is kNoColon. Every other line is kOther, and so is one
/// whose CR is the block's last byte, as the line feed after it is not yet
/// known, or one too long to check.
[[gnu::target("ssse3")]] inline LineRead ReadLineAt(const char* p, const char* end,
                                                    ListingRecord& record) {
  using namespace line_reader_detail;
  const __m128i text[2] = {Load(p), Load(p + 16)};
  // Most lines end within 32 characters: further only for the others.
  std::uint64_t crs = Places(text[0], text[1], '\r');
  std::uint64_t colons = Places(text[0], text[1], ':');
  if (crs == 0) {
    crs = Places64(p, '\r');
    colons = Places64(p, ':');
  }
  // The line's length where it ends within the reach.
  const unsigned length = crs ? static_cast<unsigned>(__builtin_ctzll(crs)) : kLineReach;
  const std::uint64_t inLine = crs ? (crs & -crs) - 1 : ~std::uint64_t{0};
  const char* cr = p + length;
  if ((colons & inLine) == 0)
    return crs ? LineRead{LineKind::kNoColon, AfterLineEnd(cr)} : LineRead{LineKind::kOther, p};
  const auto colon = static_cast<unsigned>(__builtin_ctzll(colons));
  if (colon > 7)
    return {LineKind::kOther, p};
  const unsigned afterColon = length - colon - 1;  // the characters after it
  if (afterColon == 0) {
    record = ListingRecord{};  // nothing after the colon
    return {LineKind::kRecord, AfterLineEnd(cr)};
  }

  const Kinds kinds = KindsOf(text);
  std::uint64_t bytes = afterColon < kTokensSize ? kTokenBytes[afterColon] : ~std::uint64_t{0};
  const unsigned tokensAt = colon + 1;
  const std::uint32_t tokens =
      Below(tokensAt + std::min(afterColon, kTokensSize)) & ~Below(tokensAt);
  const std::uint32_t address = Below(colon);
  const std::uint32_t misfits =
      (~kinds.Hex & address) |
      (((~kinds.Space & (kTokenSpaces << tokensAt)) | (~kinds.Hex & (kTokenDigits << tokensAt))) &
       tokens);
  if (bytes == 0 || misfits != 0)
    return {LineKind::kOther, p};
  bool foreign = (kinds.Small & (address | tokens)) != 0;
  if (afterColon > kTokensSize) {
    // After the eighth token: spaces, which its reading drops, then the line
    // end or a character that ends the reading; the rest counts only for
    // the note, which that character sets, and for the line's length.
    const char* stop = p + tokensAt + kTokensSize;
    while (stop != p + kLineReach && *stop == ' ')
      ++stop;
    if (stop == p + kLineReach)
      return {LineKind::kOther, p};
    if (*stop != '\r') {
      if (!EndsHexReading(*stop))
        return {LineKind::kOther, p};
      foreign = true;
      if (!crs) {
        cr = static_cast<const char*>(
            std::memchr(p + kLineReach, '\r', static_cast<std::size_t>(end - (p + kLineReach))));
        if (cr == nullptr || end - cr < 2 || static_cast<std::size_t>(cr - p) >= kLineLengthLimit)
          return {LineKind::kOther, p};
      }
    }
  }

  // The address: its digits moved to end at place 7, then joined in pairs.
  const ColonPlaces& places = kColonPlaces[colon];
  const __m128i addressDigits = _mm_shuffle_epi8(kinds.Values[0], Load(places.Address));
  const __m128i pairs = _mm_maddubs_epi16(addressDigits, _mm_set1_epi16(0x0110));
  const auto halves = static_cast<std::uint64_t>(
      _mm_cvtsi128_si64(_mm_madd_epi16(pairs, _mm_set1_epi32(0x00010100))));
  const __m128i firsts = _mm_or_si128(_mm_shuffle_epi8(kinds.Values[0], Load(places.Firsts[0])),
                                      _mm_shuffle_epi8(kinds.Values[1], Load(places.Firsts[1])));
  const __m128i seconds = _mm_or_si128(_mm_shuffle_epi8(kinds.Values[0], Load(places.Seconds[0])),
                                       _mm_shuffle_epi8(kinds.Values[1], Load(places.Seconds[1])));
  // Digits are below 16: shifted up, none crosses into the next byte.
  bytes &= static_cast<std::uint64_t>(
      _mm_cvtsi128_si64(_mm_or_si128(_mm_slli_epi16(firsts, 4), seconds)));

  record.Address =
      static_cast<std::int32_t>(static_cast<std::uint32_t>(halves << 16 | halves >> 32));
  std::memcpy(record.Bytes.data(), &bytes, sizeof bytes);
  record.Check = XorOf(bytes);
  // Only the space, the digits, the colon and the capital hex letters belong in a listing.
  record.Note = foreign ? '?' : ' ';
  return {LineKind::kRecord, AfterLineEnd(cr)};
}

#endif

}  // namespace MainMod::fast

#endif  // HEXCHECK_FAST_LINE_READER_H_
