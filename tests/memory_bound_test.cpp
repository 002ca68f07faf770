// Memory of the built hexcheck on listings that no person types: one line of
// hundreds of megabytes, and a listing that never ends. POSIX only: it reads
// the child's peak memory from its rusage and from /proc.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "hexcheck_runner.h"

namespace {

namespace fs = std::filesystem;
using hexcheck_test::ReadFile;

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

// The program with its block, its report buffer and one chunk of records.
constexpr long kFewMegabytes = 16 << 20;

/// Starts hexcheck in `folder` with all three standard streams on files there.
pid_t StartHexcheck(const fs::path& folder) {
  pid_t pid = ::fork();
  if (pid == 0) {
    int in = ::open("/dev/null", O_RDONLY);
    int out = ::open((folder / "../stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open((folder / "../stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || ::chdir(folder.c_str()) != 0)
      ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::execl(HEXCHECK_PATH, HEXCHECK_PATH, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

struct Finished {
  int status = -1;
  long peakBytes = 0;
  std::string err;
};

Finished RunHexcheck(const fs::path& folder) {
  Finished finished;
  pid_t pid = StartHexcheck(folder);
  int status = 0;
  struct rusage usage {};
  if (pid > 0 && ::wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status))
    finished.status = WEXITSTATUS(status);
  finished.peakBytes = usage.ru_maxrss * 1024L;
  finished.err = ReadFile(folder / "../stderr");
  return finished;
}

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

TEST_F(MemoryBoundTest, LineOfTwoHundredMegabytesNeedsOnlyAFewMegabytes) {
  constexpr std::size_t kSize = 200'000'000;
  WriteOneLongLine(Listing(), "", 'x', kSize);
  Finished noColon = RunHexcheck(dir_);
  EXPECT_EQ(noColon.status, 0);
  EXPECT_EQ(noColon.err, "");
  EXPECT_EQ(ReadFile(Report()), "");
  EXPECT_LT(noColon.peakBytes, kFewMegabytes);

  WriteOneLongLine(Listing(), "0300: 01", ' ', kSize - 8);
  Finished withColon = RunHexcheck(dir_);
  EXPECT_EQ(withColon.status, 1);
  EXPECT_EQ(withColon.err,
            "hexcheck: ASM.txt:1: line of 200000000 characters is too long (at most 32766)\n");
  EXPECT_LT(withColon.peakBytes, kFewMegabytes);
  fs::remove(Listing());
}

/// The peak resident memory of a running process, from /proc.
long PeakOf(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  long kilobytes = -1;
  while (status >> key) {
    if (key == "VmHWM:")
      status >> kilobytes;
  }
  return kilobytes * 1024;
}

TEST_F(MemoryBoundTest, ListingThatNeverEndsStaysBounded) {
  if (!fs::exists("/dev/zero") || !fs::exists("/proc/self/status"))
    GTEST_SKIP() << "needs /dev/zero and /proc";
  fs::create_symlink("/dev/zero", Listing());
  pid_t pid = StartHexcheck(dir_);
  ASSERT_GT(pid, 0);
  // Long enough to read some gigabytes of one endless line of NUL bytes.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  long early = PeakOf(pid);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  long late = PeakOf(pid);
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status)) << "it ended by itself";
  EXPECT_GT(early, 0);
  EXPECT_LT(late, kFewMegabytes);
  EXPECT_EQ(late, early);
}

}  // namespace
