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
  std::uint64_t Foreign;                       // no space, colon, digit or capital hex letter
};

namespace window_detail {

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

/// The kinds of the 32 characters of one half of a window, bit i for the
/// character at i: what a LineWindow holds.
struct HalfWindow {
  std::uint32_t Colon, Space, Hex, Blank, Foreign;
};

namespace window_detail {

[[gnu::target("avx2")]] inline std::uint32_t MaskOf(__m256i flags) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(flags));
}

/// The kinds of 32 characters. Each kind is a set of high half-bytes times a
/// set of low ones, so a character's kinds are those its high half-byte
/// allows and its low one too; bytes from 128 up allow none.
[[gnu::target("avx2")]] inline HalfWindow ClassifyHalf(__m256i text) {
  constexpr char kDigit = 1, kCapital = 2, kSmall = 4, kSpace = 8, kColon = 16, kBlank = 32;
  constexpr char kLetter = kCapital | kSmall;
  const __m256i byHigh = _mm256_setr_epi8(
      kBlank, 0, kSpace, kDigit | kColon, kCapital, 0, kSmall, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
      kBlank, 0, kSpace, kDigit | kColon, kCapital, 0, kSmall, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m256i byLow =
      _mm256_setr_epi8(kDigit | kSpace, kDigit | kLetter, kDigit | kLetter, kDigit | kLetter,
                       kDigit | kLetter, kDigit | kLetter, kDigit | kLetter, kDigit, kDigit,
                       kDigit | kBlank, kColon | kBlank, 0, 0, 0, 0, 0,  //
                       kDigit | kSpace, kDigit | kLetter, kDigit | kLetter, kDigit | kLetter,
                       kDigit | kLetter, kDigit | kLetter, kDigit | kLetter, kDigit, kDigit,
                       kDigit | kBlank, kColon | kBlank, 0, 0, 0, 0, 0);
  const __m256i lowHalf = _mm256_set1_epi8(0x0F);
  const __m256i kinds = _mm256_and_si256(
      _mm256_shuffle_epi8(byHigh, _mm256_and_si256(_mm256_srli_epi16(text, 4), lowHalf)),
      _mm256_shuffle_epi8(byLow, _mm256_and_si256(text, lowHalf)));
  const __m256i none = _mm256_setzero_si256();
  HalfWindow half;
  // A kind of one bit is moved up to bit 7, which movemask takes.
  half.Space = MaskOf(_mm256_slli_epi16(kinds, 4));
  half.Colon = MaskOf(_mm256_slli_epi16(kinds, 3));
  half.Blank = MaskOf(_mm256_slli_epi16(kinds, 2));
  half.Hex =
      ~MaskOf(_mm256_cmpeq_epi8(_mm256_and_si256(kinds, _mm256_set1_epi8(kDigit | kLetter)), none));
  half.Foreign = MaskOf(_mm256_cmpeq_epi8(
      _mm256_and_si256(kinds, _mm256_set1_epi8(kDigit | kCapital | kSpace | kColon)), none));
  return half;
}

[[gnu::target("avx2")]] inline std::uint32_t CrsOf(__m256i text) {
  return MaskOf(_mm256_cmpeq_epi8(text, _mm256_set1_epi8('\r')));
}

}  // namespace window_detail

/// The window at `text`, where the kLineWindow bytes must be readable. Only
/// the CRs of the second half are there, and its other kinds are left 0, when
/// a CR ends the line in the first half and `wholeWindow` is false.
[[gnu::target("avx2")]] inline LineWindow ClassifyLineWindow(const char* text,
                                                             bool wholeWindow = false) {
  using namespace window_detail;
  const __m256i head = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text));
  const __m256i tail = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + 32));
  const std::uint32_t headCrs = CrsOf(head);
  const HalfWindow first = ClassifyHalf(head);
  LineWindow window{headCrs | std::uint64_t{CrsOf(tail)} << 32,
                    first.Colon,
                    first.Space,
                    first.Hex,
                    first.Blank,
                    first.Foreign};
  if (headCrs == 0 || wholeWindow) {
    const HalfWindow second = ClassifyHalf(tail);
    window.Colon |= std::uint64_t{second.Colon} << 32;
    window.Space |= std::uint64_t{second.Space} << 32;
    window.Hex |= std::uint64_t{second.Hex} << 32;
    window.Blank |= std::uint64_t{second.Blank} << 32;
    window.Foreign |= std::uint64_t{second.Foreign} << 32;
  }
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
  if ((inTokens + 1) % 3 != 0 ||
      ((window.Hex >> start) & tokenPlaces) != (kTokenDigits & tokenPlaces) ||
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
      _mm_shuffle_epi8(near,
                       _mm_setr_epi8(0, 3, 6, 9, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1)),
      _mm_shuffle_epi8(
          far, _mm_setr_epi8(-1, -1, -1, -1, -1, 7, 10, 13, -1, -1, -1, -1, -1, -1, -1, -1)));
  const __m128i seconds = _mm_or_si128(
      _mm_shuffle_epi8(near,
                       _mm_setr_epi8(1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1)),
      _mm_shuffle_epi8(
          far, _mm_setr_epi8(-1, -1, -1, -1, -1, 8, 11, 14, -1, -1, -1, -1, -1, -1, -1, -1)));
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
