#include "listing_parser.h"

#include <cassert>
#include <string>

#include "file_io.h"
#include "hex_text.h"
#include "run_failure.h"

namespace MainMod {

RecordList Records;

void RecordList::Reset() {
  // The first chunk stays: runs in tests and fuzzing follow each other quickly.
  if (chunks_.size() > 1)
    chunks_.resize(1);
  next_ = chunks_.empty() ? nullptr : chunks_.front().get();
  chunk_end_ = chunks_.empty() ? nullptr : next_ + kChunkRecords;
  size_ = 0;
  AppendZero();
}

void RecordList::AddChunk() {
  void* chunk = ::operator new (kChunkBytes, std::align_val_t{kChunkBytes});
  chunks_.emplace_back(static_cast<ListingRecord*>(chunk));
  // Without huge pages each 4 KiB page of a long run is a fault of its own.
  AdviseHugePages(chunk, kChunkBytes);
  next_ = static_cast<ListingRecord*>(chunk);
  chunk_end_ = next_ + kChunkRecords;
}

void RecordList::FreeChunk::operator()(ListingRecord* chunk) const {
  ::operator delete (chunk, std::align_val_t{kChunkBytes});
}

namespace {

// The kind of every character, for the one pass over a line: the value of a
// hex digit of either case, or one of the kinds below, plus kForeign for a
// character that has no place in a listing.
enum : std::uint8_t {
  kSpace = 16,    // cuts the tokens
  kDropped = 17,  // tab and line feed, which a hex reading drops
  kColon = 18,    // ends the address; after it, a hex reading stops at it as at kStop
  kStop = 19,     // any other character: a hex reading stops at it
  kKindBits = 31,
  kForeign = 128,
};

constexpr std::array<std::uint8_t, 256> MakeKinds() {
  std::array<std::uint8_t, 256> kinds{};
  for (int code = 0; code < 256; ++code) {
    std::uint8_t kind = kStop;
    if (code >= '0' && code <= '9')
      kind = static_cast<std::uint8_t>(code - '0');
    else if (code >= 'A' && code <= 'F')
      kind = static_cast<std::uint8_t>(code - 'A' + 10);
    else if (code >= 'a' && code <= 'f')
      kind = static_cast<std::uint8_t>(code - 'a' + 10);
    else if (code == ' ')
      kind = kSpace;
    else if (code == '\t' || code == '\n')
      kind = kDropped;
    else if (code == ':')
      kind = kColon;
    // Only the space, the digits, the colon and the capital hex letters belong in a listing.
    bool foreign = code > 70 || (code < 48 && code != 32) || (code > 58 && code < 65);
    kinds[code] = static_cast<std::uint8_t>(kind | (foreign ? kForeign : 0));
  }
  return kinds;
}
constexpr std::array<std::uint8_t, 256> kKinds = MakeKinds();

using Text = const unsigned char*;

std::string_view Between(Text begin, Text end) {
  return {reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin)};
}

[[noreturn, gnu::cold]] void FailTooLong(std::uint64_t length) {
  throw LineFailure("line of " + std::to_string(length) + " characters is too long (at most " +
                    std::to_string(kLineLengthLimit - 1) + ")");
}

[[noreturn, gnu::cold]] void FailAddress(std::string_view text) {
  throw LineFailure("address " + HexDigitsRead(text) + " is out of range (at most 7FFFFFFF)");
}

[[noreturn, gnu::cold]] void FailByte(std::string_view token) {
  throw LineFailure("byte value " + HexDigitsRead(token) + " does not fit in a byte");
}

/// Where a hex reading ended, and what it read.
struct HexRun {
  Text End;
  std::uint32_t Value = 0;
  std::uint32_t TooLarge = 0;  // not 0 when the value does not fit its field
};

// No character is of this kind: a reading that runs to the end of the line.
constexpr unsigned kLineEnd = 255;

/// Reads hex digits of either case from `p` on, up to the first character of
/// kind `kUntil` or the end of the line: tabs and line feeds are dropped, and
/// spaces too where `kDropsSpaces`; any other character stops the reading, and
/// what is left up to kUntil counts only for the note. The value fits in
/// `kBits` bits or TooLarge is set. The kinds met are gathered into `kinds`.
template <unsigned kUntil, bool kDropsSpaces, unsigned kBits>
HexRun ReadHexRun(Text p, Text end, unsigned& kinds) {
  HexRun run;
  for (;;) {
    // Two digits at a time while they last: most numbers are pairs of digits.
    while (end - p >= 2) {
      unsigned k0 = kKinds[p[0]], k1 = kKinds[p[1]];
      if ((k0 | k1) & 16)
        break;
      kinds |= k0 | k1;
      // The value only grows: from this size on, two more digits do not fit.
      run.TooLarge |= run.Value >> (kBits - 8);
      run.Value = run.Value << 8 | (k0 & 15) << 4 | (k1 & 15);
      p += 2;
    }
    if (p == end)
      break;
    unsigned k = kKinds[*p];
    kinds |= k;
    k &= kKindBits;
    if (k == kUntil)
      break;
    if (k < 16) {
      run.TooLarge |= run.Value >> (kBits - 4);
      run.Value = run.Value << 4 | k;
    } else if (k != kDropped && !(kDropsSpaces && k == kSpace)) {
      for (++p; p != end; ++p) {
        k = kKinds[*p];
        kinds |= k;
        if ((k & kKindBits) == kUntil)
          break;
      }
      break;
    }
    ++p;
  }
  run.End = p;
  return run;
}

/// Cuts and reads the byte tokens of a tail from its first character other
/// than a space on: one space ends a token, and past the seventh space the
/// rest of the line is the eighth, read with its spaces dropped. (The early
/// ends of the cutting, at a tail without a space or with only spaces left,
/// give the same bytes: what is left reads as 0.) Bytes[k] is built in bits 8k
/// to 8k+7.
std::uint64_t ReadTokens(Text p, Text end, unsigned& kinds) {
  std::uint64_t bytes = 0;
  for (unsigned shift = 0; shift < 56; shift += 8) {
    // Most tokens are two digits and the space that ends them.
    if (end - p >= 3) {
      unsigned k0 = kKinds[p[0]], k1 = kKinds[p[1]];
      if (((k0 | k1) & 16) == 0 && p[2] == ' ') {
        kinds |= k0 | k1;
        bytes |= std::uint64_t{(k0 & 15) << 4 | (k1 & 15)} << shift;
        p += 3;
        continue;
      }
    }
    HexRun token = ReadHexRun<kSpace, false, 8>(p, end, kinds);
    if (token.TooLarge)
      FailByte(Between(p, token.End));
    bytes |= std::uint64_t{token.Value} << shift;
    if (token.End == end)
      return bytes;
    p = token.End + 1;
  }
  HexRun last = ReadHexRun<kLineEnd, true, 8>(p, end, kinds);
  if (last.TooLarge)
    FailByte(Between(p, end));
  return bytes | std::uint64_t{last.Value} << 56;
}

#if HEXCHECK_HAVE_SSSE3

/// Bit i for the character at i, from the two halves of a 32-byte text.
[[gnu::target("ssse3")]] inline std::uint32_t BitsOf(__m128i head, __m128i tail) {
  return static_cast<std::uint32_t>(_mm_movemask_epi8(head)) |
         static_cast<std::uint32_t>(_mm_movemask_epi8(tail)) << 16;
}

/// 0xFF in each byte of `x` from `low` to `low + span`.
[[gnu::target("ssse3")]] inline __m128i InRange(__m128i x, char low, char span) {
  __m128i offset = _mm_sub_epi8(x, _mm_set1_epi8(low));
  return _mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(span)), offset);
}

/// Bits 3k to 3k+2 of a tail of single-space tokens of two digits: digit,
/// digit, space.
constexpr std::uint32_t RepeatedInTokens(std::uint32_t bits) {
  std::uint32_t all = 0;
  for (int k = 0; k < 8; ++k)
    all |= bits << (3 * k);
  return all;
}
constexpr std::uint32_t kTokenDigits = RepeatedInTokens(3), kTokenSpaces = RepeatedInTokens(4);

/// The digit values at `start` plus each of `offsets` in a line of at most 32
/// characters, given as the values of its two halves.
[[gnu::target("ssse3")]] inline __m128i GatherDigits(__m128i head, __m128i tail, unsigned start,
                                                     __m128i offsets) {
  const __m128i at = _mm_add_epi8(offsets, _mm_set1_epi8(static_cast<char>(start)));
  // Places of 16 and more are in the tail; pshufb gives 0 where bit 7 of the index is set.
  const __m128i inTail = _mm_cmpgt_epi8(at, _mm_set1_epi8(15));
  return _mm_or_si128(_mm_shuffle_epi8(head, _mm_or_si128(at, inTail)),
                      _mm_shuffle_epi8(tail, _mm_sub_epi8(at, _mm_set1_epi8(16))));
}

#endif

}  // namespace

#if HEXCHECK_HAVE_SSSE3
/// The same pass for a line of at most 32 characters, all of them at once:
/// their kinds as bit masks, and where these show an address of up to eight
/// digits, the colon and tokens of two digits each after one space (one or
/// more after the colon), the record built from them. Other for any other
/// line, which the character-by-character pass then reads.
[[gnu::target("ssse3")]] ShortLine ReadShortLineSsse3(std::string_view line) {
  const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data()));
  const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + 16));
  const auto inLine = static_cast<std::uint32_t>((std::uint64_t{1} << line.size()) - 1);
  const std::uint32_t colons =
      BitsOf(_mm_cmpeq_epi8(head, _mm_set1_epi8(':')), _mm_cmpeq_epi8(tail, _mm_set1_epi8(':'))) &
      inLine;
  if (colons == 0)
    return ShortLine::NoColon;
  const std::uint32_t spaces =
      BitsOf(_mm_cmpeq_epi8(head, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(tail, _mm_set1_epi8(' ')));
  const auto colon = static_cast<unsigned>(__builtin_ctz(colons));
  const std::uint32_t beforeColon = (std::uint32_t{1} << colon) - 1;
  const std::uint32_t content = ~(beforeColon << 1 | 1) & ~spaces & inLine;
  if (content == 0) {
    Records.AppendZero();  // nothing but spaces after the colon
    return ShortLine::Appended;
  }

  // Either case at once: OR 20 hex makes the capitals small and leaves the small letters so.
  const __m128i small = _mm_set1_epi8(0x20);
  const __m128i headLetters = InRange(_mm_or_si128(head, small), 'a', 5);
  const __m128i tailLetters = InRange(_mm_or_si128(tail, small), 'a', 5);
  const __m128i headDigits = InRange(head, '0', 9), tailDigits = InRange(tail, '0', 9);
  const std::uint32_t digits = BitsOf(headDigits, tailDigits);
  const std::uint32_t letters = BitsOf(headLetters, tailLetters);
  const std::uint32_t hex = digits | letters;
  const auto start = static_cast<unsigned>(__builtin_ctz(content));
  const auto length = static_cast<unsigned>(line.size()) - start;
  const std::uint32_t inTokens = (std::uint32_t{1} << length) - 1;
  if (colon > 8 || (hex & beforeColon) != beforeColon || (length + 1) % 3 != 0 || length > 23 ||
      ((hex >> start) & inTokens) != (kTokenDigits & inTokens) ||
      ((spaces >> start) & inTokens) != (kTokenSpaces & inTokens))
    return ShortLine::Other;

  // The value of a digit is its low half-byte, plus 9 for a letter.
  const __m128i nine = _mm_set1_epi8(9), lowHalf = _mm_set1_epi8(0x0F);
  const __m128i headValues =
      _mm_add_epi8(_mm_and_si128(head, lowHalf), _mm_and_si128(headLetters, nine));
  const __m128i tailValues =
      _mm_add_epi8(_mm_and_si128(tail, lowHalf), _mm_and_si128(tailLetters, nine));

  // The address: its digits moved to end at place 7, then joined in pairs.
  const __m128i places = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i addressDigits = _mm_shuffle_epi8(
      headValues, _mm_or_si128(_mm_add_epi8(places, _mm_set1_epi8(static_cast<char>(colon - 8))),
                               _mm_set_epi64x(-1, 0)));
  const __m128i pairs = _mm_maddubs_epi16(addressDigits, _mm_set1_epi16(0x0110));
  const auto halves = static_cast<std::uint64_t>(
      _mm_cvtsi128_si64(_mm_madd_epi16(pairs, _mm_set1_epi32(0x00010100))));
  const auto address = static_cast<std::uint32_t>(halves << 16 | halves >> 32);
  if (address > INT32_MAX - 8)
    return ShortLine::Other;  // read again for the failure's message

  const __m128i firsts =
      GatherDigits(headValues, tailValues, start,
                   _mm_setr_epi8(0, 3, 6, 9, 12, 15, 18, 21, 64, 64, 64, 64, 64, 64, 64, 64));
  const __m128i seconds =
      GatherDigits(headValues, tailValues, start,
                   _mm_setr_epi8(1, 4, 7, 10, 13, 16, 19, 22, 64, 64, 64, 64, 64, 64, 64, 64));
  // Digits are below 16: shifted up, none crosses into the next byte.
  auto bytes = static_cast<std::uint64_t>(
      _mm_cvtsi128_si64(_mm_or_si128(_mm_slli_epi16(firsts, 4), seconds)));
  const unsigned tokens = (length + 1) / 3;
  if (tokens < 8)
    bytes &= (std::uint64_t{1} << (8 * tokens)) - 1;

  // Only the space, the digits, the colon and the capital hex letters belong
  // in a listing: bit 5 tells the small letters.
  const std::uint32_t smallLetters =
      letters & BitsOf(_mm_slli_epi16(head, 2), _mm_slli_epi16(tail, 2));
  const std::uint32_t foreign = (~(spaces | colons | hex) | smallLetters) & inLine;
  ListingRecord& record = Records.AppendZero();
  record.Address = static_cast<std::int32_t>(address);
  for (std::size_t k = 0; k < 8; ++k)
    record.Bytes[k] = static_cast<std::uint8_t>(bytes >> (8 * k));
  record.Check = XorOf(bytes);
  record.Note = foreign ? '?' : ' ';
  return ShortLine::Appended;
}
#endif

// Out of line, so that ParseLine's way to the fast form stays short.
[[gnu::noinline]] bool ParseLinePlain(std::string_view line) {
  const auto* begin = reinterpret_cast<Text>(line.data());
  Text end = begin + line.size();
  unsigned kinds = 0;
  // The address: the hex text before the first colon, with its blanks dropped.
  HexRun address = ReadHexRun<kColon, true, 31>(begin, end, kinds);
  if (address.End == end)
    return false;
  Text p = address.End + 1;
  while (p != end && *p == ' ')
    ++p;
  ListingRecord& record = Records.AppendZero();
  if (p == end)
    return true;  // nothing but spaces after the colon: the zero record, its address unread
  if (line.size() >= kLineLengthLimit)
    FailTooLong(line.size());
  if (address.TooLarge)
    FailAddress(Between(begin, address.End));
  std::uint64_t bytes = ReadTokens(p, end, kinds);
  record.Address = static_cast<std::int32_t>(address.Value);
  for (std::size_t k = 0; k < 8; ++k)
    record.Bytes[k] = static_cast<std::uint8_t>(bytes >> (8 * k));
  record.Check = XorOf(bytes);
  record.Note = kinds & kForeign ? '?' : ' ';
  return true;
}

bool ParseLine(std::string_view line) {
#if HEXCHECK_HAVE_SSSE3
  if (line.size() <= 32 && HasSsse3()) {
    ShortLine read = ReadShortLineSsse3(line);
    if (read != ShortLine::Other)
      return read == ShortLine::Appended;
  }
#endif
  return ParseLinePlain(line);
}

void ParseLongLine(std::uint64_t length, bool blankAfterColon) {
  assert(length >= kLineLengthLimit);
  if (!blankAfterColon)
    FailTooLong(length);
  Records.AppendZero();
}

}  // namespace MainMod
