// The listing line most listings are made of, read straight from the block:
// "HHHH: HH HH HH HH HH HH HH HH" in capital digits, ended by CR LF.
#ifndef HEXCHECK_REPORT_FORM_LINE_H_
#define HEXCHECK_REPORT_FORM_LINE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "hex_text.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define HEXCHECK_HAVE_SSE2 1
#endif

namespace MainMod {

/// The line's text and its CR LF.
inline constexpr std::size_t kReportFormLineSize = 4 + 1 + 8 * 3 + 2;

/// What a report-form line says, as numbers.
struct ReportFormLine {
  std::int32_t Address = 0;
  std::array<std::uint8_t, 8> Bytes{};
};

/// ReadReportFormLine one character at a time; for systems without SSE2, and
/// as the measure the fast form is tested against.
inline bool ReadReportFormLinePlain(const char* text, ReportFormLine& line) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  unsigned wrong = (p[4] ^ ':') | (p[29] ^ '\r') | (p[30] ^ '\n');
  std::int32_t address = 0;
  for (int i = 0; i < 4; ++i) {
    wrong |= kCapitalDigitValues[p[i]] & 16;
    address = address << 4 | kCapitalDigitValues[p[i]];
  }
  for (int k = 0; k < 8; ++k) {
    const unsigned char* token = p + 5 + 3 * k;  // its space, then two digits
    unsigned high = kCapitalDigitValues[token[1]], low = kCapitalDigitValues[token[2]];
    wrong |= (token[0] ^ ' ') | ((high | low) & 16);
    line.Bytes[k] = static_cast<std::uint8_t>(high << 4 | low);
  }
  line.Address = address;
  return wrong == 0;
}

#if HEXCHECK_HAVE_SSE2
namespace report_form_detail {

/// Byte `Place` of `v`, taken out with the one SSE2 instruction that does it,
/// which takes two bytes at a time.
template <int Place>
std::uint64_t ByteAt(__m128i v) {
  return static_cast<std::uint64_t>(_mm_extract_epi16(v, Place / 2) >> (8 * (Place % 2)) & 0xFF);
}

}  // namespace report_form_detail

/// ReadReportFormLine sixteen characters at a time.
inline bool ReadReportFormLineSse2(const char* text, ReportFormLine& line) {
  using report_form_detail::ByteAt;
  // Two loads that overlap in character 15 cover the 31 bytes exactly.
  const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
  const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 15));
  // The fixed characters, at the places marked in each half's mask.
  const __m128i headFixed = _mm_setr_epi8(0, 0, 0, 0, ':', ' ', 0, 0, ' ', 0, 0, ' ', 0, 0, ' ', 0);
  const __m128i tailFixed =
      _mm_setr_epi8(0, 0, ' ', 0, 0, ' ', 0, 0, ' ', 0, 0, ' ', 0, 0, '\r', '\n');
  constexpr int kHeadFixedMask = 0x4930, kTailFixedMask = 0xC924;

  struct Half {
    int Wrong;       // one bit per character that is not what its place needs
    __m128i Values;  // at each digit: the digit's value shifted up, or'd with the next one's
  };
  auto read = [](__m128i chars, __m128i fixed, int fixedMask) {
    // Bytes from 128 up compare as negative, so they are never digits.
    __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(chars, _mm_set1_epi8('0' - 1)),
                                  _mm_cmplt_epi8(chars, _mm_set1_epi8('9' + 1)));
    __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(chars, _mm_set1_epi8('A' - 1)),
                                   _mm_cmplt_epi8(chars, _mm_set1_epi8('F' + 1)));
    int isDigit = _mm_movemask_epi8(_mm_or_si128(digit, letter));
    int isFixed = _mm_movemask_epi8(_mm_cmpeq_epi8(chars, fixed));
    int right = (isFixed & fixedMask) | (isDigit & ~fixedMask & 0xFFFF);
    __m128i nibbles = _mm_add_epi8(_mm_and_si128(chars, _mm_set1_epi8(0x0F)),
                                   _mm_and_si128(letter, _mm_set1_epi8(9)));
    __m128i high =
        _mm_and_si128(_mm_slli_epi16(nibbles, 4), _mm_set1_epi8(static_cast<char>(0xF0)));
    return Half{right ^ 0xFFFF, _mm_or_si128(high, _mm_srli_si128(nibbles, 1))};
  };
  const Half first = read(head, headFixed, kHeadFixedMask);
  const Half second = read(tail, tailFixed, kTailFixedMask);

  // The tokens' values stand at places 6, 9 and 12 of the first half and
  // 0, 3, 6, 9 and 12 of the second; the address's at 0 and 2 of the first.
  const __m128i x = first.Values, y = second.Values;
  std::uint64_t bytes = ByteAt<6>(x) | ByteAt<9>(x) << 8 | ByteAt<12>(x) << 16 |
                        ByteAt<0>(y) << 24 | ByteAt<3>(y) << 32 | ByteAt<6>(y) << 40 |
                        ByteAt<9>(y) << 48 | ByteAt<12>(y) << 56;
  std::memcpy(line.Bytes.data(), &bytes, sizeof bytes);
  line.Address = static_cast<std::int32_t>(ByteAt<0>(x) << 8 | ByteAt<2>(x));
  return (first.Wrong | second.Wrong) == 0;
}
#endif

/// Reads the kReportFormLineSize bytes at `text` as a report-form line with
/// its CR LF; false when they are anything else, and `line` is then unspecified.
inline bool ReadReportFormLine(const char* text, ReportFormLine& line) {
#if HEXCHECK_HAVE_SSE2
  return ReadReportFormLineSse2(text, line);
#else
  return ReadReportFormLinePlain(text, line);
#endif
}

}  // namespace MainMod

#endif  // HEXCHECK_REPORT_FORM_LINE_H_
