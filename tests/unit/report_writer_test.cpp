#include "report_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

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
  // A report of more than one write buffer (1 MiB), so that the run writes in its middle too.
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
