// The line most listings are made of, read all at once where the processor
// has SSSE3: an address of up to eight hex digits, the colon, and up to eight
// tokens of two digits of either case, each after one space, perhaps followed
// by a comment; ended by CR or CR LF.
#ifndef HEXCHECK_TOKEN_LINE_H_
#define HEXCHECK_TOKEN_LINE_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "listing_parser.h"

namespace MainMod {

/// How far ReadTokenLine may look from a line's start, whatever its length.
inline constexpr std::size_t kTokenLineReach = 49;

/// What ReadTokenLine made of a line.
enum class TokenLine { kNoColon, kRecord, kOther };

#if HEXCHECK_HAVE_SSSE3

namespace token_line_detail {

// The kinds of character, one bit each.
constexpr char kDigit = 1, kCapital = 2, kSmall = 4, kSpace = 8, kColon = 16, kCr = 32, kBlank = 64;
constexpr char kHex = kDigit | kCapital | kSmall;

/// The kinds of 16 characters and the values they have as hex digits. Each
/// kind is a set of high half-bytes times a set of low ones, so a
/// character's kinds are those its high half-byte allows and its low one too;
/// bytes from 128 up allow none.
struct Kinds {
  __m128i Of, Values;
};

[[gnu::target("ssse3")]] inline Kinds KindsOf(__m128i text) {
  const __m128i byHigh = _mm_setr_epi8(kCr | kBlank, 0, kSpace, kDigit | kColon, kCapital, 0,
                                       kSmall, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m128i byLow = _mm_setr_epi8(kDigit | kSpace, kHex, kHex, kHex, kHex, kHex, kHex, kDigit,
                                      kDigit, kDigit | kBlank, kColon | kBlank, 0, 0, kCr, 0, 0);
  // A digit's value is its low half-byte, plus 9 for a letter.
  const __m128i letterAdds = _mm_setr_epi8(0, 0, 0, 0, 9, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m128i lowHalf = _mm_set1_epi8(0x0F);
  const __m128i high = _mm_and_si128(_mm_srli_epi16(text, 4), lowHalf);
  const __m128i low = _mm_and_si128(text, lowHalf);
  return {_mm_and_si128(_mm_shuffle_epi8(byHigh, high), _mm_shuffle_epi8(byLow, low)),
          _mm_add_epi8(low, _mm_shuffle_epi8(letterAdds, high))};
}

/// Bit i for each character i whose kinds include none of `kinds`.
[[gnu::target("ssse3")]] inline std::uint32_t BitsWithout(__m128i of, char kinds) {
  return static_cast<std::uint32_t>(_mm_movemask_epi8(
      _mm_cmpeq_epi8(_mm_and_si128(of, _mm_set1_epi8(kinds)), _mm_setzero_si128())));
}

[[gnu::target("ssse3")]] inline std::uint32_t BitsEqual(__m128i text, char c) {
  return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(text, _mm_set1_epi8(c))));
}

[[gnu::target("ssse3")]] inline __m128i Load(const char* text) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
}

}  // namespace token_line_detail

/// ParseLine for the `length` characters at `text`, where they are an
/// address of up to eight hex digits below 7FFFFFF8, the colon, and up to
/// eight tokens of two hex digits of either case each after one space; after
/// the eighth, if anything, spaces and then a character that is neither a hex
/// digit, a colon, a tab nor a line feed (a comment). Also a line of up to 16
/// characters without a colon (kNoColon) and one that ends right after its
/// colon. The record goes into `record`; kOther, leaving it unspecified, for
/// every other line. The kTokenLineReach bytes from `text` must be readable.
[[gnu::target("ssse3")]] inline TokenLine ReadTokenLine(const char* text, std::size_t length,
                                                        ListingRecord& record) {
  using namespace token_line_detail;
  const __m128i head = Load(text);
  const std::uint32_t inHead = length < 16 ? (1u << length) - 1 : 0xFFFF;
  const std::uint32_t colons = BitsEqual(head, ':') & inHead;
  if (colons == 0)
    return length <= 16 ? TokenLine::kNoColon : TokenLine::kOther;
  const auto colon = static_cast<unsigned>(__builtin_ctz(colons));
  if (colon > 8)
    return TokenLine::kOther;
  const std::size_t inTokens = length - colon - 1;
  if (inTokens == 0) {
    record = ListingRecord{};  // nothing after the colon
    return TokenLine::kRecord;
  }

  const Kinds headKinds = KindsOf(head);
  const std::uint32_t beforeColon = (1u << colon) - 1;
  if (BitsWithout(headKinds.Of, kHex) & beforeColon)
    return TokenLine::kOther;
  // Seen from the colon on: space, digit, digit for each token.
  const char* tokens = text + colon + 1;
  const __m128i near = Load(tokens), far = Load(tokens + 16);
  const Kinds nearKinds = KindsOf(near), farKinds = KindsOf(far);
  const __m128i nearNeeds = _mm_setr_epi8(kSpace, kHex, kHex, kSpace, kHex, kHex, kSpace, kHex,
                                          kHex, kSpace, kHex, kHex, kSpace, kHex, kHex, kSpace);
  const __m128i farNeeds =
      _mm_setr_epi8(kHex, kHex, kSpace, kHex, kHex, kSpace, kHex, kHex, 0, 0, 0, 0, 0, 0, 0, 0);
  const std::uint32_t misfits = BitsWithout(_mm_and_si128(nearKinds.Of, nearNeeds), ~0) |
                                BitsWithout(_mm_and_si128(farKinds.Of, farNeeds), ~0) << 16;
  // The tokens end at a multiple of 3 characters, 24 at most.
  const unsigned fitting = inTokens < 24 ? static_cast<unsigned>(inTokens) : 24;
  if (fitting % 3 != 0 || (misfits & ((1u << fitting) - 1)) != 0)
    return TokenLine::kOther;
  bool comment = false;
  if (inTokens > 24) {
    // After the eighth token: spaces, which its reading drops, then a
    // character that ends the reading; the rest is only for the note.
    const __m128i rest = Load(tokens + 24);
    const std::uint32_t inRest = inTokens - 24 < 16 ? (1u << (inTokens - 24)) - 1 : 0xFFFF;
    const std::uint32_t blanks = BitsEqual(rest, ' ') | ~inRest;
    if (blanks != ~0u) {
      const std::uint32_t stops = BitsWithout(KindsOf(rest).Of, kHex | kColon | kBlank | kSpace);
      if (!(stops >> __builtin_ctz(~blanks) & 1))
        return TokenLine::kOther;
      comment = true;  // a character that ends the reading has no place in a listing
    } else if (inTokens - 24 > 16) {
      return TokenLine::kOther;
    }
    if (length >= kLineLengthLimit)
      return TokenLine::kOther;  // fails
  }

  // The address: its digits moved to end at place 7, then joined in pairs.
  const __m128i places = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i addressDigits = _mm_shuffle_epi8(
      headKinds.Values,
      _mm_or_si128(_mm_add_epi8(places, _mm_set1_epi8(static_cast<char>(colon - 8))),
                   _mm_set_epi64x(-1, 0)));
  const __m128i pairs = _mm_maddubs_epi16(addressDigits, _mm_set1_epi16(0x0110));
  const auto halves = static_cast<std::uint64_t>(
      _mm_cvtsi128_si64(_mm_madd_epi16(pairs, _mm_set1_epi32(0x00010100))));
  const auto address = static_cast<std::uint32_t>(halves << 16 | halves >> 32);
  if (address > INT32_MAX - 8)
    return TokenLine::kOther;  // read again for the failure's message

  const __m128i firsts = _mm_or_si128(
      _mm_shuffle_epi8(nearKinds.Values,
                       _mm_setr_epi8(1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1)),
      _mm_shuffle_epi8(farKinds.Values,
                       _mm_setr_epi8(-1, -1, -1, -1, -1, 0, 3, 6, -1, -1, -1, -1, -1, -1, -1, -1)));
  const __m128i seconds = _mm_or_si128(
      _mm_shuffle_epi8(nearKinds.Values,
                       _mm_setr_epi8(2, 5, 8, 11, 14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1)),
      _mm_shuffle_epi8(farKinds.Values,
                       _mm_setr_epi8(-1, -1, -1, -1, -1, 1, 4, 7, -1, -1, -1, -1, -1, -1, -1, -1)));
  // Digits are below 16: shifted up, none crosses into the next byte.
  auto bytes = static_cast<std::uint64_t>(
      _mm_cvtsi128_si64(_mm_or_si128(_mm_slli_epi16(firsts, 4), seconds)));
  if (fitting < 24)
    bytes &= (std::uint64_t{1} << (8 * fitting / 3)) - 1;

  // Only the space, the digits, the colon and the capital hex letters belong in a listing.
  const std::uint32_t small =
      (~BitsWithout(headKinds.Of, kSmall) & beforeColon) |
      (((BitsWithout(nearKinds.Of, kSmall) | BitsWithout(farKinds.Of, kSmall) << 16) ^ ~0u) &
       ((1u << fitting) - 1));
  record.Address = static_cast<std::int32_t>(address);
  std::memcpy(record.Bytes.data(), &bytes, sizeof bytes);
  record.Check = XorOf(bytes);
  record.Note = small || comment ? '?' : ' ';
  return TokenLine::kRecord;
}

#endif

}  // namespace MainMod

#endif  // HEXCHECK_TOKEN_LINE_H_
