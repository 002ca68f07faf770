#include "check_run.h"

#include <array>
#include <cstring>
#include <iterator>
#include <string>

#include "file_io.h"
#include "hex_text.h"
#include "listing_encoding.h"
#include "listing_reader.h"
#include "report_form_line.h"
#include "report_writer.h"
#include "run_failure.h"
#include "token_line.h"
#include "user_notice.h"

namespace MainMod {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

char* Put(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

char* PutHexByte(char* out, std::uint8_t value) {
  const HexPair& pair = kHexPairs[value];
  out[0] = pair.High;
  out[1] = pair.Low;
  return out + 2;
}

/// " HH" and one more byte for each byte value: stored four bytes at a time.
struct SpacedHex {
  char Text[4];
};
constexpr std::array<SpacedHex, 256> MakeSpacedHex() {
  std::array<SpacedHex, 256> all{};
  for (int i = 0; i < 256; ++i)
    all[i] = {{' ', "0123456789ABCDEF"[i >> 4], "0123456789ABCDEF"[i & 15], ' '}};
  return all;
}
constexpr std::array<SpacedHex, 256> kSpacedHex = MakeSpacedHex();

char* PutSpacedHexByte(char* out, std::uint8_t value) {
  std::memcpy(out, kSpacedHex[value].Text, 4);
  return out + 3;
}

#if HEXCHECK_HAVE_SSSE3
/// PutRecordText sixteen characters at a time, on processors with SSSE3;
/// writes up to 48 bytes from `out`.
[[gnu::target("ssse3")]] char* PutRecordTextSsse3(char* out, const ListingRecord& record) {
  // The address's two low bytes, the eight bytes and the check, each split
  // into its two hex digits, high first: 22 digits.
  std::uint64_t bytes;
  std::memcpy(&bytes, record.Bytes.data(), sizeof bytes);
  const auto address = static_cast<std::uint16_t>(record.Address);
  __m128i values = _mm_slli_si128(_mm_cvtsi64_si128(static_cast<long long>(bytes)), 2);
  values = _mm_insert_epi16(values, static_cast<std::uint16_t>(address << 8 | address >> 8), 0);
  values = _mm_insert_epi16(values, record.Check, 5);
  const __m128i lowHalf = _mm_set1_epi8(0x0F);
  const __m128i highs = _mm_and_si128(_mm_srli_epi16(values, 4), lowHalf);
  const __m128i lows = _mm_and_si128(values, lowHalf);
  const __m128i digits =
      _mm_setr_epi8('0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D', 'E', 'F');
  const __m128i first = _mm_shuffle_epi8(digits, _mm_unpacklo_epi8(highs, lows));   // 0-15
  const __m128i second = _mm_shuffle_epi8(digits, _mm_unpackhi_epi8(highs, lows));  // 16-21
  // The digits in their places (-1 for a place of the frame), then the frame.
  const __m128i text0 = _mm_or_si128(
      _mm_shuffle_epi8(first, _mm_setr_epi8(0, 1, 2, 3, -1, -1, -1, 4, 5, -1, 6, 7, -1, 8, 9, -1)),
      _mm_setr_epi8(0, 0, 0, 0, ' ', ':', ' ', 0, 0, ' ', 0, 0, ' ', 0, 0, ' '));
  const __m128i text1 = _mm_or_si128(
      _mm_or_si128(_mm_shuffle_epi8(first, _mm_setr_epi8(10, 11, -1, 12, 13, -1, 14, 15, -1, -1, -1,
                                                         -1, -1, -1, -1, -1)),
                   _mm_shuffle_epi8(second, _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 1,
                                                          -1, 2, 3, -1, -1))),
      _mm_setr_epi8(0, 0, ' ', 0, 0, ' ', 0, 0, ' ', 0, 0, ' ', 0, 0, ' ', '('));
  const __m128i text2 = _mm_or_si128(
      _mm_shuffle_epi8(second,
                       _mm_setr_epi8(-1, 4, 5, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1)),
      _mm_setr_epi8('$', 0, 0, ')', record.Note, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), text0);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), text1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32), text2);
  return out + 37;
}
#endif

char* PutRecordText(char* out, const ListingRecord& record) {
  // The last four characters of HexAddress(Address): the low 16 bits.
  out = PutHexByte(out, static_cast<std::uint8_t>(record.Address >> 8));
  out = PutHexByte(out, static_cast<std::uint8_t>(record.Address));
  out = Put(out, " :");
  for (std::uint8_t byte : record.Bytes)
    out = PutSpacedHexByte(out, byte);
  out = Put(out, " ($");
  out = PutHexByte(out, record.Check);
  *out++ = ')';
  *out++ = record.Note;
  return out;
}

[[noreturn]] void FailNoAddressAfter(std::int32_t address) {
  throw LineFailure("address " + HexNumber(address) +
                    " has no next address in range (at most 7FFFFFF7)");
}

std::int32_t AddressAfter(std::int32_t address) {
  if (address > INT32_MAX - 8)
    FailNoAddressAfter(address);
  return address + 8;
}

/// Flags a line where at least two of its bytes have `Digit` as one hex digit:
/// the high one for a Shift of 4, the low one for 0.
struct DigitFlag {
  unsigned Shift;
  std::uint8_t Digit;
  std::string_view Text;
};
constexpr DigitFlag kDigitFlags[] = {
    {4, 0x8, " {8x}"},
    {0, 0x8, " {x8}"},
    {4, 0xB, " {Bx}"},
    {0, 0xB, " {xB}"},
};
constexpr std::size_t kFlagCount = std::size(kDigitFlags);

/// The flag texts of a line for each set of flags (bit i for kDigitFlags[i]).
struct FlagTexts {
  char Text[5 * kFlagCount];
  std::uint8_t Size;
};
constexpr std::array<FlagTexts, 1 << kFlagCount> MakeFlagTexts() {
  std::array<FlagTexts, 1 << kFlagCount> all{};
  for (std::size_t set = 0; set < all.size(); ++set) {
    for (std::size_t i = 0; i < kFlagCount; ++i) {
      if (set & (std::size_t{1} << i)) {
        for (char c : kDigitFlags[i].Text)
          all[set].Text[all[set].Size++] = c;
      }
    }
  }
  return all;
}
constexpr std::array<FlagTexts, 1 << kFlagCount> kFlagTexts = MakeFlagTexts();

constexpr std::uint64_t kEveryByte = 0x0101010101010101;
constexpr std::uint64_t kEveryDigit = 0x1111111111111111;

/// Bit 3 of each half-byte of `bytes` that equals `digit`, and no other bit.
std::uint64_t DigitsEqualTo(std::uint64_t bytes, std::uint8_t digit) {
  std::uint64_t miss = bytes ^ digit * kEveryDigit;  // 0 in the half-bytes that match
  // Adding 7 to the low three bits carries into bit 3 unless they are 0; no
  // sum runs over into the next half-byte.
  return ~(((miss & 7 * kEveryDigit) + 7 * kEveryDigit) | miss) & 8 * kEveryDigit;
}

/// The flags of eight bytes, worked out for all of them at once.
unsigned FlagSet(const std::array<std::uint8_t, 8>& record) {
  std::uint64_t bytes;
  std::memcpy(&bytes, record.data(), sizeof bytes);
  unsigned set = 0;
  for (std::size_t i = 0; i < kFlagCount; ++i) {
    std::uint64_t places = DigitsEqualTo(bytes, kDigitFlags[i].Digit) &
                           (std::uint64_t{8} << kDigitFlags[i].Shift) * kEveryByte;
    // Two or more bits: clearing the lowest leaves some.
    set |= unsigned{(places & (places - 1)) != 0} << i;
  }
  return set;
}

#if HEXCHECK_HAVE_SSSE3
/// FlagSet with SSSE3: the half-bytes of the eight bytes in one register,
/// and the places that match each digit counted with one sum.
[[gnu::target("ssse3")]] inline unsigned FlagSetSsse3(const std::array<std::uint8_t, 8>& record) {
  std::uint64_t bytes;
  std::memcpy(&bytes, record.data(), sizeof bytes);
  const __m128i values = _mm_cvtsi64_si128(static_cast<long long>(bytes));
  const __m128i lowHalf = _mm_set1_epi8(0x0F), one = _mm_set1_epi8(1);
  // The high digits in places 0-7, the low ones in 8-15.
  const __m128i digits = _mm_unpacklo_epi64(_mm_and_si128(_mm_srli_epi16(values, 4), lowHalf),
                                            _mm_and_si128(values, lowHalf));
  // Each sum of absolute differences adds up one half: how many high digits
  // match in byte 0, how many low ones in byte 8.
  const __m128i eights = _mm_sad_epu8(
      _mm_and_si128(_mm_cmpeq_epi8(digits, _mm_set1_epi8(0x8)), one), _mm_setzero_si128());
  const __m128i bs = _mm_sad_epu8(_mm_and_si128(_mm_cmpeq_epi8(digits, _mm_set1_epi8(0xB)), one),
                                  _mm_setzero_si128());
  // The counts in the order of kDigitFlags: {8x}, {x8}, {Bx}, {xB}.
  const __m128i counts =
      _mm_shuffle_epi8(_mm_or_si128(eights, _mm_slli_si128(bs, 1)),
                       _mm_setr_epi8(0, 8, 1, 9, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(counts, one)));
}
#endif

char* PutFlags(char* out, unsigned flagSet) {
  const FlagTexts& texts = kFlagTexts[flagSet];
  // The whole text is copied whatever its size: one copy costs less than a
  // branch on which flags a line has, which cannot be guessed.
  std::memcpy(out, texts.Text, sizeof texts.Text);
  return out + texts.Size;
}

/// After the record text: the marker, the flags of `flagSet` and the line
/// end. Moves NextAddress on to `following`.
inline char* PutLineRest(char* end, const ListingRecord& record, std::int32_t& NextAddress,
                         std::int32_t following, unsigned flagSet) {
  if (record.Address != NextAddress && NextAddress != 0) {
    end = Put(end, kLineEnd);
    end = Put(end, kMarkerLine);
    end = Put(end, kLineEnd);
  }
  NextAddress = following;
  end = PutFlags(end, flagSet);
  return Put(end, kLineEnd);
}

/// The record text of a report-form text in capitals: its four digits, a
/// space, the colon and the tokens. Writes 29 bytes.
inline char* PutReportFormTextPlain(char* out, const char* text, bool /*foreign*/) {
  std::memcpy(out, text, 4);
  out[4] = ' ';
  std::memcpy(out + 5, text + 4, 1 + 8 * 3);  // the colon and the tokens
  for (int i = 0; i < 5 + 1 + 8 * 3; ++i)
    out[i] = static_cast<char>(out[i] & ~((out[i] & 0x40) >> 1));  // a small letter made capital
  return out + 5 + 1 + 8 * 3;
}

#if HEXCHECK_HAVE_SSSE3
/// The 16 characters at `text`, letters in capitals: letters have bit 6,
/// and clearing their bit 5 makes a small one capital.
[[gnu::target("ssse3")]] inline __m128i CapitalsOf(const char* text) {
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
  return _mm_andnot_si128(_mm_srli_epi16(_mm_and_si128(x, _mm_set1_epi8(0x40)), 1), x);
}

/// PutReportFormTextPlain sixteen characters at a time; writes 30 bytes.
/// Only a line with a foreign character can hold a small letter.
[[gnu::target("ssse3")]] inline char* PutReportFormTextSsse3(char* out, const char* text,
                                                             bool foreign) {
  if (foreign) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), CapitalsOf(text));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 5), CapitalsOf(text + 4));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 14), CapitalsOf(text + 13));
  } else {
    std::memcpy(out, text, 16);
    std::memcpy(out + 5, text + 4, 1 + 8 * 3);  // the colon and the tokens
  }
  out[4] = ' ';
  return out + 5 + 1 + 8 * 3;
}
#endif

/// FormatReportLine for a line whose report-form text is at `text`, copying its digits.
template <unsigned (*Flags)(const std::array<std::uint8_t, 8>&),
          char* (*PutText)(char*, const char*, bool)>
inline char* PutReportFormLine(char* out, const char* text, const ListingRecord& record,
                               std::int32_t& NextAddress) {
  // Seven address digits at most: always below 7FFFFFF8, which has a next address.
  std::int32_t following = record.Address + 8;
  char* end = Put(PutText(out, text, record.Note == '?'), " ($");
  end = PutHexByte(end, record.Check);
  *end++ = ')';
  *end++ = record.Note;
  return PutLineRest(end, record, NextAddress, following, Flags(record.Bytes));
}

/// Whether `c`, met after the eighth token, ends its hex reading, and so the
/// line's numbers: any character but a hex digit, a space, a colon, a tab, a
/// line feed or a CR. None of these has a place in a listing.
inline bool EndsHexReading(char c) {
  return (kDigitValues[static_cast<unsigned char>(c)] & 16) && c != ' ' && c != ':' && c != '\t' &&
         c != '\n' && c != '\r';
}

#if HEXCHECK_HAVE_SSSE3
/// Bit i for a CR at place i of the 32 bytes at `p`.
[[gnu::target("ssse3")]] inline std::uint32_t CrsIn32(const char* p) {
  const __m128i cr = _mm_set1_epi8('\r');
  const auto head =
      _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), cr));
  const auto tail = _mm_movemask_epi8(
      _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)), cr));
  return static_cast<std::uint32_t>(head) | static_cast<std::uint32_t>(tail) << 16;
}

/// The first CR of the 64 bytes at `p`, or null.
[[gnu::target("ssse3")]] inline const char* FirstCrIn64(const char* p) {
  if (std::uint32_t crs = CrsIn32(p))
    return p + __builtin_ctz(crs);
  if (std::uint32_t crs = CrsIn32(p + 32))
    return p + 32 + __builtin_ctz(crs);
  return nullptr;
}
#endif

/// Lines taken straight from the block: their bytes and their number.
struct TakenLines {
  std::size_t Size = 0;
  std::uint64_t Count = 0;
};

/// How far the report-form way looks from a line's start.
constexpr std::size_t kReportFormReach = 64;
// A line the report-form reader leaves goes to ReadTokenLine from the same place.
static_assert(kReportFormReach >= kTokenLineReach);

/// How many characters of a report-form text follow its colon; only the
/// SSSE3 loop reads it, so other processors' builds leave it unused.
[[maybe_unused]] constexpr unsigned kFormTextAfterColon = kReportFormTextSize - 4;

/// Where the line at `p` has a colon that may follow a report-form address
/// (places 4 to 7): its place, or 8.
inline unsigned ReportFormColonAt(const char* p) {
  unsigned colon = 4;
  while (colon < 8 && p[colon] != ':')
    ++colon;
  return colon;
}

/// Reads the line at `p`, with its colon at `colon` (4 to 7), if it holds a
/// report-form text, as ParseLine would, into `record`: the text at `form`,
/// the line's CR at `cr`, before `end - 1`. `firstCr` is the first CR from
/// `p` on where the caller knows it, else null.
template <bool (*ReadLine)(const char*, ReportFormLine&)>
inline bool ReadReportFormLineAt(const char* p, unsigned colon, const char* end,
                                 const char* firstCr, ListingRecord& record, const char*& form,
                                 const char*& cr) {
  form = p + colon - 4;
  ReportFormLine line;
  if (!ReadLine(form, line))
    return false;
  // The address digits before the last four.
  unsigned leading = 0;
  std::int32_t high = 0;
  for (const char* digit = p; digit != form; ++digit) {
    unsigned value = kDigitValues[static_cast<unsigned char>(*digit)];
    leading |= value;
    high = high << 4 | static_cast<std::int32_t>(value & 15);
  }
  if (leading & 16)
    return false;
  bool foreign = line.Small | ((leading & 32) != 0);
  cr = form + kReportFormTextSize;
  if (!line.Ends) {
    // The eighth token's reading drops spaces and ends at any other
    // character but a digit, a tab or a line feed.
    const char* after = cr;
    while (*after == ' ' && after != cr + 16)
      ++after;
    if (*after != '\r') {
      if (!EndsHexReading(*after))
        return false;
      foreign = true;
      // The text and the spaces hold no CR, so the first from `p` is the comment's.
      after = firstCr != nullptr ? firstCr
                                 : static_cast<const char*>(std::memchr(
                                       after, '\r', static_cast<std::size_t>(end - after)));
      if (after == nullptr)
        return false;
    }
    cr = after;
    if (end - cr < 2 || static_cast<std::size_t>(cr - p) >= kLineLengthLimit)
      return false;  // the line ends past the block, or fails
  }
  record.Address = high << 16 | line.Address;
  record.Bytes = line.Bytes;
  record.Check = XorOf(line.Bytes);
  record.Note = foreign ? '?' : ' ';
  return true;
}

/// Checks the lines at the start of `text` that hold a report-form text,
/// each with its line end, up to the first other line: an address of four
/// to seven digits, of which the reader takes the last four, eight tokens,
/// and after them a CR, or spaces and a comment. Where `kOtherLines`, a
/// line of fewer than 32 characters that ReadTokenLine takes comes too.
template <bool (*ReadLine)(const char*, ReportFormLine&),
          unsigned (*Flags)(const std::array<std::uint8_t, 8>&),
          char* (*PutText)(char*, const char*, bool), bool kOtherLines>
inline TakenLines CheckReportFormLinesWith(std::string_view text, ReportWriter& writer,
                                           std::int32_t& NextAddress) {
  const char* const start = text.data();
  const char* const end = start + text.size();
  const char* p = start;
  // Copies the compiler can keep in registers: the report's bytes could
  // alias the writer, the records and the caller's NextAddress.
  std::int32_t next = NextAddress;
  std::uint64_t count = 0;
  ListingRecord* slotsEnd;
  ListingRecord* slot = Records.FreeSlots(slotsEnd);
  char* out = writer.Space(kMaxReportLine);
  char* outEnd = writer.SpaceEnd();
  while (static_cast<std::size_t>(end - p) > kReportFormReach) {
    if (slot == slotsEnd || static_cast<std::size_t>(outEnd - out) < kMaxReportLine) {
      // The lines first: should more room fail, the report holds every kept record.
      writer.Commit(out);
      Records.Keep(slot);
      slot = Records.FreeSlots(slotsEnd);
      out = writer.Space(kMaxReportLine);
      outEnd = writer.SpaceEnd();
    }
    const char* form;
    const char* cr;
    const unsigned colon = ReportFormColonAt(p);
    ListingRecord record;
    if constexpr (!kOtherLines) {
      if (colon == 8 || !ReadReportFormLineAt<ReadLine>(p, colon, end, nullptr, record, form, cr))
        break;
      RecordList::Fill(*slot++, record);
      out = PutReportFormLine<Flags, PutText>(out, form, record, next);
    } else {
#if HEXCHECK_HAVE_SSSE3
      // Most report-form lines are told by their colon and the CR where
      // their text ends; a line that ends before it goes to ReadTokenLine.
      const bool endsThere = colon < 8 && p[colon + kFormTextAfterColon] == '\r';
      const char* firstCr = endsThere ? nullptr : FirstCrIn64(p);
      if (colon < 8 &&
          (endsThere || firstCr == nullptr || firstCr >= p + colon + kFormTextAfterColon) &&
          ReadReportFormLineAt<ReadLine>(p, colon, end, firstCr, record, form, cr)) {
        RecordList::Fill(*slot++, record);
        out = PutReportFormLine<Flags, PutText>(out, form, record, next);
      } else {
        if (endsThere)
          firstCr = FirstCrIn64(p);  // an earlier CR may end a line that is no report form
        if (firstCr == nullptr || firstCr - p >= static_cast<std::ptrdiff_t>(kTokenLineReach))
          break;
        cr = firstCr;
        const TokenLine read = ReadTokenLine(p, static_cast<std::size_t>(cr - p), record);
        if (read == TokenLine::kOther)
          break;
        if (read == TokenLine::kRecord) {
          RecordList::Fill(*slot++, record);
          out = PutLineRest(PutRecordTextSsse3(out, record), record, next, record.Address + 8,
                            FlagSetSsse3(record.Bytes));
        }
      }
#else
      break;  // only the SSSE3 form reads other lines
#endif
    }
    p = cr + 1 + (cr[1] == '\n');
    ++count;
  }
  writer.Commit(out);
  Records.Keep(slot);
  NextAddress = next;
  return {static_cast<std::size_t>(p - start), count};
}

#if HEXCHECK_HAVE_SSSE3
// Flattened: the reader can only be inlined into code built for SSSE3 too.
[[gnu::target("ssse3"), gnu::flatten]] TakenLines CheckReportFormLinesSsse3(
    std::string_view text, ReportWriter& writer, std::int32_t& NextAddress) {
  return CheckReportFormLinesWith<ReadReportFormLineSsse3, FlagSetSsse3, PutReportFormTextSsse3,
                                  true>(text, writer, NextAddress);
}
#endif

TakenLines CheckReportFormLines(std::string_view text, ReportWriter& writer,
                                std::int32_t& NextAddress) {
#if HEXCHECK_HAVE_SSSE3
  if (HasSsse3())
    return CheckReportFormLinesSsse3(text, writer, NextAddress);
#endif
  return CheckReportFormLinesWith<ReadReportFormLinePlain, FlagSet, PutReportFormTextPlain, false>(
      text, writer, NextAddress);
}

bool HoldsLineFeed(const ListingLine& line) {
  return line.IsLong ? line.Facts.HoldsLineFeed : line.Text.find('\n') != line.Text.npos;
}

[[noreturn]] void FailAt(const ListingLine& line, const LineFailure& failure) {
  std::string message =
      std::string(kListingName) + ":" + std::to_string(line.Number) + ": " + failure.what();
  // A file saved with LF-only line ends reads as one line, which is rarely what was meant.
  if (HoldsLineFeed(line))
    message += " (the line holds a line feed; lines end with CR or CR LF)";
  throw RunFailure(message);
}

void CheckLines(ListingReader& reader, ReportWriter& writer) {
  std::int32_t NextAddress = 0;
  ListingLine line;
  for (;;) {
    // Most lines take the short way, straight from the block.
    TakenLines taken = CheckReportFormLines(reader.Unread(), writer, NextAddress);
    reader.Skip(taken.Size, taken.Count);
    if (!reader.Next(line))
      break;
    try {
      if (line.IsLong) {
        if (!line.Facts.HoldsColon)
          continue;
        ParseLongLine(line.Length, line.Facts.BlankAfterColon);
      } else if (!ParseLine(line.Text)) {
        continue;
      }
      char* out = writer.Space(kMaxReportLine);
      writer.Commit(out + FormatReportLine(Records.Last(), NextAddress, out));
    } catch (const LineFailure& failure) {
      FailAt(line, failure);
    }
  }
}

}  // namespace

std::size_t FormatReportLine(const ListingRecord& record, std::int32_t& NextAddress, char* out) {
  // Checked first, so that a failing record leaves no part of its line behind.
  std::int32_t following = AddressAfter(record.Address);
#if HEXCHECK_HAVE_SSSE3
  if (HasSsse3()) {
    char* text = PutRecordTextSsse3(out, record);
    return static_cast<std::size_t>(
        PutLineRest(text, record, NextAddress, following, FlagSetSsse3(record.Bytes)) - out);
  }
#endif
  char* text = PutRecordText(out, record);
  return static_cast<std::size_t>(
      PutLineRest(text, record, NextAddress, following, FlagSet(record.Bytes)) - out);
}

void CheckRun(ByteSource& listing, ByteSink& report, std::size_t blockSize) {
  Records.Reset();
  ListingReader reader(listing, blockSize, kLineLengthLimit);
  ReportWriter writer(report);
  try {
    CheckLines(reader, writer);
  } catch (...) {
    // Keep what the report got so far, so the person sees how far the run came.
    try {
      writer.Flush();
    } catch (const RunFailure&) {
      // The first failure is the one to name.
    }
    throw;
  }
  writer.Flush();
}

void Main() {
  Records.Reset();
  auto listing = OpenListing(kListingName);
  ListingText text(*listing, kListingName);  // a listing it refuses leaves the report untouched
  auto report = OpenReport(kReportName, *listing);
  CheckRun(text, *report);
  report->Close();
  listing->Close();
  SoundBell();
}

}  // namespace MainMod
