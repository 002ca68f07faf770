// Collects the report in one large buffer and hands it to its sink in big writes.
#ifndef HEXCHECK_REPORT_WRITER_H_
#define HEXCHECK_REPORT_WRITER_H_

#include <cstddef>
#include <exception>
#include <memory>

#include "byte_stream.h"

namespace MainMod {

/// The report's first `bufferSize` bytes go out in writes of at most
/// kFirstWrites, the rest in writes of the whole buffer: a short report
/// touches only the start of the buffer (each new page of it is a page
/// fault), a long one goes out in big writes, which the system takes faster.
///
/// Once a write to the sink has failed, the writer is spent: Space and Flush
/// throw that first failure again and write nothing, so no byte reaches the
/// sink twice and no room is handed out that is not there.
class ReportWriter {
 public:
  static constexpr std::size_t kFirstWrites = std::size_t{128} << 10;

  explicit ReportWriter(ByteSink& sink, std::size_t bufferSize = std::size_t{1} << 20);

  /// Room for at least `size` bytes (at most the buffer size), to be filled
  /// and then handed back with Commit. May write the buffer out. Throws RunFailure,
  /// or std::length_error where `size` is more than the buffer holds.
  char* Space(std::size_t size) {
    if (size > static_cast<std::size_t>(limit_ - next_))
      MakeRoom(size);
    return next_;
  }
  /// The end of the room the last Space gave: a caller may fill it all.
  char* SpaceEnd() const { return limit_; }
  /// Keeps the bytes up to `end` (within the last Space) in the report.
  void Commit(char* end) { next_ = end; }

  /// Writes out what is buffered. Throws RunFailure.
  void Flush();

 private:
  void MakeRoom(std::size_t size);
  /// Where the room ends for the next bytes: see kFirstWrites.
  char* RoomEnd() const;

  ByteSink& sink_;
  std::unique_ptr<char[]> buffer_;
  std::size_t size_;
  std::size_t written_ = 0;  // what the sink has taken
  char* next_;
  char*
      limit_;  // the room's end; the buffer's start once spent, so that Space never skips MakeRoom
  std::exception_ptr failure_;
};

}  // namespace MainMod

#endif  // HEXCHECK_REPORT_WRITER_H_
