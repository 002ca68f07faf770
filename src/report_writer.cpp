#include "report_writer.h"

namespace MainMod {

ReportWriter::ReportWriter(ByteSink& sink, std::size_t bufferSize)
    : sink_(sink), buffer_size_(bufferSize) {
  buffer_.reserve(bufferSize);
}

void ReportWriter::Append(std::string_view text) {
  buffer_.append(text);
  if (buffer_.size() >= buffer_size_)
    Flush();
}

void ReportWriter::Flush() {
  if (broken_ || buffer_.empty())
    return;
  broken_ = true;
  sink_.Write(buffer_);
  broken_ = false;
  buffer_.clear();
}

}  // namespace MainMod
