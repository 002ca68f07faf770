#include "report_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "check_run.h"
#include "memory_run.h"
#include "run_failure.h"

namespace MainMod {
namespace {

constexpr char kDiskFull[] = "result.txt: No space left on device";

/// Takes the first `room` bytes it is given and fails in the write that goes
/// past them, as a disk that fills up does. Later writes go through, so that a
/// byte written twice shows.
class FailingSink : public ByteSink {
 public:
  explicit FailingSink(std::size_t room) : room_(room) {}
  void Write(std::string_view bytes) override {
    if (!failed_ && bytes_.size() + bytes.size() > room_) {
      failed_ = true;
      bytes_.append(bytes.substr(0, room_ - bytes_.size()));
      throw RunFailure(kDiskFull);
    }
    bytes_.append(bytes);
  }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::size_t room_;
  bool failed_ = false;
  std::string bytes_;
};

template <typename Call>
std::string FailureOf(Call call) {
  try {
    call();
  } catch (const RunFailure& failure) {
    return failure.what();
  }
  return "";
}

/// Keeps every write apart.
class WriteSizes : public ByteSink {
 public:
  void Write(std::string_view bytes) override {
    sizes_.push_back(bytes.size());
    bytes_.append(bytes);
  }
  const std::vector<std::size_t>& Sizes() const { return sizes_; }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::vector<std::size_t> sizes_;
  std::string bytes_;
};

TEST(ReportWriterTest, WritesTheFirstBufferfulInSmallWritesAndTheRestInWholeBuffers) {
  constexpr std::size_t kBufferSize = std::size_t{1} << 20;
  constexpr std::size_t kSmall = ReportWriter::kFirstWrites;
  // Pieces of 61 bytes, which divides neither size: 3.5 buffers in all.
  std::string all;
  for (std::size_t i = 0; all.size() < kBufferSize * 7 / 2; ++i) {
    char piece[64];
    std::snprintf(piece, sizeof piece, "%059zu\r\n", i);
    all += piece;
  }
  WriteSizes sink;
  ReportWriter writer(sink, kBufferSize);
  for (std::size_t at = 0; at < all.size(); at += 61) {
    char* out = writer.Space(61);
    ASSERT_LE(writer.SpaceEnd() - out, static_cast<std::ptrdiff_t>(kBufferSize));
    std::memcpy(out, all.data() + at, 61);
    writer.Commit(out + 61);
  }
  writer.Flush();
  EXPECT_TRUE(sink.Bytes() == all) << "the sink holds " << sink.Bytes().size() << " bytes";

  // Each write but the last as full as the room allowed: small ones until a
  // buffer's worth has gone out, then whole buffers.
  std::size_t written = 0;
  const std::vector<std::size_t>& sizes = sink.Sizes();
  for (std::size_t i = 0; i + 1 < sizes.size(); ++i) {
    const std::size_t room = written < kBufferSize ? kSmall : kBufferSize;
    EXPECT_LE(sizes[i], room) << "write " << i << " after " << written << " bytes";
    EXPECT_GT(sizes[i], room - 61) << "write " << i << " after " << written << " bytes";
    written += sizes[i];
  }
  EXPECT_GT(sizes.size(), kBufferSize / kSmall + 2);
}

TEST(ReportWriterTest, GivesRoomBeyondTheFirstWritesWhenAskedForIt) {
  WriteSizes sink;
  ReportWriter writer(sink, ReportWriter::kFirstWrites * 2);
  const std::string big(ReportWriter::kFirstWrites + 10, 'x');
  char* out = writer.Space(big.size());
  ASSERT_GE(writer.SpaceEnd() - out, static_cast<std::ptrdiff_t>(big.size()));
  std::memcpy(out, big.data(), big.size());
  writer.Commit(out + big.size());
  writer.Flush();
  EXPECT_TRUE(sink.Bytes() == big);
}

TEST(ReportWriterTest, AfterAFailedWriteEveryCallFailsAgainAndWritesNothing) {
  constexpr std::size_t kBufferSize = 64;
  // Twenty pieces of ten bytes: written out as 60, 60, 60 and, by the last Flush, 20.
  std::string all;
  for (int i = 0; i < 20; ++i) {
    char piece[16];
    std::snprintf(piece, sizeof piece, "piece %02d\r\n", i);
    all += piece;
  }
  struct Case {
    const char* how;
    std::size_t room;
  } cases[] = {
      {"fails at once", 0},
      {"fails after a partial write", 100},
      {"fails on the last flush", 190},
  };
  for (const Case& c : cases) {
    FailingSink sink(c.room);
    ReportWriter writer(sink, kBufferSize);
    std::string failure = FailureOf([&] {
      for (std::size_t at = 0; at < all.size(); at += 10) {
        char* out = writer.Space(10);
        std::memcpy(out, all.data() + at, 10);
        writer.Commit(out + 10);
      }
      writer.Flush();
    });
    EXPECT_EQ(failure, kDiskFull) << c.how;
    EXPECT_EQ(sink.Bytes(), all.substr(0, c.room)) << c.how;

    // The room of a fresh buffer is no longer there to hand out.
    EXPECT_EQ(FailureOf([&] { writer.Space(kBufferSize); }), kDiskFull) << c.how;
    EXPECT_EQ(FailureOf([&] { writer.Flush(); }), kDiskFull) << c.how;
    EXPECT_EQ(sink.Bytes(), all.substr(0, c.room)) << c.how;
  }
}

TEST(ReportWriterTest, RunOnAFailingReportKeepsWhatTheSinkTookAndNamesTheFirstFailure) {
  // A report of more than the write buffer (1 MiB), so that the run writes in its middle too.
  std::string listing;
  for (int i = 0; i < 30000; ++i) {
    char line[32];
    std::snprintf(line, sizeof line, "%X: 01\r\n", i * 8);
    listing += line;
  }
  const std::string report = hexcheck_test::RunInMemory(listing).report;
  ASSERT_GT(report.size(), std::size_t{1} << 20);
  const std::string badLast = listing + "0300: 1A9\r\n";
  constexpr std::size_t kPastFirstWrite = (std::size_t{1} << 20) + 1000;
  struct Case {
    const char* how;
    const std::string& listing;
    std::size_t room;
    std::string failure;
  } cases[] = {
      {"fails at once", listing, 0, kDiskFull},
      {"fails after a partial write", listing, 1000, kDiskFull},
      {"fails on the last flush", listing, kPastFirstWrite, kDiskFull},
      {"fails on the flush after a bad line", badLast, kPastFirstWrite,
       "ASM.txt:30001: byte value 1A9 does not fit in a byte"},
  };
  for (const Case& c : cases) {
    MemorySource source(c.listing);
    FailingSink sink(c.room);
    EXPECT_EQ(FailureOf([&] { CheckRun(source, sink); }), c.failure) << c.how;
    // Not EXPECT_EQ: a diff of a megabyte would bury the failure.
    EXPECT_TRUE(sink.Bytes() == report.substr(0, c.room))
        << c.how << ": the sink holds " << sink.Bytes().size() << " bytes";
  }
}

}  // namespace
}  // namespace MainMod
