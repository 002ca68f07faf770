// A listing line of up to 63 characters read all at once, on processors with
// AVX2: the kinds of 64 characters as bit masks, its CR among them, and the
// record gathered from them with shuffles.
#ifndef HEXCHECK_LINE_WINDOW_H_
#define HEXCHECK_LINE_WINDOW_H_

#include <cstddef>
#include <cstdint>

#include "listing_parser.h"

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define HEXCHECK_HAVE_AVX2 1
#endif

namespace MainMod {

/// The characters a window looks at from a line's start: the line, its CR
/// and what follows. A line in a window has at most kLineWindow - 1.
inline constexpr std::size_t kLineWindow = 64;

#if HEXCHECK_HAVE_AVX2

/// Whether this processor has AVX2, which the window needs.
inline bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

/// The kinds of the kLineWindow characters at a line's start, bit i for the
/// character at i.
struct LineWindow {
  std::uint64_t Cr, Colon, Space, Hex, Blank;  // Blank: tab and line feed
  std::uint64_t Foreign;  // no space, colon, digit or capital hex letter
};

namespace window_detail {

[[gnu::target("avx2")]] inline std::uint64_t BitsOf(__m256i head, __m256i tail) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(head)) |
         std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(tail))} << 32;
}

[[gnu::target("avx2")]] inline std::uint64_t BitsEqual(__m256i head, __m256i tail, char c) {
  const __m256i all = _mm256_set1_epi8(c);
  return BitsOf(_mm256_cmpeq_epi8(head, all), _mm256_cmpeq_epi8(tail, all));
}

/// 0xFF in each byte of `x` from `low` to `low + span`.
[[gnu::target("avx2")]] inline __m256i InRange(__m256i x, char low, char span) {
  const __m256i offset = _mm256_sub_epi8(x, _mm256_set1_epi8(low));
  return _mm256_cmpeq_epi8(_mm256_min_epu8(offset, _mm256_set1_epi8(span)), offset);
}

/// The values of hex digits of either case: the low half-byte, plus 9 for a
/// letter (bit 6). Other characters give values that are never used.
[[gnu::target("avx2")]] inline __m128i DigitValues(__m128i x) {
  const __m128i letterBit = _mm_set1_epi8(0x40);
  const __m128i letters = _mm_cmpeq_epi8(_mm_and_si128(x, letterBit), letterBit);
  return _mm_add_epi8(_mm_and_si128(x, _mm_set1_epi8(0x0F)),
                      _mm_and_si128(letters, _mm_set1_epi8(9)));
}

/// Bits 3k to 3k+2 of tokens of two digits, each but the first after one
/// space, seen from the first digit: digit, digit, space.
constexpr std::uint64_t RepeatedInTokens(std::uint64_t bits) {
  std::uint64_t all = 0;
  for (int k = 0; k < 8; ++k)
    all |= bits << (3 * k);
  return all;
}
inline constexpr std::uint64_t kTokenDigits = RepeatedInTokens(3);
inline constexpr std::uint64_t kTokenSpaces = RepeatedInTokens(4);
inline constexpr unsigned kEightTokens = 8 * 3 - 1;  // characters from the first digit

}  // namespace window_detail

/// The window at `text`; the kLineWindow bytes there must be readable.
[[gnu::target("avx2")]] inline LineWindow ClassifyLineWindow(const char* text) {
  using namespace window_detail;
  const __m256i head = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text));
  const __m256i tail = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + 32));
  // Either case at once: OR 20 hex makes the capitals small and leaves the small letters so.
  const __m256i small = _mm256_set1_epi8(0x20);
  const std::uint64_t letters = BitsOf(InRange(_mm256_or_si256(head, small), 'a', 5),
                                       InRange(_mm256_or_si256(tail, small), 'a', 5));
  const std::uint64_t digits = BitsOf(InRange(head, '0', 9), InRange(tail, '0', 9));
  // Bit 5 of every character, moved up to bit 7: set in the small letters.
  const std::uint64_t bit5 = BitsOf(_mm256_slli_epi16(head, 2), _mm256_slli_epi16(tail, 2));
  LineWindow window;
  window.Cr = BitsEqual(head, tail, '\r');
  window.Colon = BitsEqual(head, tail, ':');
  window.Space = BitsEqual(head, tail, ' ');
  window.Hex = digits | letters;
  window.Blank = BitsEqual(head, tail, '\t') | BitsEqual(head, tail, '\n');
  window.Foreign = ~(window.Space | window.Colon | digits | (letters & ~bit5));
  return window;
}

/// What ReadLineWindow made of a line.
enum class WindowLine { NoColon, Record, Other };

/// ParseLine for the line of `length` (below kLineWindow) characters at
/// `text`, whose kinds are in `window`: the record into `record`, where the
/// line is an address of up to eight hex digits below 7FFFFFF8, the colon, and
/// tokens of two digits of either case, each after one space (one or more
/// after the colon), with after the eighth, if anything, spaces and then a
/// character that stops a hex reading (a comment). Other, leaving `record`
/// unspecified, for any other line: ParseLine reads it one character at a
/// time. The 24 bytes after the line must be readable.
[[gnu::target("avx2")]] inline WindowLine ReadLineWindow(const char* text, unsigned length,
                                                         const LineWindow& window,
                                                         ListingRecord& record) {
  using namespace window_detail;
  const std::uint64_t inLine = (std::uint64_t{1} << length) - 1;
  const std::uint64_t colons = window.Colon & inLine;
  if (colons == 0)
    return WindowLine::NoColon;
  const auto colon = static_cast<unsigned>(__builtin_ctzll(colons));
  const std::uint64_t beforeColon = (std::uint64_t{1} << colon) - 1;
  const std::uint64_t content = inLine & ~(beforeColon << 1 | 1) & ~window.Space;
  if (content == 0) {
    record = ListingRecord{};  // nothing but spaces after the colon
    return WindowLine::Record;
  }
  if (colon > 8 || (window.Hex & beforeColon) != beforeColon)
    return WindowLine::Other;

  // The tokens, seen from the first digit.
  const auto start = static_cast<unsigned>(__builtin_ctzll(content));
  const unsigned rest = length - start;
  const unsigned inTokens = rest < kEightTokens ? rest : kEightTokens;
  const std::uint64_t tokenPlaces = (std::uint64_t{1} << inTokens) - 1;
  if ((inTokens + 1) % 3 != 0 || ((window.Hex >> start) & tokenPlaces) != (kTokenDigits & tokenPlaces) ||
      ((window.Space >> start) & tokenPlaces) != (kTokenSpaces & tokenPlaces))
    return WindowLine::Other;
  if (rest > kEightTokens) {
    // The eighth token is the rest of the line with its spaces dropped: after
    // its two digits only a character that stops the reading may come.
    const std::uint64_t after = (inLine & ~window.Space) >> start >> kEightTokens;
    if (after != 0 && (((window.Hex | window.Blank) >> start >> kEightTokens) & after & -after))
      return WindowLine::Other;
  }

  const __m128i head = DigitValues(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text)));
  // The address: its digits moved to end at place 7, then joined in pairs.
  const __m128i places = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i addressDigits = _mm_shuffle_epi8(
      head, _mm_or_si128(_mm_add_epi8(places, _mm_set1_epi8(static_cast<char>(colon - 8))),
                         _mm_set_epi64x(-1, 0)));
  const __m128i pairs = _mm_maddubs_epi16(addressDigits, _mm_set1_epi16(0x0110));
  const auto halves = static_cast<std::uint64_t>(
      _mm_cvtsi128_si64(_mm_madd_epi16(pairs, _mm_set1_epi32(0x00010100))));
  const auto address = static_cast<std::uint32_t>(halves << 16 | halves >> 32);
  if (address > INT32_MAX - 8)
    return WindowLine::Other;  // read again for the failure's message

  // Tokens 0 to 4 and the first digit of 5 are in the 16 characters from the
  // first digit, the rest in the 16 from 8 characters on.
  const char* tokens = text + start;
  const __m128i near = DigitValues(_mm_loadu_si128(reinterpret_cast<const __m128i*>(tokens)));
  const __m128i far = DigitValues(_mm_loadu_si128(reinterpret_cast<const __m128i*>(tokens + 8)));
  const __m128i firsts = _mm_or_si128(
      _mm_shuffle_epi8(near, _mm_setr_epi8(0, 3, 6, 9, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1)),
      _mm_shuffle_epi8(far, _mm_setr_epi8(-1, -1, -1, -1, -1, 7, 10, 13, -1, -1, -1, -1, -1, -1, -1, -1)));
  const __m128i seconds = _mm_or_si128(
      _mm_shuffle_epi8(near, _mm_setr_epi8(1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1)),
      _mm_shuffle_epi8(far, _mm_setr_epi8(-1, -1, -1, -1, -1, 8, 11, 14, -1, -1, -1, -1, -1, -1, -1, -1)));
  // Digits are below 16: shifted up, none crosses into the next byte.
  auto bytes = static_cast<std::uint64_t>(
      _mm_cvtsi128_si64(_mm_or_si128(_mm_slli_epi16(firsts, 4), seconds)));
  const unsigned tokenCount = (inTokens + 1) / 3;
  if (tokenCount < 8)
    bytes &= (std::uint64_t{1} << (8 * tokenCount)) - 1;

  record.Address = static_cast<std::int32_t>(address);
  std::memcpy(record.Bytes.data(), &bytes, sizeof bytes);
  record.Check = XorOf(bytes);
  record.Note = window.Foreign & inLine ? '?' : ' ';
  return WindowLine::Record;
}

#endif

}  // namespace MainMod

#endif  // HEXCHECK_LINE_WINDOW_H_
