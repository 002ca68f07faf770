// Listings that other people published, read where they lie (they are not
// ours to copy), each run as published and with CR LF in place of its lone
// LFs: both runs must give the same, and what the plain model of the rules gives.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "hexcheck_runner.h"
#include "memory_run.h"
#include "plain_check_run.h"

namespace {

namespace fs = std::filesystem;
using hexcheck_test::ReadFile;
using hexcheck_test::WriteFile;
using RealListingsTest = hexcheck_test::HexcheckFolderTest;

/// What a run shows and leaves.
struct Seen {
  int status = -1;
  std::string out, err, report;
  bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Seen& seen) {
  return os << seen.status << " " << testing::PrintToString(seen.out) << " "
            << testing::PrintToString(seen.err) << " report of " << seen.report.size() << " bytes";
}

/// What the plain model says a run of `listing` shows and leaves.
Seen ByThePlainModel(std::string_view listing) {
  plain::Outcome plain = plain::CheckRun(listing);
  const std::string err =
      hexcheck_test::StandardError({plain.report, plain.failure, plain.excerpt, plain.warning});
  if (plain.failure.empty())
    return {0, "\a", err, plain.report};
  return {1, "", err, plain.report};
}

/// The published listings, in name order; none where the folder is not there.
std::vector<fs::path> RealListings() {
  std::vector<fs::path> listings;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(HEXCHECK_REAL_LISTINGS, error)) {
    if (entry.is_regular_file() && entry.path().filename() != "SOURCES.md")
      listings.push_back(entry.path());
  }
  std::sort(listings.begin(), listings.end());
  return listings;
}

TEST_F(RealListingsTest, EachGivesTheSameWhateverItsLineEnds) {
  const std::vector<fs::path> listings = RealListings();
  if (listings.empty())
    GTEST_SKIP() << "no published listings in " << HEXCHECK_REAL_LISTINGS;
  const auto runOn = [&](const std::string& listing) {
    WriteFile(Listing(), listing);
    hexcheck_test::RunResult result = Run();
    return Seen{result.status, result.out, result.err, ReadFile(Report())};
  };
  for (const fs::path& path : listings) {
    SCOPED_TRACE(path.filename().string());
    const std::string published = ReadFile(path);
    const std::string withCrLf = hexcheck_test::WithCrBeforeLoneLfs(published);
    const Seen expected = ByThePlainModel(published);
    EXPECT_EQ(ByThePlainModel(withCrLf), expected);
    EXPECT_EQ(runOn(published), expected);
    EXPECT_EQ(runOn(withCrLf), expected);
  }
}

}  // namespace
