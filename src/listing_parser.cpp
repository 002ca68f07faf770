#include "listing_parser.h"

#include <algorithm>
#include <cassert>
#include <string>

#include "hex_text.h"
#include "listing_rules.h"
#include "message_text.h"
#include "platform/huge_pages.h"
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
  // Without huge pages each 4 KiB page of a long run is a fault of its own;
  // the first chunk goes without, as zeroing a huge page took a short
  // listing's run longer than the few pages it uses.
  if (chunks_.size() > 1)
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
    const auto c = static_cast<unsigned char>(code);
    std::uint8_t kind = kStop;
    switch (RoleOf(c)) {
      case CharRole::kHexDigit:
        kind = HexDigitValue(c);
        break;
      case CharRole::kSpace:
        kind = kSpace;
        break;
      case CharRole::kDropped:
        kind = kDropped;
        break;
      case CharRole::kColon:
        kind = kColon;
        break;
      case CharRole::kStop:
        break;
    }
    kinds[code] = static_cast<std::uint8_t>(kind | (BelongsInListing(c) ? 0 : kForeign));
  }
  return kinds;
}
constexpr std::array<std::uint8_t, 256> kKinds = MakeKinds();

using Text = const unsigned char*;

std::string_view Between(Text begin, Text end) {
  return {reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin)};
}

[[noreturn, gnu::cold]] void FailTooLong(std::uint64_t length) {
  throw LineFailure(Message("line of %s characters is too long (at most %s)",
                            {std::to_string(length), std::to_string(kLineLengthLimit - 1)}));
}

/// Where the digits that a hex reading from `from` reads stand in the line
/// that starts at `line`: from the first of them to the last. The reading
/// drops tabs and line feeds, and spaces too where `dropsSpaces`.
LineFailure::Place DigitsPlace(Text line, Text from, Text end, bool dropsSpaces) {
  Text first = nullptr, last = nullptr;
  for (Text p = from; p != end; ++p) {
    unsigned kind = kKinds[*p] & kKindBits;
    if (kind < 16) {
      if (first == nullptr)
        first = p;
      last = p;
    } else if (kind != kDropped && !(dropsSpaces && kind == kSpace)) {
      break;
    }
  }
  if (first == nullptr)
    return LineFailure::kNoPlace;
  return {static_cast<std::size_t>(first - line), static_cast<std::size_t>(last - first + 1)};
}

[[noreturn, gnu::cold]] void FailAddress(Text line, Text colon) {
  throw LineFailure(Message("address %s is out of range (at most 7FFFFFFF)",
                            {HexDigitsRead(Between(line, colon))}),
                    DigitsPlace(line, line, colon, true));
}

std::string ByteTooLarge(std::string_view token) {
  return Message("byte value %s does not fit in a byte", {HexDigitsRead(token)});
}

[[noreturn, gnu::cold]] void FailByte(Text line, Text token, Text tokenEnd) {
  throw LineFailure(ByteTooLarge(Between(token, tokenEnd)),
                    DigitsPlace(line, token, tokenEnd, false));
}

/// Whether the hex reading of `text` drops a space between two of its digits.
bool DropsSpaceBetweenDigits(std::string_view text) {
  bool digitRead = false, spaceAfterDigit = false;
  for (unsigned char c : text) {
    unsigned kind = kKinds[c] & kKindBits;
    if (kind < 16) {
      if (spaceAfterDigit)
        return true;
      digitRead = true;
    } else if (kind == kSpace) {
      spaceAfterDigit = digitRead;
    } else if (kind != kDropped) {
      return false;
    }
  }
  return false;
}

/// How many byte tokens a line holds whose rest after the seventh space is
/// `rest`, as the tokens are cut: each space ends one, so two in a row make
/// an empty one; the spaces that end the line end none.
std::size_t TokensOnLine(std::string_view rest) {
  rest = rest.substr(0, rest.find_last_not_of(' ') + 1);
  return 7 + 1 + static_cast<std::size_t>(std::count(rest.begin(), rest.end(), ' '));
}

/// The eighth value, read from the rest of the line from `rest` on, does not fit.
[[noreturn, gnu::cold]] void FailEighthByte(Text line, Text rest, Text end) {
  const LineFailure::Place place = DigitsPlace(line, rest, end, true);
  const std::string_view text = Between(rest, end);
  // Joined across spaces, it reads like a typing error in one byte; mostly it
  // is more bytes than eight, or an assembler's mnemonic after them.
  if (DropsSpaceBetweenDigits(text)) {
    throw LineFailure(
        ByteTooLarge(text),
        Message("after the seventh space the rest of the line is read as the eighth byte: a "
                "line holds at most eight bytes; this one holds %s",
                {std::to_string(TokensOnLine(text))}),
        place);
  }
  throw LineFailure(ByteTooLarge(text), place);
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
std::uint64_t ReadTokens(Text line, Text p, Text end, unsigned& kinds) {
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
      FailByte(line, p, token.End);
    bytes |= std::uint64_t{token.Value} << shift;
    if (token.End == end)
      return bytes;
    p = token.End + 1;
  }
  HexRun last = ReadHexRun<kLineEnd, true, 8>(p, end, kinds);
  if (last.TooLarge)
    FailEighthByte(line, p, end);
  return bytes | std::uint64_t{last.Value} << 56;
}

}  // namespace

bool ParseLine(std::string_view line) {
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
    FailAddress(begin, address.End);
  // Kept before the bytes are read, so that a run going on past a failing
  // byte knows the line's address; the note is set again below.
  record.Address = static_cast<std::int32_t>(address.Value);
  record.Note = kCleanNote;
  std::uint64_t bytes = ReadTokens(begin, p, end, kinds);
  for (std::size_t k = 0; k < 8; ++k)
    record.Bytes[k] = static_cast<std::uint8_t>(bytes >> (8 * k));
  record.Check = XorOf(bytes);
  record.Note = kinds & kForeign ? kForeignNote : kCleanNote;
  return true;
}

void AppendLongLineRecord(std::uint64_t length, bool blankAfterColon) {
  assert(length >= kLineLengthLimit);
  if (!blankAfterColon)
    FailTooLong(length);
  Records.AppendZero();
}

}  // namespace MainMod
