// Collects the report in one large buffer and hands it to its sink in big writes.
#ifndef HEXCHECK_REPORT_WRITER_H_
#define HEXCHECK_REPORT_WRITER_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "byte_stream.h"

namespace MainMod {

class ReportWriter {
 public:
  explicit ReportWriter(ByteSink& sink, std::size_t bufferSize = std::size_t{1} << 20);

  /// Buffers `text`, writing the buffer out when it is full. Throws RunFailure.
  void Append(std::string_view text);

  /// Writes out what is buffered. After a failed write it does nothing, so
  /// that no byte is written twice. Throws RunFailure.
  void Flush();

 private:
  ByteSink& sink_;
  std::size_t buffer_size_;
  std::string buffer_;
  bool broken_ = false;
};

}  // namespace MainMod

#endif  // HEXCHECK_REPORT_WRITER_H_
