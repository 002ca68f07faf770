// One listing line as numbers: the record of a line, and the run-long list of them.
#ifndef HEXCHECK_LISTING_PARSER_H_
#define HEXCHECK_LISTING_PARSER_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

namespace MainMod {

/// A listing line that holds a colon, as numbers.
struct ListingRecord {
  // The hex before the first colon; 0, unread, when only spaces or nothing follow it.
  std::int32_t Address = 0;
  std::array<std::uint8_t, 8> Bytes{};  // the byte tokens after it; missing ones stay 0
  std::uint8_t Check = 0;               // the exclusive-or of all eight Bytes
  char Note = '\0';  // ' ' clean, '?' foreign character, code 0 when nothing follows the colon
};

// Records keeps every record of a run: its size is the run's memory per record.
static_assert(sizeof(ListingRecord) == 16);

/// Every record of the run in order, the newest last. It grows in fixed
/// chunks, so a long listing never copies it or doubles its peak memory.
class RecordList {
 public:
  /// Back to the start of a run: one all-zero record that is never read.
  void Reset();
  /// Appends an all-zero record and returns it for filling.
  ListingRecord& AppendZero() {
    if (next_ == chunk_end_)
      AddChunk();
    ++size_;
    return *new (next_++) ListingRecord{};
  }
  /// The free slots of the current chunk, from the returned one up to
  /// `end`: at least one. For a caller that appends many records itself,
  /// placing them in order and then handing them over with Keep.
  ListingRecord* FreeSlots(ListingRecord*& end) {
    if (next_ == chunk_end_)
      AddChunk();
    end = chunk_end_;
    return next_;
  }
  /// Keeps the records placed in the free slots up to `end`.
  void Keep(ListingRecord* end) {
    size_ += static_cast<std::size_t>(end - next_);
    next_ = end;
  }
  const ListingRecord& Last() const { return next_[-1]; }
  std::size_t Size() const { return size_; }

 private:
  void AddChunk();

  // One huge page where the system has them: fewer page faults by far.
  static constexpr std::size_t kChunkBytes = std::size_t{2} << 20;
  static constexpr std::size_t kChunkRecords = kChunkBytes / sizeof(ListingRecord);
  struct FreeChunk {
    void operator()(ListingRecord* chunk) const;
  };
  std::vector<std::unique_ptr<ListingRecord, FreeChunk>> chunks_;
  ListingRecord* next_ = nullptr;  // the free slot for the next record
  ListingRecord* chunk_end_ = nullptr;
  std::size_t size_ = 0;
};

/// The records of the current run; ParseLine adds to it, the run reads its last entry.
extern RecordList Records;

/// A line this long or longer cannot be checked when something follows its colon.
inline constexpr std::size_t kLineLengthLimit = 32767;

/// Reads `line` (without its line end) in one pass, two characters at a time where it can.
/// For a line that holds a ':' it appends the line's record to Records and
/// returns true; for any other it returns false and leaves Records alone.
/// Throws LineFailure for a byte value above FF, an address above 7FFFFFFF,
/// or a line of kLineLengthLimit characters or more, when something follows
/// the colon. An eighth value that is too large because its reading joined
/// digits across spaces gets a hint that a line holds at most eight bytes.
/// After a failing byte value the line's record holds its Address and the
/// note ' '; after the other failures it is all zero.
bool ParseLine(std::string_view line);

/// The Check of eight bytes, Bytes[k] in bits 8k to 8k+7: their exclusive-or.
inline std::uint8_t XorOf(std::uint64_t bytes) {
  bytes ^= bytes >> 32;
  bytes ^= bytes >> 16;
  return static_cast<std::uint8_t>(bytes ^ bytes >> 8);
}

/// The Check of eight bytes.
inline std::uint8_t XorOf(const std::array<std::uint8_t, 8>& bytes) {
  std::uint64_t word;
  // Any order of the bytes in the word gives the same exclusive-or.
  std::memcpy(&word, bytes.data(), sizeof word);
  return XorOf(word);
}

/// What ParseLine does with a line of `length` >= kLineLengthLimit
/// characters that holds a colon, known only by whether nothing but spaces
/// follows that colon: appends the zero record if so, else throws LineFailure.
void AppendLongLineRecord(std::uint64_t length, bool blankAfterColon);

}  // namespace MainMod

#endif  // HEXCHECK_LISTING_PARSER_H_
