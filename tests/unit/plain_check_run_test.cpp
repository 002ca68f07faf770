// The check run held to the plain model of its rules on whole listings, as the
// fuzz target holds it on made-up ones: the example, the fuzz target's seeds
// and the listings other people published, each read at several block sizes.
#include "plain_check_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "check_run.h"
#include "memory_run.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> ListingFiles() {
  std::vector<fs::path> files{fs::path(HEXCHECK_SOURCE_DIR) / "examples" / "ASM.txt"};
  for (const fs::path& folder :
       {fs::path(HEXCHECK_SOURCE_DIR) / "fuzz" / "corpus", fs::path(HEXCHECK_REAL_LISTINGS)}) {
    std::error_code missing;  // the published listings are not on every machine
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, missing)) {
      if (entry.is_regular_file() && entry.path().extension() != ".md")
        files.push_back(entry.path());
    }
  }
  return files;
}

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PlainCheckRunTest, RunGivesWhatThePlainRulesGiveOnWholeListings) {
  const std::vector<fs::path> files = ListingFiles();
  for (const fs::path& file : files) {
    ASSERT_TRUE(fs::exists(file)) << file;
    const std::string listing = Contents(file);
    const plain::Outcome plain = plain::CheckRun(listing);
    const hexcheck_test::RunOutcome expected{plain.report, plain.failure, plain.excerpt,
                                             plain.warning};
    for (std::size_t blockSize : {MainMod::kListingBlockSize, std::size_t{4096}, std::size_t{7}}) {
      EXPECT_EQ(hexcheck_test::RunInMemory(listing, blockSize), expected)
          << file << ", block size " << blockSize;
    }
  }
}

}  // namespace
