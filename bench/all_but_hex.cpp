// Does all the work of a check run but reading hex: reads "ASM.txt" in the
// run's 64 KiB blocks, finds each CR with memchr, keeps a 16-byte record per
// line in the run's own RecordList and writes a 39-byte report line per line
// through a 1 MiB buffer to "result.txt", emptied when opened. Given the size
// of hexcheck's report of the listing, which also holds flags and break
// markers, it writes that many bytes, the rest in more such lines at the end.
// What any design adds to the I/O floor at least: bench/measure.py times
// hexcheck against it.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "listing_parser.h"

namespace {

constexpr std::size_t kBlockSize = std::size_t{64} << 10;
constexpr std::size_t kBufferSize = std::size_t{1} << 20;
constexpr std::string_view kReportLine = "0300 : A9 00 8D 20 C0 60 EA EA ($A4) \r\n";
static_assert(kReportLine.size() == 39);

int Fail(const char* what) {
  std::fprintf(stderr, "all_but_hex: %s: %s\n", what, std::strerror(errno));
  return 1;
}

bool WriteAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::uint64_t reportSize = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 0;
  const int in = ::open("ASM.txt", O_RDONLY);
  if (in < 0)
    return Fail("ASM.txt");
  const int out = ::open("result.txt", O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (out < 0)
    return Fail("result.txt");
  MainMod::Records.Reset();
  std::unique_ptr<char[]> block(new char[kBlockSize]);
  std::unique_ptr<char[]> buffer(new char[kBufferSize]);
  std::size_t buffered = 0;
  std::uint64_t written = 0;
  // Copies `text` into the buffer, writing the buffer out first where it is full.
  const auto put = [&](std::string_view text) {
    if (kBufferSize - buffered < text.size()) [[unlikely]] {
      if (!WriteAll(out, buffer.get(), buffered))
        return false;
      written += buffered;
      buffered = 0;
    }
    std::memcpy(buffer.get() + buffered, text.data(), text.size());
    buffered += text.size();
    return true;
  };
  std::int32_t lineLength = 0;  // of the line that crosses a block's end so far
  for (;;) {
    ssize_t got = ::read(in, block.get(), kBlockSize);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      return Fail("ASM.txt");
    if (got == 0)
      break;
    const char* p = block.get();
    const char* const end = p + got;
    while (const void* found = std::memchr(p, '\r', static_cast<std::size_t>(end - p))) {
      const char* cr = static_cast<const char*>(found);
      MainMod::Records.AppendZero().Address = lineLength + static_cast<std::int32_t>(cr - p);
      lineLength = 0;
      if (!put(kReportLine))
        return Fail("result.txt");
      p = cr + 1;
    }
    lineLength += static_cast<std::int32_t>(end - p);
  }
  while (written + buffered < reportSize) {
    const auto size = std::min<std::uint64_t>(kReportLine.size(), reportSize - written - buffered);
    if (!put(kReportLine.substr(0, static_cast<std::size_t>(size))))
      return Fail("result.txt");
  }
  if (!WriteAll(out, buffer.get(), buffered) || ::close(out) != 0)
    return Fail("result.txt");
  if (::close(in) != 0)
    return Fail("ASM.txt");
  // Read back, so that no store can be left out.
  return MainMod::Records.Last().Address >= 0 ? 0 : 1;
}
