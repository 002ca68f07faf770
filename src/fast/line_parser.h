// The fast stage's line parser: one listing line read straight from the block, its
// first 32 characters classified at once, with AVX2 where the processor has it
// and SSSE3 elsewhere. It takes the lines most listings are made of (an
// address of up to seven hex digits, the colon, up to eight tokens of two hex
// digits of either case, each after one space, perhaps spaces and a comment
// after the eighth) and lines without a colon, each ended as LineEnds tells,
// and leaves every other line to ParseLine.
#ifndef HEXCHECK_FAST_LINE_PARSER_H_
#define HEXCHECK_FAST_LINE_PARSER_H_

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "listing_parser.h"
#include "listing_reader.h"
#include "listing_rules.h"
#include "processor.h"
#include "report_line.h"

namespace MainMod::fast {

/// How far the parser looks from a line's start: more bytes than this must
/// follow the start in the block.
inline constexpr std::size_t kLineReach = 64;

/// What the parser made of a line.
enum class LineKind {
  kNoColon,  // a line without a colon: nothing to write
  kRecord,   // a line with a colon and more after it, read into its record
  kEmpty,    // a line with a colon and nothing after it: an empty record
  kOther,    // a line for ParseLine, or one that ends past the block
};

#if HEXCHECK_HAVE_SSSE3

struct LineRead {
  LineKind Kind;
  const char* Next;      // the start of the line after it, unless kOther
  __m128i Record{};      // the record of a kRecord line, as RecordInRegister holds it
  unsigned FlagSet = 0;  // its flags, as FlagSetPlain gives them
};

namespace line_parser_detail {

// The kinds of character, one bit each. Each kind is a set of high
// half-bytes times a set of low ones, so a character's kinds are those its
// high half-byte allows and its low one too; bytes from 128 up allow none.
// One classification gives the line end (a CR, or an LF too where that ends
// lines), the colon, whether each place has what that place of the colon
// needs, and the small letters.
constexpr char kDigit = 1, kCapital = 2, kSmall = 4, kSpace = 8, kLineEnd = 16;
// Together every character but the LF: past the tokens the places need one of
// them, so that an LF there, which joins lines where only CR ends them, is a
// misfit the stage leaves to the run's loop, which warns of it.
constexpr char kHighHalfNotZero = 32, kNotLineFeedBelow16 = 64;
constexpr char kNotLineFeed = kHighHalfNotZero | kNotLineFeedBelow16;
constexpr char kColon = static_cast<char>(-128);  // the bit a movemask reads as it stands
// What a place of a digit needs: a small letter reads as a digit too, but sets the note.
constexpr char kHex = kDigit | kCapital;

/// For a line whose colon is at `Colon` (0 to 7): the kinds each of its first
/// 32 places needs (past the eighth token, any character but an LF), and
/// where its digits lie, as shuffles of its first two sixteen characters: the
/// address's digits moved to end at place 7, and each token's two digits side
/// by side. 128 bytes, so that one index reaches them all.
struct alignas(128) ColonPlaces {
  char Needs[32];
  std::uint32_t HexPlaces;  // the places that need a digit
  char Address[16];
  char Pairs[2][16];
};
static_assert(sizeof(ColonPlaces) == 128);

constexpr ColonPlaces MakeColonPlaces(int colon) {
  ColonPlaces places{};
  for (int i = 0; i < 32; ++i) {
    int inTokens = i - colon - 1;
    places.Needs[i] = i < colon       ? kHex
                      : i == colon    ? kColon
                      : inTokens < 24 ? (inTokens % 3 == 0 ? kSpace : kHex)
                                      : kNotLineFeed;
    if (places.Needs[i] == kHex)
      places.HexPlaces |= std::uint32_t{1} << i;
  }
  for (int i = 0; i < 16; ++i) {
    int at = i - 8 + colon;
    places.Address[i] = static_cast<char>(i < 8 && at >= 0 ? at : -1);
  }
  for (int half = 0; half < 2; ++half) {
    for (int k = 0; k < 16; ++k) {
      int at = colon + 2 + 3 * (k / 2) + k % 2 - 16 * half;
      places.Pairs[half][k] = static_cast<char>(at >= 0 && at < 16 ? at : -1);
    }
  }
  return places;
}

inline constexpr ColonPlaces kColonPlaces[8] = {
    MakeColonPlaces(0), MakeColonPlaces(1), MakeColonPlaces(2), MakeColonPlaces(3),
    MakeColonPlaces(4), MakeColonPlaces(5), MakeColonPlaces(6), MakeColonPlaces(7)};

/// The bytes that the tokens of a line fill, by the number of characters
/// after its colon within the reach: 0 where up to 24 do not make whole
/// tokens, all eight from 24 on.
constexpr std::array<std::uint64_t, 64> MakeTokenBytes() {
  std::array<std::uint64_t, 64> all{};
  for (int n = 3; n < 24; n += 3)
    all[n] = (std::uint64_t{1} << (8 * n / 3)) - 1;
  for (int n = 24; n < 64; ++n)
    all[n] = ~std::uint64_t{0};
  return all;
}
inline constexpr std::array<std::uint64_t, 64> kTokenBytes = MakeTokenBytes();

constexpr unsigned kTokensSize = 24;

/// The kinds of `c` by the rules, where lines end as `ends` tells.
constexpr char KindsOf(unsigned char c, LineEnds ends) {
  char kinds = 0;
  if (HexDigitValue(c) != kNoHexDigit)
    kinds |= !BelongsInListing(c) ? kSmall : HexDigitValue(c) < 10 ? kDigit : kCapital;
  if (RoleOf(c) == CharRole::kSpace)
    kinds |= kSpace;
  if (RoleOf(c) == CharRole::kColon)
    kinds |= kColon;
  if (EndsLine(c, ends))
    kinds |= kLineEnd;
  if (c >= 16)
    kinds |= kHighHalfNotZero;
  else if (c != '\n')
    kinds |= kNotLineFeedBelow16;
  return kinds;
}

/// The kinds each half-byte allows, and what a hex digit's value adds to its low half-byte.
struct HalfByteTables {
  std::array<char, 16> KindsByHigh{};
  std::array<char, 16> KindsByLow[2]{};  // by LineEnds
  std::array<char, 16> LetterAdds{};
};

constexpr HalfByteTables MakeHalfByteTables() {
  HalfByteTables tables;
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<unsigned char>(code);
    for (LineEnds ends : {LineEnds::kCrOrCrLf, LineEnds::kCrOrLf}) {
      tables.KindsByHigh[c >> 4] |= KindsOf(c, ends);
      tables.KindsByLow[static_cast<int>(ends)][c & 15] |= KindsOf(c, ends);
    }
    if (HexDigitValue(c) != kNoHexDigit)
      tables.LetterAdds[c >> 4] = static_cast<char>(HexDigitValue(c) - (c & 15));
  }
  return tables;
}
inline constexpr HalfByteTables kHalfByteTables = MakeHalfByteTables();

/// Whether the half-byte tables give every code its kinds and every hex digit its value.
constexpr bool HalfByteTablesHoldTheRules() {
  const HalfByteTables& t = kHalfByteTables;
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<unsigned char>(code);
    for (LineEnds ends : {LineEnds::kCrOrCrLf, LineEnds::kCrOrLf}) {
      if ((t.KindsByHigh[c >> 4] & t.KindsByLow[static_cast<int>(ends)][c & 15]) !=
          KindsOf(c, ends))
        return false;
    }
    if (HexDigitValue(c) != kNoHexDigit &&
        static_cast<unsigned char>((c & 15) + t.LetterAdds[c >> 4]) != HexDigitValue(c))
      return false;
  }
  return true;
}
static_assert(HalfByteTablesHoldTheRules(),
              "each kind of character is a set of high half-bytes times a set of low ones");

#define HEXCHECK_SIXTEEN(t)                                                                      \
  t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8], t[9], t[10], t[11], t[12], t[13], t[14], \
      t[15]
#define HEXCHECK_KINDS_BY_HIGH HEXCHECK_SIXTEEN(kHalfByteTables.KindsByHigh)
#define HEXCHECK_KINDS_BY_LOW(ends) \
  HEXCHECK_SIXTEEN(kHalfByteTables.KindsByLow[static_cast<int>(ends)])
#define HEXCHECK_LETTER_ADDS HEXCHECK_SIXTEEN(kHalfByteTables.LetterAdds)

/// How far a kind's bit moves up to bit 7 of its byte, the bit a movemask collects.
constexpr int ShiftToTop(char kind) {
  return std::countl_zero(static_cast<unsigned char>(kind));
}

/// The places of the first 32 characters of a line that end it, and those of its colons.
struct KindPlaces {
  std::uint32_t Ends, Colons;
};

[[gnu::target("ssse3")]] inline __m128i Load(const char* text) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
}

/// The characters looked for past the first 32, 32 copies of each.
struct alignas(32) CopiesOf32 {
  char CarriageReturn[32], LineFeed[32], Colon[32];
};
/// Defined in line_parser.cpp, out of the parser's sight: seeing its bytes, the
/// compiler builds each set of copies in a register on every line that looks
/// past 32, three instructions with AVX2, as the loop holds no register free
/// to keep them in; a compare that reads them from memory needs none.
extern const CopiesOf32 kCopiesOf32;

/// Bit i for each of the 32 characters at `p` that is the one `copies` holds (as kCopiesOf32 does).
[[gnu::target("ssse3")]] inline std::uint32_t Places32(const char* p, const char* copies) {
  const __m128i wanted = Load(copies);
  return static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(Load(p), wanted))) |
         std::uint32_t{
             static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(Load(p + 16), wanted)))}
             << 16;
}

/// Classifies sixteen characters at a time.
struct Ssse3 {
  // The places of a kind take two steps, one for each sixteen.
  static constexpr bool kPlacesInOneStep = false;
  struct Classified {
    __m128i Kinds[2];
    __m128i Values[2];  // each character's value as a hex digit
  };
  [[gnu::target("ssse3")]] static std::uint32_t Places(const char* p, const char* copies) {
    return Places32(p, copies);
  }
  template <LineEnds kEnds>
  [[gnu::target("ssse3")]] static Classified Classify(const char* p) {
    const __m128i byHigh = _mm_setr_epi8(HEXCHECK_KINDS_BY_HIGH);
    const __m128i byLow = _mm_setr_epi8(HEXCHECK_KINDS_BY_LOW(kEnds));
    const __m128i letterAdds = _mm_setr_epi8(HEXCHECK_LETTER_ADDS);
    const __m128i lowHalf = _mm_set1_epi8(0x0F);
    Classified line;
    for (int i = 0; i < 2; ++i) {
      const __m128i text = Load(p + 16 * i);
      const __m128i high = _mm_and_si128(_mm_srli_epi16(text, 4), lowHalf);
      const __m128i low = _mm_and_si128(text, lowHalf);
      line.Kinds[i] = _mm_and_si128(_mm_shuffle_epi8(byHigh, high), _mm_shuffle_epi8(byLow, low));
      line.Values[i] = _mm_add_epi8(low, _mm_shuffle_epi8(letterAdds, high));
    }
    return line;
  }
  /// The places whose kinds include `kind`.
  template <char kind>
  [[gnu::target("ssse3")]] static std::uint32_t Having(const Classified& line) {
    constexpr int shift = ShiftToTop(kind);
    return static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_slli_epi16(line.Kinds[0], shift))) |
           std::uint32_t{
               static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_slli_epi16(line.Kinds[1], shift)))}
               << 16;
  }
  /// The record, without its note, from the address's four bytes (words
  /// 0-3, the highest first; words 4-7 are 0) and the eight bytes (words 0-7).
  [[gnu::target("ssse3")]] static __m128i RecordOf(__m128i address, __m128i eight) {
    // The check in word 0: the exclusive-or of the eight words.
    __m128i check = _mm_xor_si128(eight, _mm_srli_si128(eight, 8));
    check = _mm_xor_si128(check, _mm_srli_si128(check, 4));
    check = _mm_xor_si128(check, _mm_srli_si128(check, 2));
    // Address bytes, check, then the eight, as bytes; then in the record's order.
    const __m128i packed = _mm_packus_epi16(_mm_or_si128(address, _mm_slli_si128(check, 8)), eight);
    return _mm_shuffle_epi8(packed,
                            _mm_setr_epi8(3, 2, 1, 0, 8, 9, 10, 11, 12, 13, 14, 15, 4, -1, -1, -1));
  }
  /// The report line of a record in a register, in this form.
  [[gnu::target("ssse3")]] static char* PutLineFromRegister(char* out, __m128i record,
                                                            unsigned flagSet,
                                                            std::int32_t& NextAddress,
                                                            std::int32_t following) {
    return PutLineFromRegisterSsse3(out, record, flagSet, NextAddress, following);
  }
  /// The places whose character is not of a kind it needs, for a line
  /// whose colon is where `places` are for.
  [[gnu::target("ssse3")]] static std::uint32_t Misfits(const Classified& line,
                                                        const ColonPlaces& places) {
    std::uint32_t misfits = 0;
    for (int i = 0; i < 2; ++i) {
      const __m128i needs = Load(places.Needs + 16 * i);
      misfits |= std::uint32_t{static_cast<std::uint16_t>(_mm_movemask_epi8(
                     _mm_cmpeq_epi8(_mm_and_si128(line.Kinds[i], needs), _mm_setzero_si128())))}
                 << (16 * i);
    }
    return misfits;
  }
};

/// Classifies all 32 characters at once.
struct Avx2 {
  static constexpr bool kPlacesInOneStep = true;
  struct Classified {
    __m256i Kinds;
    __m128i Values[2];
  };
  [[gnu::target("avx2")]] static __m256i Load32(const char* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  [[gnu::target("avx2")]] static std::uint32_t Places(const char* p, const char* copies) {
    return static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(Load32(p), Load32(copies))));
  }
  template <LineEnds kEnds>
  [[gnu::target("avx2")]] static Classified Classify(const char* p) {
    const __m256i byHigh = _mm256_setr_epi8(HEXCHECK_KINDS_BY_HIGH, HEXCHECK_KINDS_BY_HIGH);
    const __m256i byLow =
        _mm256_setr_epi8(HEXCHECK_KINDS_BY_LOW(kEnds), HEXCHECK_KINDS_BY_LOW(kEnds));
    const __m256i letterAdds = _mm256_setr_epi8(HEXCHECK_LETTER_ADDS, HEXCHECK_LETTER_ADDS);
    const __m256i lowHalf = _mm256_set1_epi8(0x0F);
    const __m256i text = Load32(p);
    const __m256i high = _mm256_and_si256(_mm256_srli_epi16(text, 4), lowHalf);
    const __m256i low = _mm256_and_si256(text, lowHalf);
    const __m256i values = _mm256_add_epi8(low, _mm256_shuffle_epi8(letterAdds, high));
    return {_mm256_and_si256(_mm256_shuffle_epi8(byHigh, high), _mm256_shuffle_epi8(byLow, low)),
            {_mm256_castsi256_si128(values), _mm256_extracti128_si256(values, 1)}};
  }
  template <char kind>
  [[gnu::target("avx2")]] static std::uint32_t Having(const Classified& line) {
    constexpr int shift = ShiftToTop(kind);
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_slli_epi16(line.Kinds, shift)));
  }
  [[gnu::target("avx2,pclmul")]] static __m128i RecordOf(__m128i address, __m128i eight) {
    const __m128i packed = _mm_packus_epi16(address, eight);  // address bytes, 0s, the eight
    // The check in byte 7 of a carry-less product by 0101010101010101: the
    // exclusive-or of the eight bytes, as a product without carries adds.
    const __m128i product =
        _mm_clmulepi64_si128(packed, _mm_set_epi64x(0, 0x0101010101010101), 0x01);
    return _mm_or_si128(_mm_shuffle_epi8(packed, _mm_setr_epi8(3, 2, 1, 0, 8, 9, 10, 11, 12, 13, 14,
                                                               15, -1, -1, -1, -1)),
                        _mm_shuffle_epi8(product, _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                                -1, -1, -1, 7, -1, -1, -1)));
  }
  [[gnu::target("avx2")]] static char* PutLineFromRegister(char* out, __m128i record,
                                                           unsigned flagSet,
                                                           std::int32_t& NextAddress,
                                                           std::int32_t following) {
    return PutLineFromRegisterAvx2(out, record, flagSet, NextAddress, following);
  }
  [[gnu::target("avx2")]] static std::uint32_t Misfits(const Classified& line,
                                                       const ColonPlaces& places) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(
        _mm256_and_si256(line.Kinds, Load32(places.Needs)), _mm256_setzero_si256())));
  }
};

#undef HEXCHECK_SIXTEEN
#undef HEXCHECK_KINDS_BY_HIGH
#undef HEXCHECK_KINDS_BY_LOW
#undef HEXCHECK_LETTER_ADDS

/// The places of each kind in `line`, classified by `Isa`.
template <class Isa>
[[gnu::target("ssse3")]] inline KindPlaces PlacesOfKinds(const typename Isa::Classified& line) {
  return {Isa::template Having<kLineEnd>(line), Isa::template Having<kColon>(line)};
}

/// For each character, whether it ends the eighth token's hex reading when
/// met after that token and the spaces that follow it: one that stops a
/// reading and ends no line.
constexpr std::array<bool, 256> MakeEndsHexReading() {
  std::array<bool, 256> all{};
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<unsigned char>(code);
    all[code] = RoleOf(c) == CharRole::kStop && !EndsLine(c, LineEnds::kCrOrLf);
  }
  return all;
}
inline constexpr std::array<bool, 256> kEndsHexReading = MakeEndsHexReading();

/// Whether every character that ends the reading sets the note, as ReadLineAt takes it.
constexpr bool EndingTheReadingSetsTheNote() {
  for (int code = 0; code < 256; ++code) {
    if (kEndsHexReading[code] && BelongsInListing(static_cast<unsigned char>(code)))
      return false;
  }
  return true;
}
static_assert(EndingTheReadingSetsTheNote());
// Spaces and the colon in their places leave the note as it is.
static_assert(BelongsInListing(' ') && BelongsInListing(':'));

/// Whether `c` ends a line.
template <LineEnds kEnds>
inline bool IsLineEnd(char c) {
  return EndsLine(static_cast<unsigned char>(c), kEnds);
}

/// The start of the line after the one whose line end starts at `lineEnd`,
/// inside the block: past its CR and the LF after it, or past a lone LF.
template <LineEnds kEnds>
inline const char* AfterLineEnd(const char* lineEnd) {
  if (kEnds == LineEnds::kCrOrLf && *lineEnd == '\n')
    return lineEnd + 1;
  // A branch, not a select: a listing's lines end alike, and a select holds two registers.
  if (__builtin_expect(lineEnd[1] == '\n', 1))
    return lineEnd + 2;
  return lineEnd + 1;
}

}  // namespace line_parser_detail

/// Reads the line that starts at `p`, as ParseLine would, where more than
/// kLineReach bytes of the block follow `p` and the block ends at `end`;
/// `Isa` classifies its characters. A line with a colon and more is read
/// into its record and flags (kRecord); one with nothing after the colon is kEmpty, and one
/// without a colon within the reach kNoColon; `kEnds` tells where lines end.
/// Every other line is kOther, and so is one whose CR is the block's last
/// byte, as the line feed after it is not yet known, or one too long to check.
template <class Isa, LineEnds kEnds>
[[gnu::target("ssse3")]] inline LineRead ReadLineAt(const char* p, const char* end) {
  using namespace line_parser_detail;
  const typename Isa::Classified line = Isa::template Classify<kEnds>(p);
  const KindPlaces kinds = PlacesOfKinds<Isa>(line);
  // Most lines end within 32 characters: further only for the others.
  std::uint64_t ends = kinds.Ends, colons = kinds.Colons;
  if (ends == 0) {
    std::uint32_t moreEnds = Isa::Places(p + 32, kCopiesOf32.CarriageReturn);
    if (kEnds == LineEnds::kCrOrLf)
      moreEnds |= Isa::Places(p + 32, kCopiesOf32.LineFeed);
    ends |= std::uint64_t{moreEnds} << 32;
    colons |= std::uint64_t{Isa::Places(p + 32, kCopiesOf32.Colon)} << 32;
  }
  // The line's length where it ends within the reach.
  const unsigned length = ends ? static_cast<unsigned>(__builtin_ctzll(ends)) : kLineReach;
  const std::uint64_t inLine = ends ? (ends & -ends) - 1 : ~std::uint64_t{0};
  const char* lineEnd = p + length;
  if ((colons & inLine) == 0) {
    return ends ? LineRead{LineKind::kNoColon, AfterLineEnd<kEnds>(lineEnd)}
                : LineRead{LineKind::kOther, p};
  }
  const auto colon = static_cast<unsigned>(__builtin_ctzll(colons));
  if (colon > 7)
    return {LineKind::kOther, p};
  const unsigned afterColon = length - colon - 1;  // the characters after it
  if (afterColon == 0)
    return {LineKind::kEmpty, AfterLineEnd<kEnds>(lineEnd)};

  const ColonPlaces& places = kColonPlaces[colon];
  // The line's places within the first 32.
  const auto read = static_cast<std::uint32_t>(inLine);
  // The bytes its tokens fill, none where its tokens are not whole.
  const __m128i tokenBytes =
      _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&kTokenBytes[afterColon]));
  if (_mm_cvtsi128_si64(tokenBytes) == 0)
    return {LineKind::kOther, p};
  // A hex digit that has no place in a listing (kSmall) reads as a digit, and gives the note.
  __m128i note = NoteInRegister<kCleanNote>();
  const __m128i foreignNote = NoteInRegister<kForeignNote>();
  if (const std::uint32_t misfits = Isa::Misfits(line, places) & read; misfits != 0) {
    if ((misfits & ~(Isa::template Having<kSmall>(line) & places.HexPlaces)) != 0)
      return {LineKind::kOther, p};
    note = foreignNote;
  }
  if (afterColon > kTokensSize) {
    // After the eighth token: spaces, which its reading drops, then the line
    // end or a character that ends the reading; the rest counts only for
    // the note, which that character sets, and for the line's length.
    const unsigned tokensEnd = colon + 1 + kTokensSize;
    const char* stop = p + tokensEnd;
    // The spaces after the tokens: with AVX2 those before 32 as its one
    // classification has them, then, and in the other form, one by one.
    if constexpr (Isa::kPlacesInOneStep)
      stop += __builtin_ctzll(~std::uint64_t{Isa::template Having<kSpace>(line)} >> tokensEnd);
    if (!Isa::kPlacesInOneStep || stop == p + 32) {
      while (stop != p + kLineReach && *stop == ' ')
        ++stop;
      if (stop == p + kLineReach)
        return {LineKind::kOther, p};
    }
    if (!IsLineEnd<kEnds>(*stop)) {
      if (!kEndsHexReading[static_cast<unsigned char>(*stop)])
        return {LineKind::kOther, p};
      note = foreignNote;
      if (!ends) {
        lineEnd = FindLineEnd(p + kLineReach, end, kEnds);
        if (lineEnd == nullptr || end - lineEnd < 2 ||
            static_cast<std::size_t>(lineEnd - p) >= kLineLengthLimit ||
            (kEnds == LineEnds::kCrOrCrLf &&
             std::memchr(p + kLineReach, '\n',
                         static_cast<std::size_t>(lineEnd - (p + kLineReach))) != nullptr))
          return {LineKind::kOther, p};
      }
      // Past 32 as before it (see kNotLineFeed): a line feed joins lines.
      if (kEnds == LineEnds::kCrOrCrLf &&
          __builtin_expect((Isa::Places(p + 32, kCopiesOf32.LineFeed) & (inLine >> 32)) != 0, 0))
        return {LineKind::kOther, p};
    }
  }

  // The address: its digits moved to end at place 7, then joined in pairs,
  // its four bytes in words 0-3, the highest first; words 4-7 are 0.
  const __m128i joinPair = _mm_set1_epi16(0x0110);  // the first digit times 16, plus the second
  const __m128i address =
      _mm_maddubs_epi16(_mm_shuffle_epi8(line.Values[0], Load(places.Address)), joinPair);
  // Each token's two digits side by side, 0 for the tokens the line lacks,
  // then joined: the eight bytes in words 0-7.
  const __m128i pairs =
      _mm_and_si128(_mm_or_si128(_mm_shuffle_epi8(line.Values[0], Load(places.Pairs[0])),
                                 _mm_shuffle_epi8(line.Values[1], Load(places.Pairs[1]))),
                    _mm_unpacklo_epi8(tokenBytes, tokenBytes));
  const __m128i eight = _mm_maddubs_epi16(pairs, joinPair);
  const __m128i record = _mm_or_si128(Isa::RecordOf(address, eight), note);
  // Each token's digits, 0s for the tokens the line lacks, give its flags.
  const unsigned flagSet = FlagSetOfDigits(pairs);
  return {LineKind::kRecord, AfterLineEnd<kEnds>(lineEnd), record, flagSet};
}

#endif

}  // namespace MainMod::fast

#endif  // HEXCHECK_FAST_LINE_PARSER_H_
