// The disk space of a long report: the run sets space aside ahead of its
// writes, and none of it may outlive the run past the report's end, whether
// the run goes through or fails. POSIX only: it reads the blocks a file takes.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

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
std::string ListingOf(int count) {
  std::string listing;
  char line[40];
  for (int i = 0; i < count; ++i) {
    std::snprintf(line, sizeof line, "%04X: A9 00 8D 20 C0 60 EA EA\r\n", (0x300 + 8 * i) & 0xFFFF);
    listing += line;
  }
  return listing;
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
       "hexcheck: ASM.txt:80001: byte value 1FF does not fit in a byte\n"},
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

}  // namespace
