// Memory of the built hexcheck on listings that no person types: one line of
// hundreds of megabytes, and a listing that never ends. POSIX only: it reads
// the program's peak memory from its rusage and, while it runs, from /proc.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "hexcheck_runner.h"
#include "program_start.h"

namespace {

namespace fs = std::filesystem;
using hexcheck_test::AwaitExit;
using hexcheck_test::ReadFile;
using hexcheck_test::StartProgram;
using hexcheck_test::WriteAllTo;

class MemoryBoundTest : public hexcheck_test::HexcheckFolderTest {
 protected:
  void SetUp() override {
#ifdef HEXCHECK_EMULATOR
    GTEST_SKIP() << "hexcheck runs under an emulator here: the peak memory would be the "
                    "emulator's, not the program's";
#endif
    HexcheckFolderTest::SetUp();
  }
};

/// A listing of one line: `head`, then `size` bytes of `fill` without a CR.
void WriteOneLongLine(const fs::path& path, std::string_view head, char fill, std::size_t size) {
  std::ofstream out(path, std::ios::binary);
  out << head;
  const std::string block(1 << 20, fill);
  for (std::size_t left = size; left > 0;) {
    std::size_t n = std::min(left, block.size());
    out.write(block.data(), static_cast<std::streamsize>(n));
    left -= n;
  }
  ASSERT_TRUE(out.good());
}

struct PeakRun {
  int status = -1;
  long peakKib = -1;
  std::string err;
};

/// Runs hexcheck in `folder` through the launcher, so that the peak is its own.
PeakRun RunMeasured(const fs::path& root, const fs::path& folder) {
  fs::path peakPath = root / "peak";
  fs::remove(peakPath);
  int launcher = AwaitExit(StartProgram({TIME_RUN_PATH, "-o", peakPath, HEXCHECK_PATH}, folder, -1,
                                        root / "stdout", root / "stderr"));
  PeakRun run;
  double seconds = 0;
  if (launcher == 0)
    std::ifstream(peakPath) >> seconds >> run.peakKib >> run.status;
  run.err = ReadFile(root / "stderr");
  return run;
}

TEST_F(MemoryBoundTest, LineOfTwoHundredMegabytesNeedsNoMoreThanOneJustPastTheLimit) {
  // Both lines are longer than any line hexcheck keeps, so a line of 200 MB may
  // cost no more than one of 32,767 characters. Here both peak at 4.4 MiB (5.1
  // when the line fails; 7.3 and 7.9 under the sanitizers), 0.2 MiB apart at most.
  constexpr long kSlackKib = 1024;
  constexpr std::size_t kLimit = 32'767, kLong = 200'000'000;
  const std::string tooLong = "hexcheck: ASM.txt:1: line of 200000000 characters is too long";
  struct Case {
    const char* how;
    std::string_view head;
    char fill;
    int status;
    std::string err;
  } cases[] = {
      {"without a colon", "", 'x', 0, ""},
      {"with something after its colon", "0300: 01", ' ', 1, tooLong + " (at most 32766)\n"},
  };
  for (const Case& c : cases) {
    WriteOneLongLine(Listing(), c.head, c.fill, kLimit - c.head.size());
    PeakRun justPast = RunMeasured(root_, dir_);
    ASSERT_EQ(justPast.status, c.status) << c.how << ": " << justPast.err;

    WriteOneLongLine(Listing(), c.head, c.fill, kLong - c.head.size());
    PeakRun run = RunMeasured(root_, dir_);
    EXPECT_EQ(run.status, c.status) << c.how;
    EXPECT_EQ(run.err, c.err) << c.how;
    EXPECT_EQ(ReadFile(Report()), "") << c.how;
    EXPECT_GT(justPast.peakKib, 0) << c.how;
    EXPECT_LE(run.peakKib, justPast.peakKib + kSlackKib) << c.how;
  }
  fs::remove(Listing());
}

/// The peak resident memory of a running process in KiB, from /proc. The
/// figure is of the program's own address space, which exec makes anew.
long PeakKibOf(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  long kib = -1;
  while (status >> key) {
    if (key == "VmHWM:")
      status >> kib;
  }
  return kib;
}

/// How many bytes written to the pipe `fd` may wait there unread; -1 if unknown.
long PipeCapacity(int fd) {
#ifdef F_GETPIPE_SZ
  return ::fcntl(fd, F_GETPIPE_SZ);
#else
  (void)fd;
  return -1;
#endif
}

bool Feed(int fd, char fill, std::size_t size) {
  const std::string block(1 << 16, fill);
  for (std::size_t n; size > 0; size -= n) {
    n = std::min(size, block.size());
    if (!WriteAllTo(fd, {block.data(), n}))
      return false;
  }
  return true;
}

TEST_F(MemoryBoundTest, ListingThatNeverEndsStaysBounded) {
  // The listing is hexcheck's standard input, a pipe fed here: its peak once
  // 64 MiB have been read must be its peak once 16 MiB have, give or take one
  // huge page, which the system may put behind a region at any time.
  constexpr std::size_t kEarly = 16 << 20, kLate = 64 << 20;
  constexpr long kHugePageKib = 2048;
  int probe[2];
  ASSERT_EQ(::pipe(probe), 0);
  const long unread = PipeCapacity(probe[1]);
  ::close(probe[0]);
  ::close(probe[1]);
  if (unread < 0 || !fs::exists("/proc/self/status"))
    GTEST_SKIP() << "needs /proc and the size of a pipe";
  fs::create_symlink("/proc/self/fd/0", Listing());
  const std::string length = std::to_string(kLate + static_cast<std::size_t>(unread));
  struct Case {
    const char* how;
    std::string_view head;
    char fill;
    int status;
    std::string err;
    std::string_view report;
  } cases[] = {
      {"code 0, as from /dev/zero", "", '\0', 0, "", ""},
      {"a colon, then only spaces", "0300:", ' ', 0, "",
       std::string_view("0000 : 00 00 00 00 00 00 00 00 ($00)\0\r\n", 39)},
      {"a byte, then spaces", "0300: 01", ' ', 1,
       "hexcheck: ASM.txt:1: line of " + length + " characters is too long (at most 32766)\n", ""},
  };
  ::signal(SIGPIPE, SIG_IGN);
  for (const Case& c : cases) {
    int listing[2];
    ASSERT_EQ(::pipe(listing), 0);
    ::fcntl(listing[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(listing[1], F_SETFD, FD_CLOEXEC);
    pid_t pid = StartProgram({HEXCHECK_PATH}, dir_, listing[0], root_ / "stdout", root_ / "stderr");
    ::close(listing[0]);
    // A write returns once the pipe has room for it: when it has taken n
    // bytes, hexcheck has read all but what the pipe holds.
    bool fed = WriteAllTo(listing[1], c.head) &&
               Feed(listing[1], c.fill, kEarly + static_cast<std::size_t>(unread) - c.head.size());
    long early = PeakKibOf(pid);
    fed = fed && Feed(listing[1], c.fill, kLate - kEarly);
    long late = PeakKibOf(pid);
    ::close(listing[1]);
    EXPECT_EQ(AwaitExit(pid), c.status) << c.how;
    EXPECT_TRUE(fed) << c.how << ": hexcheck stopped reading";
    EXPECT_GT(early, 0) << c.how;
    EXPECT_LE(late, early + kHugePageKib) << c.how;
    EXPECT_EQ(ReadFile(root_ / "stderr"), c.err) << c.how;
    EXPECT_EQ(ReadFile(Report()), c.report) << c.how;
  }
  ::signal(SIGPIPE, SIG_DFL);
}

}  // namespace
