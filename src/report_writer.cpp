#include "report_writer.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

namespace MainMod {

ReportWriter::ReportWriter(ByteSink& sink, std::size_t bufferSize)
    : sink_(sink),
      buffer_(new char[bufferSize]),
      size_(bufferSize),
      next_(buffer_.get()),
      limit_(RoomEnd()) {}

char* ReportWriter::RoomEnd() const {
  return buffer_.get() + (written_ < size_ ? std::min(size_, kFirstWrites) : size_);
}

void ReportWriter::Flush() {
  if (failure_)
    std::rethrow_exception(failure_);
  if (next_ == buffer_.get())
    return;
  std::string_view bytes(buffer_.get(), static_cast<std::size_t>(next_ - buffer_.get()));
  // Spent until the write is known to have gone through: what the sink took
  // of a failed write is all the report will have.
  next_ = limit_ = buffer_.get();
  try {
    sink_.Write(bytes);
  } catch (...) {
    failure_ = std::current_exception();
    throw;
  }
  written_ += bytes.size();
  limit_ = RoomEnd();
}

void ReportWriter::MakeRoom(std::size_t size) {
  Flush();
  if (size > size_)
    throw std::length_error("report writer: asked for more room than its buffer holds");
  if (size > static_cast<std::size_t>(limit_ - next_))
    limit_ = buffer_.get() + size_;
}

}  // namespace MainMod
