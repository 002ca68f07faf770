// The report line of one record: its record text, the break marker where the
// addresses stop following each other in steps of eight, the digit-pattern
// flags and the line end. Every way of checking a line writes it with these.
#ifndef HEXCHECK_REPORT_LINE_H_
#define HEXCHECK_REPORT_LINE_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>

#include "hex_text.h"
#include "listing_parser.h"
#include "listing_rules.h"
#include "processor.h"

namespace MainMod {

/// The size of every flag's text together.
constexpr std::size_t AllFlagTextsSize() {
  std::size_t size = 0;
  for (const DigitFlag& flag : kDigitFlags)
    size += flag.Text.size();
  return size;
}

/// The longest report line: record text, marker, all four flags, line end.
inline constexpr std::size_t kMaxReportLine = kRecordTextSize + kReportLineEnd.size() +
                                              kMarkerLine.size() + kReportLineEnd.size() +
                                              AllFlagTextsSize() + kReportLineEnd.size();

[[noreturn]] void FailNoAddressAfter(std::int32_t address);

/// The address that follows `address`, NextAddress after its record. Throws
/// LineFailure where that does not fit a signed 32-bit integer.
inline std::int32_t AddressAfter(std::int32_t address) {
  if (address > INT32_MAX - 8)
    FailNoAddressAfter(address);
  return address + 8;
}

namespace report_line_detail {

inline char* Put(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

inline char* PutHexByte(char* out, std::uint8_t value) {
  const HexPair& pair = kHexPairs[value];
  out[0] = pair.High;
  out[1] = pair.Low;
  return out + 2;
}

/// " HH" and one byte more for each byte value, so that each is one store.
struct SpacedHex {
  char Text[4];
};
constexpr std::array<SpacedHex, 256> MakeSpacedHex() {
  std::array<SpacedHex, 256> all{};
  for (int i = 0; i < 256; ++i)
    all[i] = {{' ', "0123456789ABCDEF"[i >> 4], "0123456789ABCDEF"[i & 15], ' '}};
  return all;
}
inline constexpr std::array<SpacedHex, 256> kSpacedHex = MakeSpacedHex();

/// The flag texts of a line for each set of flags (bit i for kDigitFlags[i]),
/// then the line end.
struct alignas(32) FlagSetText {
  char Text[AllFlagTextsSize() + kReportLineEnd.size()];
  std::uint8_t Size;
};
constexpr std::array<FlagSetText, 16> MakeFlagSetTexts() {
  std::array<FlagSetText, 16> all{};
  for (std::size_t set = 0; set < all.size(); ++set) {
    for (std::size_t i = 0; i < kFlagCount; ++i) {
      if (set & (std::size_t{1} << i)) {
        for (char c : kDigitFlags[i].Text)
          all[set].Text[all[set].Size++] = c;
      }
    }
    for (char c : kReportLineEnd)
      all[set].Text[all[set].Size++] = c;
  }
  return all;
}
inline constexpr std::array<FlagSetText, 16> kFlagSetTexts = MakeFlagSetTexts();

constexpr std::uint64_t kEveryByte = 0x0101010101010101;
constexpr std::uint64_t kEveryDigit = 0x1111111111111111;

/// Bit 3 of each half-byte of `bytes` that equals `digit`, and no other bit.
inline std::uint64_t DigitsEqualTo(std::uint64_t bytes, std::uint8_t digit) {
  std::uint64_t miss = bytes ^ digit * kEveryDigit;  // 0 in the half-bytes that match
  // Adding 7 to the low three bits carries into bit 3 unless they are 0; no
  // sum runs over into the next half-byte.
  return ~(((miss & 7 * kEveryDigit) + 7 * kEveryDigit) | miss) & 8 * kEveryDigit;
}

/// Whether two or more of the places set in `places` are.
static_assert(kFlagMinimum == 2, "the flag tests count to two");
inline unsigned TwoOrMore(std::uint64_t places) {
  return (places & (places - 1)) != 0;  // clearing the lowest leaves some
}

}  // namespace report_line_detail

/// Writes the record text of `record`, kRecordTextSize bytes, at `out` and
/// returns its end.
inline char* PutRecordTextPlain(char* out, const ListingRecord& record) {
  using namespace report_line_detail;
  // The last four characters of HexAddress(Address): the low 16 bits.
  out = PutHexByte(out, static_cast<std::uint8_t>(record.Address >> 8));
  out = PutHexByte(out, static_cast<std::uint8_t>(record.Address));
  // Each byte's fourth character is overwritten by the next piece.
  static_assert(kAfterAddress == " : " && kBetweenBytes == " ", "each byte after a space");
  out = Put(out, kAfterAddress.substr(0, 2));
  for (std::uint8_t byte : record.Bytes) {
    std::memcpy(out, kSpacedHex[byte].Text, 4);
    out += 3;
  }
  out = Put(out, kBeforeCheck);
  out = PutHexByte(out, record.Check);
  out = Put(out, kAfterCheck);
  *out++ = record.Note;
  return out;
}

/// Whether the marker goes before `address`'s flags: where it is not
/// `NextAddress` and an address is expected at all (NextAddress is not 0).
inline bool IsBreak(std::int32_t address, std::int32_t NextAddress) {
  return address != NextAddress && NextAddress != 0;
}

/// The marker on lines of its own.
inline char* PutMarker(char* out) {
  using namespace report_line_detail;
  out = Put(out, kReportLineEnd);
  out = Put(out, kMarkerLine);
  return Put(out, kReportLineEnd);
}

/// The marker where IsBreak says so.
inline char* PutBreakMarker(char* out, std::int32_t address, std::int32_t NextAddress) {
  return IsBreak(address, NextAddress) ? PutMarker(out) : out;
}

/// The flags of eight bytes as a set, bit i for kDigitFlags[i]: each test
/// on all eight at once.
inline unsigned FlagSetPlain(const std::array<std::uint8_t, 8>& eight) {
  using namespace report_line_detail;
  std::uint64_t bytes;
  std::memcpy(&bytes, eight.data(), sizeof bytes);
  unsigned set = 0;
  for (std::size_t i = 0; i < kFlagCount; ++i) {
    const DigitFlag& flag = kDigitFlags[i];
    const std::uint64_t places = (flag.High ? 0x80 : 0x08) * kEveryByte;
    set |= TwoOrMore(DigitsEqualTo(bytes, flag.Digit) & places) << i;
  }
  return set;
}

/// The texts of the flags in `flagSet`, then the line end. Writes 22 bytes
/// whatever the flags.
inline char* PutFlagsAndLineEnd(char* out, unsigned flagSet) {
  const report_line_detail::FlagSetText& texts = report_line_detail::kFlagSetTexts[flagSet];
  // The whole text is copied whatever its size: one copy costs less than a
  // branch on which flags a line has, which cannot be guessed.
  std::memcpy(out, texts.Text, sizeof texts.Text);
  return out + texts.Size;
}

#if HEXCHECK_HAVE_SSSE3
namespace report_line_detail {

/// What a report line holds after the first 32 characters of its record
/// text, for each set of flags: "$", the check's two digits, ")", the note,
/// the flag texts and the line end, with 0 where the check and the note go;
/// and the size of the whole line.
struct alignas(32) LineEnding {
  char Text[31];
  std::uint8_t LineSize;
};
constexpr std::array<LineEnding, 16> MakeLineEndings() {
  std::array<LineEnding, 16> all{};
  for (std::size_t set = 0; set < all.size(); ++set) {
    for (std::size_t i = 0; i < 5; ++i)
      all[set].Text[i] = kRecordTextFrame[32 + i];
    for (std::size_t i = 0; i < kFlagSetTexts[set].Size; ++i)
      all[set].Text[5 + i] = kFlagSetTexts[set].Text[i];
    all[set].LineSize = static_cast<std::uint8_t>(kRecordTextSize + kFlagSetTexts[set].Size);
  }
  return all;
}
inline constexpr std::array<LineEnding, 16> kReportLineEndings = MakeLineEndings();

}  // namespace report_line_detail

// The fast forms read and build records in this layout.
static_assert(offsetof(ListingRecord, Address) == 0 && offsetof(ListingRecord, Bytes) == 4 &&
              offsetof(ListingRecord, Check) == 12 && offsetof(ListingRecord, Note) == 13);

/// A record in one register: the bytes of ListingRecord in their order
/// (Address, Bytes, Check, Note, then two that no one reads).
[[gnu::target("ssse3")]] inline __m128i RecordInRegister(const ListingRecord& record) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(&record));
}

/// The bytes of a record register that holds only `note`, where RecordInRegister has it.
template <char note>
inline constexpr std::array<char, 16> kNoteAlone = [] {
  std::array<char, 16> bytes{};
  bytes[offsetof(ListingRecord, Note)] = note;
  return bytes;
}();

/// A record register that holds only `note`.
template <char note>
[[gnu::target("ssse3")]] inline __m128i NoteInRegister() {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(kNoteAlone<note>.data()));
}

/// Stores `record`, as RecordInRegister holds it, in `slot`.
[[gnu::target("ssse3")]] inline void StoreRecord(ListingRecord& slot, __m128i record) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&slot), record);
}

namespace report_line_detail {

/// The 22 digits of a record's text, in its order: the address's last four,
/// the eight bytes' and the check's, sixteen in First and six in Second.
struct RecordDigits {
  __m128i First, Second;
};

[[gnu::target("ssse3")]] inline RecordDigits DigitsOf(__m128i record) {
  // The address's two low bytes, the eight bytes and the check, each split
  // into its two hex digits, high first.
  const __m128i values = _mm_shuffle_epi8(
      record, _mm_setr_epi8(1, 0, 4, 5, 6, 7, 8, 9, 10, 11, 12, -1, -1, -1, -1, -1));
  // Only the 11 bytes of values: a mask the compiler keeps as it stands.
  const __m128i lowHalf = _mm_setr_epi8(15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 0, 0, 0, 0, 0);
  const __m128i highs = _mm_and_si128(_mm_srli_epi16(values, 4), lowHalf);
  const __m128i lows = _mm_and_si128(values, lowHalf);
  const __m128i digits =
      _mm_setr_epi8('0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D', 'E', 'F');
  return {_mm_shuffle_epi8(digits, _mm_unpacklo_epi8(highs, lows)),
          _mm_shuffle_epi8(digits, _mm_unpackhi_epi8(highs, lows))};
}

// The places of the record text's first 32 characters that hold digits,
// by the digit they hold (-1 for a place of the frame), then the frame.
#define HEXCHECK_TEXT_PLACES_0 0, 1, 2, 3, -1, -1, -1, 4, 5, -1, 6, 7, -1, 8, 9, -1
#define HEXCHECK_TEXT_FRAME_0 0, 0, 0, 0, ' ', ':', ' ', 0, 0, ' ', 0, 0, ' ', 0, 0, ' '
#define HEXCHECK_TEXT_FRAME_1 0, 0, ' ', 0, 0, ' ', 0, 0, ' ', 0, 0, ' ', 0, 0, ' ', '('
inline constexpr char kTextFrame[] = {HEXCHECK_TEXT_FRAME_0, HEXCHECK_TEXT_FRAME_1};
static_assert(std::equal(std::begin(kTextFrame), std::end(kTextFrame), kRecordTextFrame.begin()),
              "the frame of the record text's first 32 characters");

/// The check's digits and the note in their places after the record text's
/// first 32 characters, the rest 0: the ending's table entry fills it.
[[gnu::target("ssse3")]] inline __m128i CheckDigitsAndNote(const RecordDigits& digits,
                                                           __m128i record) {
  return _mm_or_si128(
      _mm_shuffle_epi8(digits.Second,
                       _mm_setr_epi8(-1, 4, 5, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1)),
      _mm_shuffle_epi8(
          record, _mm_setr_epi8(-1, -1, -1, -1, 13, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1)));
}

/// After the line's first 64 bytes are written at `out`: the marker, where
/// it goes, and NextAddress moved on; returns the line's end.
[[gnu::target("ssse3")]] inline char* EndReportLine(char* out, __m128i record, unsigned flagSet,
                                                    std::int32_t& NextAddress,
                                                    std::int32_t following) {
  const bool isBreak = IsBreak(_mm_cvtsi128_si32(record), NextAddress);
  NextAddress = following;
  // Rare: the marker goes between the record text and the flags.
  if (isBreak)
    return PutFlagsAndLineEnd(PutMarker(out + kRecordTextSize), flagSet);
  return out + kReportLineEndings[flagSet].LineSize;
}

}  // namespace report_line_detail

/// The report line of the record in `record`, as RecordInRegister holds it,
/// with the flags of `flagSet`, sixteen characters at a time, where the
/// processor has SSSE3: what PutReportLinePlain writes. Writes 64 bytes from
/// `out` whatever the line, up to kMaxReportLine with a marker.
[[gnu::target("ssse3")]] inline char* PutLineFromRegisterSsse3(char* out, __m128i record,
                                                               unsigned flagSet,
                                                               std::int32_t& NextAddress,
                                                               std::int32_t following) {
  using namespace report_line_detail;
  const RecordDigits digits = DigitsOf(record);
  const __m128i text0 =
      _mm_or_si128(_mm_shuffle_epi8(digits.First, _mm_setr_epi8(HEXCHECK_TEXT_PLACES_0)),
                   _mm_setr_epi8(HEXCHECK_TEXT_FRAME_0));
  const __m128i text1 = _mm_or_si128(
      _mm_or_si128(_mm_shuffle_epi8(digits.First, _mm_setr_epi8(10, 11, -1, 12, 13, -1, 14, 15, -1,
                                                                -1, -1, -1, -1, -1, -1, -1)),
                   _mm_shuffle_epi8(digits.Second, _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                                 0, 1, -1, 2, 3, -1, -1))),
      _mm_setr_epi8(HEXCHECK_TEXT_FRAME_1));
  const LineEnding& ending = kReportLineEndings[flagSet];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), text0);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), text1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32),
                   _mm_or_si128(CheckDigitsAndNote(digits, record),
                                _mm_load_si128(reinterpret_cast<const __m128i*>(ending.Text))));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 48),
                   _mm_load_si128(reinterpret_cast<const __m128i*>(ending.Text + 16)));
  return EndReportLine(out, record, flagSet, NextAddress, following);
}

/// PutLineFromRegisterSsse3 32 characters at a time, where the processor has AVX2.
[[gnu::target("avx2")]] inline char* PutLineFromRegisterAvx2(char* out, __m128i record,
                                                             unsigned flagSet,
                                                             std::int32_t& NextAddress,
                                                             std::int32_t following) {
  using namespace report_line_detail;
  const RecordDigits digits = DigitsOf(record);
  // Digits 0-15, then 8-23, so that each half of the text finds its digits in its own lane.
  const __m256i both = _mm256_inserti128_si256(_mm256_castsi128_si256(digits.First),
                                               _mm_alignr_epi8(digits.Second, digits.First, 8), 1);
  const __m256i text = _mm256_or_si256(
      _mm256_shuffle_epi8(both, _mm256_setr_epi8(HEXCHECK_TEXT_PLACES_0, 2, 3, -1, 4, 5, -1, 6, 7,
                                                 -1, 8, 9, -1, 10, 11, -1, -1)),
      _mm256_setr_epi8(HEXCHECK_TEXT_FRAME_0, HEXCHECK_TEXT_FRAME_1));
  const LineEnding& ending = kReportLineEndings[flagSet];
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), text);
  _mm256_storeu_si256(
      reinterpret_cast<__m256i*>(out + 32),
      _mm256_or_si256(_mm256_zextsi128_si256(CheckDigitsAndNote(digits, record)),
                      _mm256_load_si256(reinterpret_cast<const __m256i*>(ending.Text))));
  return EndReportLine(out, record, flagSet, NextAddress, following);
}

#undef HEXCHECK_TEXT_PLACES_0
#undef HEXCHECK_TEXT_FRAME_0
#undef HEXCHECK_TEXT_FRAME_1

namespace report_line_detail {

// The counting below takes two digits, each flagged in the high and then the low place.
static_assert(kFlagCount == 4 && kDigitFlags[0].Digit == kDigitFlags[1].Digit &&
                  kDigitFlags[2].Digit == kDigitFlags[3].Digit && kDigitFlags[0].High &&
                  !kDigitFlags[1].High && kDigitFlags[2].High && !kDigitFlags[3].High,
              "two digits, each flagged high then low");

/// What a digit adds to the counts of FlagSetOfDigits.
constexpr char Counted(std::uint8_t digit) {
  return digit == kDigitFlags[0].Digit ? 1 : digit == kDigitFlags[2].Digit ? 16 : 0;
}

}  // namespace report_line_detail

/// The flags of eight bytes given by their sixteen digits, each byte's
/// first then its second, with SSSE3: FlagSetPlain's set.
[[gnu::target("ssse3")]] inline unsigned FlagSetOfDigits(__m128i digits) {
  using namespace report_line_detail;
  // Each digit counted as 1 where it is the first flags' digit (8) and 16
  // where it is the others' (B), so that the words, a first digit plus 256
  // times a second, add up to the four counts, a half-byte each.
  const __m128i counted = _mm_shuffle_epi8(
      _mm_setr_epi8(Counted(0), Counted(1), Counted(2), Counted(3), Counted(4), Counted(5),
                    Counted(6), Counted(7), Counted(8), Counted(9), Counted(10), Counted(11),
                    Counted(12), Counted(13), Counted(14), Counted(15)),
      digits);
  __m128i counts = _mm_add_epi16(counted, _mm_srli_si128(counted, 8));
  counts = _mm_add_epi16(counts, _mm_srli_si128(counts, 4));
  counts = _mm_add_epi16(counts, _mm_srli_si128(counts, 2));
  // Two or more: adding 6 to a count sets its bit 3, the bit a movemask reads
  // for the Bs' counts, and after a shift by 4 for the 8s'.
  const __m128i twoOrMore =
      _mm_and_si128(_mm_add_epi16(counts, _mm_setr_epi16(0x6666, 0, 0, 0, 0, 0, 0, 0)),
                    _mm_setr_epi16(static_cast<short>(0x8888), 0, 0, 0, 0, 0, 0, 0));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_slli_epi16(twoOrMore, 4)) |
                               _mm_movemask_epi8(twoOrMore) << 2);
}

/// FlagSetPlain with SSSE3.
[[gnu::target("ssse3")]] inline unsigned FlagSetSsse3(const std::array<std::uint8_t, 8>& record) {
  std::uint64_t bytes;
  std::memcpy(&bytes, record.data(), sizeof bytes);
  const __m128i values = _mm_cvtsi64_si128(static_cast<long long>(bytes));
  const __m128i lowHalf = _mm_set1_epi8(0x0F);
  return FlagSetOfDigits(_mm_unpacklo_epi8(_mm_and_si128(_mm_srli_epi16(values, 4), lowHalf),
                                           _mm_and_si128(values, lowHalf)));
}
#endif

/// After the record text: the marker, then NextAddress moved on to
/// `following`, the flags of `flagSet` and the line end.
inline char* PutLineAfterText(char* out, const ListingRecord& record, std::int32_t& NextAddress,
                              std::int32_t following, unsigned flagSet) {
  out = PutBreakMarker(out, record.Address, NextAddress);
  NextAddress = following;
  return PutFlagsAndLineEnd(out, flagSet);
}

/// Writes the report line of `record` at `out`, which has room for
/// kMaxReportLine bytes, and returns its end. `NextAddress` is the address
/// the record should have; it becomes `following`, the record's AddressAfter.
/// In the fastest form this processor has.
char* PutReportLineFastest(char* out, const ListingRecord& record, std::int32_t& NextAddress,
                           std::int32_t following);

/// The report line one character at a time, on any processor.
inline char* PutReportLinePlain(char* out, const ListingRecord& record, std::int32_t& NextAddress,
                                std::int32_t following) {
  return PutLineAfterText(PutRecordTextPlain(out, record), record, NextAddress, following,
                          FlagSetPlain(record.Bytes));
}

#if HEXCHECK_HAVE_SSSE3
/// PutReportLinePlain 32 characters at a time, where the processor has AVX2.
[[gnu::target("avx2")]] inline char* PutReportLineAvx2(char* out, const ListingRecord& record,
                                                       std::int32_t& NextAddress,
                                                       std::int32_t following) {
  return PutLineFromRegisterAvx2(out, RecordInRegister(record), FlagSetSsse3(record.Bytes),
                                 NextAddress, following);
}

/// PutReportLinePlain sixteen characters at a time, where the processor has SSSE3.
[[gnu::target("ssse3")]] inline char* PutReportLineSsse3(char* out, const ListingRecord& record,
                                                         std::int32_t& NextAddress,
                                                         std::int32_t following) {
  return PutLineFromRegisterSsse3(out, RecordInRegister(record), FlagSetSsse3(record.Bytes),
                                  NextAddress, following);
}
#endif

}  // namespace MainMod

#endif  // HEXCHECK_REPORT_LINE_H_
