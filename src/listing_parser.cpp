#include "listing_parser.h"

#include <algorithm>
#include <cassert>
#include <string>

#include "hex_text.h"
#include "run_failure.h"

namespace MainMod {

RecordList Records;

void RecordList::Reset() {
  chunks_.clear();
  size_ = 0;
  AppendZero();
}

ListingRecord& RecordList::AppendZero() {
  if (size_ == chunks_.size() * kChunkRecords) {
    chunks_.push_back(std::make_unique<ListingRecord[]>(kChunkRecords));
  }
  ListingRecord& record = chunks_[size_ / kChunkRecords][size_ % kChunkRecords];
  record = ListingRecord{};
  ++size_;
  return record;
}

const ListingRecord& RecordList::Last() const {
  assert(size_ > 0);
  return chunks_[(size_ - 1) / kChunkRecords][(size_ - 1) % kChunkRecords];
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

std::uint8_t XorOf(const std::array<std::uint8_t, 8>& bytes) {
  std::uint8_t check = 0;
  for (std::uint8_t b : bytes)
    check ^= b;
  return check;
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

void ParseLongLine(std::uint64_t length, bool blankAfterColon) {
  assert(length >= kLineLengthLimit);
  if (!blankAfterColon)
    FailTooLong(length);
  Records.AppendZero();
}

}  // namespace MainMod
