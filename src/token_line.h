// The line most listings are made of, read all at once where the processor
// has SSSE3: an address of up to seven hex digits, the colon, and up to eight
// tokens of two digits of either case, each after one space, perhaps followed
// by a comment.
#ifndef HEXCHECK_TOKEN_LINE_H_
#define HEXCHECK_TOKEN_LINE_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "listing_parser.h"
#include "report_form_line.h"

namespace MainMod {

/// How far ReadTokenLine may look from a line's start, whatever its length.
inline constexpr std::size_t kTokenLineReach = 32;

/// What ReadTokenLine made of a line.
enum class TokenLine { kNoColon, kRecord, kOther };

#if HEXCHECK_HAVE_SSSE3

namespace token_line_detail {

// The kinds of character, one bit each; a character of none stops a hex reading.
constexpr char kDigit = 1, kCapital = 2, kSmall = 4, kSpace = 8, kColon = 16, kBlank = 32;
constexpr char kHex = kDigit | kCapital | kSmall;

/// The kinds of 16 characters and the values they have as hex digits. Each
/// kind is a set of high half-bytes times a set of low ones, so a
/// character's kinds are those its high half-byte allows and its low one too;
/// bytes from 128 up allow none.
struct Kinds {
  __m128i Of, Values;
};

[[gnu::target("ssse3")]] inline Kinds KindsOf(__m128i text) {
  const __m128i byHigh = _mm_setr_epi8(kBlank, 0, kSpace, kDigit | kColon, kCapital, 0, kSmall, 0,
                                       0, 0, 0, 0, 0, 0, 0, 0);
  const __m128i byLow = _mm_setr_epi8(kDigit | kSpace, kHex, kHex, kHex, kHex, kHex, kHex, kDigit,
                                      kDigit, kDigit | kBlank, kColon | kBlank, 0, 0, 0, 0, 0);
  // A digit's value is its low half-byte, plus 9 for a letter.
  const __m128i letterAdds = _mm_setr_epi8(0, 0, 0, 0, 9, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m128i lowHalf = _mm_set1_epi8(0x0F);
  const __m128i high = _mm_and_si128(_mm_srli_epi16(text, 4), lowHalf);
  const __m128i low = _mm_and_si128(text, lowHalf);
  return {_mm_and_si128(_mm_shuffle_epi8(byHigh, high), _mm_shuffle_epi8(byLow, low)),
          _mm_add_epi8(low, _mm_shuffle_epi8(letterAdds, high))};
}

/// Bit i for each of the 32 characters whose kinds include none of `kinds`.
[[gnu::target("ssse3")]] inline std::uint32_t BitsWithout(const Kinds& head, const Kinds& tail,
                                                          __m128i headKinds, __m128i tailKinds) {
  const __m128i none = _mm_setzero_si128();
  return static_cast<std::uint32_t>(
             _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(head.Of, headKinds), none))) |
         static_cast<std::uint32_t>(
             _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(tail.Of, tailKinds), none)))
             << 16;
}

/// For a line whose colon is at `Colon` (0 to 7): the kinds each of its first
/// 32 places needs (0 past the eighth token), and where the digits of its
/// address and of its tokens are, as shuffles of its halves.
struct ColonPlaces {
  char Needs[32];
  char Address[16];    // the address's digits ending at place 7
  char Firsts[2][16];  // the first digit of each token, from each half
  char Seconds[2][16];
};

constexpr ColonPlaces MakeColonPlaces(int colon) {
  ColonPlaces places{};
  for (int i = 0; i < 32; ++i) {
    int inTokens = i - colon - 1;
    places.Needs[i] = i < colon       ? kHex
                      : i == colon    ? kColon
                      : inTokens < 24 ? (inTokens % 3 == 0 ? kSpace : kHex)
                                      : 0;
  }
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

[[gnu::target("ssse3")]] inline __m128i Load(const char* text) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
}

}  // namespace token_line_detail

/// ParseLine for the `length` characters at `text`, where they are an
/// address of up to seven hex digits, the colon, and up to
/// eight tokens of two hex digits of either case each after one space; after
/// the eighth, if anything, spaces and then a character that is neither a hex
/// digit, a colon, a tab nor a line feed (a comment), within the first 32
/// characters. Also a line of up to 16 characters without a colon (kNoColon)
/// and one that ends right after its colon. The record goes into `record`;
/// kOther, leaving it unspecified, for every other line. The kTokenLineReach
/// bytes from `text` must be readable.
[[gnu::target("ssse3")]] inline TokenLine ReadTokenLine(const char* text, std::size_t length,
                                                        ListingRecord& record) {
  using namespace token_line_detail;
  const __m128i headText = Load(text), tailText = Load(text + 16);
  // Without a branch: lengths on both sides of 16 are as common as each other.
  const std::uint32_t inHead = 0xFFFFu >> (16 - std::min<std::size_t>(length, 16));
  const std::uint32_t colons =
      static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(headText, _mm_set1_epi8(':')))) &
      inHead;
  if (colons == 0)
    return length <= 16 ? TokenLine::kNoColon : TokenLine::kOther;
  const auto colon = static_cast<unsigned>(__builtin_ctz(colons));
  if (colon > 7)
    return TokenLine::kOther;
  if (length == colon + 1) {
    record = ListingRecord{};  // nothing after the colon
    return TokenLine::kRecord;
  }

  const ColonPlaces& places = kColonPlaces[colon];
  const Kinds head = KindsOf(headText), tail = KindsOf(tailText);
  const std::uint32_t misfits =
      BitsWithout(head, tail, Load(places.Needs), Load(places.Needs + 16));
  const unsigned tokensEnd = colon + 1 + 24;
  std::uint64_t bytes;
  bool foreign;
  if (length <= tokensEnd) {
    bytes = kTokenBytes[length - colon - 1];
    const std::uint32_t inLine = ~0u >> (32 - length);  // length is 1 to 32
    if (bytes == 0 || (misfits & inLine) != 0)
      return TokenLine::kOther;
    foreign =
        (BitsWithout(head, tail, _mm_set1_epi8(kSmall), _mm_set1_epi8(kSmall)) ^ ~0u) & inLine;
  } else {
    // After the eighth token: spaces, which its reading drops, then a
    // character that ends the reading; the rest counts only for the note.
    if ((misfits & static_cast<std::uint32_t>((std::uint64_t{1} << tokensEnd) - 1)) != 0 ||
        length >= kLineLengthLimit)
      return TokenLine::kOther;
    const std::uint32_t inLine = length < 32 ? (1u << length) - 1 : ~0u;
    // Shifted as 64 bits: the eighth token may end at place 32.
    const std::uint64_t after =
        std::uint64_t{BitsWithout(head, tail, _mm_set1_epi8(kSpace), _mm_set1_epi8(kSpace)) &
                      inLine} >>
        tokensEnd;
    const std::uint64_t stops =
        std::uint64_t{BitsWithout(head, tail, _mm_set1_epi8(kHex | kSpace | kColon | kBlank),
                                  _mm_set1_epi8(kHex | kSpace | kColon | kBlank))} >>
        tokensEnd;
    // The first character that is no space must stop the reading, and lie
    // within the first 32; a character that stops it has no place in a listing.
    if (!(stops & after & -after))
      return TokenLine::kOther;
    foreign = true;
    bytes = ~std::uint64_t{0};
  }

  // The address: its digits moved to end at place 7, then joined in pairs.
  const __m128i addressDigits = _mm_shuffle_epi8(head.Values, Load(places.Address));
  const __m128i pairs = _mm_maddubs_epi16(addressDigits, _mm_set1_epi16(0x0110));
  const auto halves = static_cast<std::uint64_t>(
      _mm_cvtsi128_si64(_mm_madd_epi16(pairs, _mm_set1_epi32(0x00010100))));
  // Seven digits at most: always below 7FFFFFF8, which has a next address.
  const auto address = static_cast<std::uint32_t>(halves << 16 | halves >> 32);

  const __m128i firsts = _mm_or_si128(_mm_shuffle_epi8(head.Values, Load(places.Firsts[0])),
                                      _mm_shuffle_epi8(tail.Values, Load(places.Firsts[1])));
  const __m128i seconds = _mm_or_si128(_mm_shuffle_epi8(head.Values, Load(places.Seconds[0])),
                                       _mm_shuffle_epi8(tail.Values, Load(places.Seconds[1])));
  // Digits are below 16: shifted up, none crosses into the next byte.
  bytes &= static_cast<std::uint64_t>(
      _mm_cvtsi128_si64(_mm_or_si128(_mm_slli_epi16(firsts, 4), seconds)));

  record.Address = static_cast<std::int32_t>(address);
  std::memcpy(record.Bytes.data(), &bytes, sizeof bytes);
  record.Check = XorOf(bytes);
  // Only the space, the digits, the colon and the capital hex letters belong in a listing.
  record.Note = foreign ? '?' : ' ';
  return TokenLine::kRecord;
}

/// ReadTokenLine for `line` (followed by kLineSlack readable bytes), for
/// code built without SSSE3 that has checked HasSsse3.
TokenLine ReadTokenLineFor(std::string_view line, ListingRecord& record);

#endif

}  // namespace MainMod

#endif  // HEXCHECK_TOKEN_LINE_H_
