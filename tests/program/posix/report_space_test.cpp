// The disk space of a long report: the run sets space aside ahead of its
// writes, and none of it may outlive the run past the report's end, whether
// the run goes through or fails. POSIX only: it reads the blocks a file takes.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "hexcheck_runner.h"
#include "memory_run.h"

namespace {

namespace fs = std::filesystem;
using hexcheck_test::ReadFile;
using hexcheck_test::WriteFile;
using ReportSpaceTest = hexcheck_test::HexcheckFolderTest;

/// What `path` takes on disk beyond its size: its blocks are rounded to whole
/// ones, so a few KiB at most where nothing is left set aside.
std::int64_t SpacePastEnd(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0)
    return -1;
  return static_cast<std::int64_t>(info.st_blocks) * 512 - static_cast<std::int64_t>(info.st_size);
}

/// `count` report-form lines, their addresses in steps of eight: a report of
/// 41 bytes a line, past the first MiB, from which the run sets space aside.
std::string ListingOf(int count, int first = 0) {
  std::string listing;
  char line[40];
  for (int i = first; i < first + count; ++i) {
    std::snprintf(line, sizeof line, "%04X: A9 00 8D 20 C0 60 EA EA\r\n", (0x300 + 8 * i) & 0xFFFF);
    listing += line;
  }
  return listing;
}

/// Whether the folder's file system sets space aside past a file's end at all.
bool CanSetSpaceAside(const fs::path& folder) {
  const fs::path probe = folder / "probe";
  int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0)
    return false;
  const bool can = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, 1 << 20) == 0;
  ::close(fd);
  fs::remove(probe);
  return can;
}

TEST_F(ReportSpaceTest, LongReportLeavesNoSpaceSetAsidePastItsEnd) {
  const std::string lines = ListingOf(80'000);  // a report of 3.3 MB
  struct Case {
    std::string listing;
    int status;
    std::string err;
  } cases[] = {
      {lines, 0, ""},
      // A failure ends the run where it is: the report keeps what came before.
      {lines + "0300: 1FF\r\n", 1,
       "hexcheck: ASM.txt:80001: byte value 1FF does not fit in a byte\n0300: 1FF\n      ^~~\n"},
  };
  for (const Case& c : cases) {
    WriteFile(Listing(), c.listing);
    const hexcheck_test::RunResult result = Run();
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.err, c.err);
    EXPECT_TRUE(ReadFile(Report()) == hexcheck_test::RunInMemory(c.listing).report);
    EXPECT_LT(SpacePastEnd(Report()), 64 << 10) << "a run with status " << c.status;
  }
}

// The space set aside stays a bounded step ahead of the writes while the run
// goes on, not the whole report's length: a run killed in the middle leaves
// that much at most. The listing comes through a pipe, so that the run waits,
// its report part-written, while the test looks.
TEST_F(ReportSpaceTest, SpaceSetAsideStaysAStepAheadOfALongRun) {
  if (!CanSetSpaceAside(dir_))
    GTEST_SKIP() << "the file system of " << dir_ << " sets no space aside";
  // The step ahead, with one write of the report's buffer and a few blocks.
  constexpr std::int64_t kBound = (std::int64_t{16} << 20) + (std::int64_t{1} << 20) + (64 << 10);
  constexpr int kLinesAPart = 250'000;  // about 10 MB of report
  constexpr int kParts = 4;
  const std::int64_t reportLine =
      static_cast<std::int64_t>(hexcheck_test::RunInMemory(ListingOf(1)).report.size());
  ASSERT_EQ(::mkfifo(Listing().c_str(), 0600), 0);
  const pid_t pid = StartInBackground();
  ASSERT_GT(pid, 0);
  const int feed = hexcheck_test::OpenFifoForWriting(Listing(), std::chrono::seconds(60));
  ASSERT_GE(feed, 0) << "hexcheck did not open the listing";

  std::string listing;
  std::int64_t mostSetAside = 0;
  for (int part = 0; part < kParts; ++part) {
    const std::string lines = ListingOf(kLinesAPart, part * kLinesAPart);
    listing += lines;
    ASSERT_TRUE(hexcheck_test::WriteAllTo(feed, lines));
    // The run waits for more of the listing once it has written all but its
    // buffer's worth of the report so far.
    const std::int64_t due = reportLine * kLinesAPart * (part + 1) - (std::int64_t{2} << 20);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    struct stat info {};
    while (::stat(Report().c_str(), &info) == 0 && info.st_size < due &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GE(info.st_size, due) << "the run did not write part " << part << " of the report";
    const std::int64_t setAside = SpacePastEnd(Report());
    EXPECT_LE(setAside, kBound) << "with " << info.st_size << " bytes of the report written";
    mostSetAside = std::max(mostSetAside, setAside);
  }
  ::close(feed);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(ReadFile(Report()) == hexcheck_test::RunInMemory(listing).report);
  EXPECT_GT(mostSetAside, std::int64_t{1} << 20) << "no space was set aside during the run";
  EXPECT_LT(SpacePastEnd(Report()), 64 << 10);
}

}  // namespace
