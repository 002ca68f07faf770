#include "listing_parser.h"

#include <algorithm>
#include <cassert>
#include <string>

#include "hex_text.h"
#include "run_failure.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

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
#if defined(__linux__)
  // Only a hint: without it each 4 KiB page of a long run is a fault of its own.
  ::madvise(chunk, kChunkBytes, MADV_HUGEPAGE);
#endif
  next_ = static_cast<ListingRecord*>(chunk);
  chunk_end_ = next_ + kChunkRecords;
}

void RecordList::FreeChunk::operator()(ListingRecord* chunk) const {
  ::operator delete (chunk, std::align_val_t{kChunkBytes});
}

namespace {

bool IsBlank(std::string_view text) {
  return text.find_first_not_of(' ') == text.npos;
}

/// Only the space, the digits, the colon and the capital hex letters belong in a listing.
constexpr std::array<bool, 256> MakeForeignCodes() {
  std::array<bool, 256> foreign{};
  for (int code = 0; code < 256; ++code) {
    foreign[code] = code > 70 || (code < 48 && code != 32) || (code > 58 && code < 65);
  }
  return foreign;
}
constexpr std::array<bool, 256> kForeignCodes = MakeForeignCodes();

bool HoldsForeignCharacter(std::string_view line) {
  for (char c : line) {
    if (kForeignCodes[static_cast<unsigned char>(c)])
      return true;
  }
  return false;
}

std::int32_t ReadAddress(std::string_view text) {
  std::int64_t value = ReadHex(text);
  if (value > INT32_MAX) {
    throw LineFailure("address " + HexDigitsRead(text) + " is out of range (at most 7FFFFFFF)");
  }
  return static_cast<std::int32_t>(value);
}

std::uint8_t ReadByte(std::string_view token) {
  std::int64_t value = ReadHex(token);
  if (value > 0xFF) {
    throw LineFailure("byte value " + HexDigitsRead(token) + " does not fit in a byte");
  }
  return static_cast<std::uint8_t>(value);
}

/// Tokens are separated by exactly one space; only the spaces right after the
/// colon are skipped, and whatever stands past the seventh space is the eighth.
void CutByteTokens(std::string_view tail, std::array<std::uint8_t, 8>& bytes) {
  tail.remove_prefix(std::min(tail.find_first_not_of(' '), tail.size()));
  for (std::size_t k = 0; k < 7; ++k) {
    std::size_t space = tail.find(' ');
    if (space == tail.npos) {
      bytes[k] = ReadByte(tail);
      return;
    }
    bytes[k] = ReadByte(tail.substr(0, space));
    tail.remove_prefix(space + 1);
    if (IsBlank(tail))
      return;
  }
  bytes[7] = ReadByte(tail);
}

/// Byte tokens read on the fast path: Bytes[k] in bits 8k to 8k+7 of one
/// word, which stays in a register.
struct TokenBytes {
  std::uint64_t Bytes = 0;
  bool Read = false;  // the tokens were all of the common form
};

/// Eight tokens of two capital digits, each after one space, from `p` (the
/// first space) on; not Read when the 24 characters are anything else.
TokenBytes ReadEightTokens(const unsigned char* p) {
  std::uint64_t bytes = 0;
  unsigned wrong = 0;
  for (unsigned k = 0; k < 8; ++k, p += 3) {
    unsigned high = kCapitalDigitValues[p[1]], low = kCapitalDigitValues[p[2]];
    wrong |= (p[0] ^ ' ') | ((high | low) & 16);
    bytes |= std::uint64_t{high << 4 | low} << (8 * k);
  }
  return {bytes, wrong == 0};
}

/// The byte tokens of a common line from `p` (just after the colon and its
/// space) to `end`; not Read for a tail that is not one to eight tokens of
/// one or two capital digits, each after one space.
TokenBytes CutCommonTokens(const unsigned char* p, const unsigned char* end) {
  std::uint64_t bytes = 0;
  for (unsigned shift = 0;; shift += 8) {
    std::uint64_t value = kCapitalDigitValues[*p++];
    if (value == 16)
      return {};
    if (p != end && kCapitalDigitValues[*p] < 16)
      value = value << 4 | kCapitalDigitValues[*p++];
    bytes |= value << shift;
    if (p == end)
      return {bytes, true};
    // Anything else after a token (a third digit, a second space, a space at
    // the end, a ninth token) is for ParseLine.
    if (*p != ' ' || shift == 56 || ++p == end)
      return {};
  }
}

[[noreturn]] void FailTooLong(std::uint64_t length) {
  throw LineFailure("line of " + std::to_string(length) + " characters is too long (at most " +
                    std::to_string(kLineLengthLimit - 1) + ")");
}

}  // namespace

void ParseLine(std::string_view line) {
  std::size_t colon = line.find(':');
  assert(colon != line.npos);
  std::string_view tail = line.substr(colon + 1);
  ListingRecord& record = Records.AppendZero();
  if (!IsBlank(tail)) {
    if (line.size() >= kLineLengthLimit)
      FailTooLong(line.size());
    record.Note = HoldsForeignCharacter(line) ? '?' : ' ';
    record.Address = ReadAddress(line.substr(0, colon));
    CutByteTokens(tail, record.Bytes);
  }
  record.Check = XorOf(record.Bytes);
}

bool ParseCommonLine(std::string_view line) {
  const auto* p = reinterpret_cast<const unsigned char*>(line.data());
  const unsigned char* end = p + line.size();
  std::uint32_t address = 0;
  // Eight digits at most, so that the address cannot overflow while it is read.
  const unsigned char* addressEnd = p + std::min<std::size_t>(line.size(), 8);
  for (; p != addressEnd && kCapitalDigitValues[*p] < 16; ++p)
    address = address << 4 | kCapitalDigitValues[*p];
  if (end - p < 3 || p[0] != ':' || p[1] != ' ' || address > INT32_MAX)
    return false;
  TokenBytes tokens = end - p == 1 + 8 * 3 ? ReadEightTokens(p + 1) : CutCommonTokens(p + 2, end);
  if (!tokens.Read)
    return false;
  std::uint64_t bytes = tokens.Bytes;

  ListingRecord& record = Records.AppendZero();
  record.Address = static_cast<std::int32_t>(address);
  for (std::size_t k = 0; k < 8; ++k)
    record.Bytes[k] = static_cast<std::uint8_t>(bytes >> (8 * k));
  record.Check = XorOf(record.Bytes);
  record.Note = ' ';
  return true;
}

void ParseLongLine(std::uint64_t length, bool blankAfterColon) {
  assert(length >= kLineLengthLimit);
  if (!blankAfterColon)
    FailTooLong(length);
  Records.AppendZero();
}

}  // namespace MainMod
