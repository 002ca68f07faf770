#include "report_writer.h"

namespace MainMod {

ReportWriter::ReportWriter(ByteSink& sink, std::size_t bufferSize)
    : sink_(sink),
      buffer_(new char[bufferSize]),
      next_(buffer_.get()),
      limit_(buffer_.get() + bufferSize) {}

void ReportWriter::Flush() {
  if (broken_ || next_ == buffer_.get())
    return;
  broken_ = true;
  sink_.Write({buffer_.get(), static_cast<std::size_t>(next_ - buffer_.get())});
  broken_ = false;
  next_ = buffer_.get();
}

}  // namespace MainMod
