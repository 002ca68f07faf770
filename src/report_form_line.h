// The listing line most listings are made of, read straight from the block:
// "HHHH: HH HH HH HH HH HH HH HH", digits of either case; what follows is
// for the caller, which also reads any address digits before these four.
#ifndef HEXCHECK_REPORT_FORM_LINE_H_
#define HEXCHECK_REPORT_FORM_LINE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "hex_text.h"

#if defined(__GNUC__) && defined(__x86_64__)
#include <tmmintrin.h>
#define HEXCHECK_HAVE_SSSE3 1
#endif

namespace MainMod {

/// The line's text without its line end.
inline constexpr std::size_t kReportFormTextSize = 4 + 1 + 8 * 3;
/// What a reader looks at: the text and the character after it.
inline constexpr std::size_t kReportFormLineSize = kReportFormTextSize + 1;

/// What a report-form line says, as numbers.
struct ReportFormLine {
  std::int32_t Address = 0;
  std::array<std::uint8_t, 8> Bytes{};
  bool Small = false;  // a small letter among the digits: it has no place in a listing
  bool Ends = false;   // a CR follows the text
};

/// Reads the kReportFormLineSize bytes at `text` as a report-form text and
/// the character after it; false when the text is anything else, and `line`
/// is then unspecified. One character at a time: for processors without
/// SSSE3, and the measure the fast form is tested against.
inline bool ReadReportFormLinePlain(const char* text, ReportFormLine& line) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  unsigned wrong = p[4] ^ ':', all = 0;
  std::int32_t address = 0;
  for (int i = 0; i < 4; ++i) {
    unsigned digit = kDigitValues[p[i]];
    all |= digit;
    address = address << 4 | (digit & 15);
  }
  for (int k = 0; k < 8; ++k) {
    const unsigned char* token = p + 5 + 3 * k;  // its space, then two digits
    unsigned high = kDigitValues[token[1]], low = kDigitValues[token[2]];
    wrong |= token[0] ^ ' ';
    all |= high | low;
    line.Bytes[k] = static_cast<std::uint8_t>((high & 15) << 4 | (low & 15));
  }
  line.Address = address;
  line.Small = (all & 32) != 0;
  line.Ends = p[kReportFormTextSize] == '\r';
  return wrong == 0 && (all & 16) == 0;
}

#if HEXCHECK_HAVE_SSSE3
/// Whether this processor has SSSE3, which ReadReportFormLineSsse3 needs.
inline bool HasSsse3() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}

/// ReadReportFormLinePlain sixteen characters at a time, on processors with SSSE3.
[[gnu::target("ssse3")]] inline bool ReadReportFormLineSsse3(const char* text,
                                                             ReportFormLine& line) {
  // The kinds of character, one bit each, and the kind each place needs.
  constexpr char kDigit = 1, kLetter = 2, kSpace = 4, kColon = 8, kSmall = 16;
  constexpr char kHex = kDigit | kLetter;
  // Each kind is a set of high half-bytes times a set of low ones, so a
  // character's kinds are those its high half-byte allows and its low one too.
  const __m128i kindsByHigh = _mm_setr_epi8(0, 0, kSpace, kDigit | kColon, kLetter, 0,
                                            kLetter | kSmall, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m128i kindsByLow =
      _mm_setr_epi8(kDigit | kSpace, kHex | kSmall, kHex | kSmall, kHex | kSmall, kHex | kSmall,
                    kHex | kSmall, kHex | kSmall, kDigit, kDigit, kDigit, kColon, 0, 0, 0, 0, 0);
  // Characters 0-15 and 15-30: two loads that cover the 31 bytes exactly.
  const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
  const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 15));
  const __m128i headNeeds = _mm_setr_epi8(kHex, kHex, kHex, kHex, kColon, kSpace, kHex, kHex,
                                          kSpace, kHex, kHex, kSpace, kHex, kHex, kSpace, kHex);
  const __m128i tailNeeds = _mm_setr_epi8(kHex, kHex, kSpace, kHex, kHex, kSpace, kHex, kHex,
                                          kSpace, kHex, kHex, kSpace, kHex, kHex, 0, 0);
  // After the text any character will do: it is for the caller.
  const __m128i anyAfterText = _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1);
  // Bytes from 128 up have a high half-byte of 8 or more, which allows no kind.
  const __m128i lowMask = _mm_set1_epi8(0x0F);
  const __m128i headLow = _mm_and_si128(head, lowMask);
  const __m128i tailLow = _mm_and_si128(tail, lowMask);
  const __m128i headHigh = _mm_and_si128(_mm_srli_epi16(head, 4), lowMask);
  const __m128i tailHigh = _mm_and_si128(_mm_srli_epi16(tail, 4), lowMask);
  const __m128i headKinds =
      _mm_and_si128(_mm_shuffle_epi8(kindsByHigh, headHigh), _mm_shuffle_epi8(kindsByLow, headLow));
  const __m128i tailKinds =
      _mm_and_si128(_mm_shuffle_epi8(kindsByHigh, tailHigh), _mm_shuffle_epi8(kindsByLow, tailLow));
  // Zero wherever a place of either half gets a character of another kind.
  const __m128i fits =
      _mm_min_epu8(_mm_and_si128(headKinds, headNeeds),
                   _mm_or_si128(_mm_and_si128(tailKinds, tailNeeds), anyAfterText));

  // Digit values: the low half-byte, plus 9 for a letter.
  const __m128i letterAdds = _mm_setr_epi8(0, 0, 0, 0, 9, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m128i headValues = _mm_add_epi8(headLow, _mm_shuffle_epi8(letterAdds, headHigh));
  const __m128i tailValues = _mm_add_epi8(tailLow, _mm_shuffle_epi8(letterAdds, tailHigh));
  // Gathered into bytes 0-7 for the tokens and 8-9 for the address, low byte
  // first: the first digits of each pair, then the second ones.
  const __m128i firstDigits = _mm_or_si128(
      _mm_shuffle_epi8(headValues,
                       _mm_setr_epi8(6, 9, 12, -1, -1, -1, -1, -1, 2, 0, -1, -1, -1, -1, -1, -1)),
      _mm_shuffle_epi8(tailValues,
                       _mm_setr_epi8(-1, -1, -1, 0, 3, 6, 9, 12, -1, -1, -1, -1, -1, -1, -1, -1)));
  const __m128i secondDigits = _mm_or_si128(
      _mm_shuffle_epi8(headValues,
                       _mm_setr_epi8(7, 10, 13, -1, -1, -1, -1, -1, 3, 1, -1, -1, -1, -1, -1, -1)),
      _mm_shuffle_epi8(tailValues,
                       _mm_setr_epi8(-1, -1, -1, 1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1, -1, -1)));
  // Digits are below 16: shifted up, none crosses into the next byte.
  const __m128i values = _mm_or_si128(_mm_slli_epi16(firstDigits, 4), secondDigits);

  auto bytes = static_cast<std::uint64_t>(_mm_cvtsi128_si64(values));
  std::memcpy(line.Bytes.data(), &bytes, sizeof bytes);
  line.Address = _mm_extract_epi16(values, 4);
  // Small letters in the text, not in what follows it.
  const __m128i small = _mm_set1_epi8(kSmall);
  const __m128i tailSmall = _mm_andnot_si128(anyAfterText, small);
  line.Small =
      _mm_movemask_epi8(_mm_slli_epi16(  // bit 4 moved up to 7
          _mm_or_si128(_mm_and_si128(headKinds, small), _mm_and_si128(tailKinds, tailSmall)), 3)) !=
      0;
  line.Ends = text[kReportFormTextSize] == '\r';
  return _mm_movemask_epi8(_mm_cmpeq_epi8(fits, _mm_setzero_si128())) == 0;
}
#endif

}  // namespace MainMod

#endif  // HEXCHECK_REPORT_FORM_LINE_H_
