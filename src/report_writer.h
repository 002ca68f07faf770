// Collects the report in one large buffer and hands it to its sink in big writes.
#ifndef HEXCHECK_REPORT_WRITER_H_
#define HEXCHECK_REPORT_WRITER_H_

#include <cstddef>
#include <memory>
#include <string_view>

#include "byte_stream.h"

namespace MainMod {

class ReportWriter {
 public:
  explicit ReportWriter(ByteSink& sink, std::size_t bufferSize = std::size_t{1} << 20);

  /// Room for at least `size` bytes (at most the buffer size), to be filled
  /// and then handed back with Commit. May write the buffer out. Throws RunFailure.
  char* Space(std::size_t size) {
    if (size > static_cast<std::size_t>(limit_ - next_))
      Flush();
    return next_;
  }
  /// Keeps the bytes up to `end` (within the last Space) in the report.
  void Commit(char* end) { next_ = end; }

  /// Writes out what is buffered. After a failed write it does nothing, so
  /// that no byte is written twice. Throws RunFailure.
  void Flush();

 private:
  ByteSink& sink_;
  std::unique_ptr<char[]> buffer_;
  char* next_;
  char* limit_;
  bool broken_ = false;
};

}  // namespace MainMod

#endif  // HEXCHECK_REPORT_WRITER_H_
