// Where the listing's bytes come from and where the report's bytes go: files
// in a run, memory in tests and fuzzing.
#ifndef HEXCHECK_BYTE_STREAM_H_
#define HEXCHECK_BYTE_STREAM_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace MainMod {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  /// Reads up to `size` bytes into `buffer`; 0 only at the end. Throws RunFailure.
  virtual std::size_t Read(char* buffer, std::size_t size) = 0;
};

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  /// Writes all of `bytes` or throws RunFailure.
  virtual void Write(std::string_view bytes) = 0;
};

class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : rest_(bytes) {}
  std::size_t Read(char* buffer, std::size_t size) override;

 private:
  std::string_view rest_;
};

class MemorySink : public ByteSink {
 public:
  void Write(std::string_view bytes) override { bytes_.append(bytes); }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

/// Takes every byte and keeps none: for a run wanted only for its line outcomes.
class DiscardSink : public ByteSink {
 public:
  void Write(std::string_view) override {}
};

}  // namespace MainMod

#endif  // HEXCHECK_BYTE_STREAM_H_
