// Listings and reports that no one means to give hexcheck, run end to end: each
// ends in the exact report or one clear failure, and the listing is never harmed.
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "hexcheck_runner.h"
#include "memory_run.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using hexcheck_test::ReadFile;
using hexcheck_test::WriteFile;
using Result = hexcheck_test::RunResult;
using HostileFilesTest = hexcheck_test::HexcheckFolderTest;

// The value in brackets is the XOR of the eight bytes. On the first line the two EA cancel out and
// A9, 00, 8D, 20, C0 and 60 give A4; on the second 8D and 88 give 05, and the zeros that fill up
// the line change nothing.
constexpr std::string_view kListing = "0300: A9 00 8D 20 C0 60 EA EA\r\n0308: 8D 88\r\n";
constexpr std::string_view kReport =
    "0300 : A9 00 8D 20 C0 60 EA EA ($A4) \r\n"
    "0308 : 8D 88 00 00 00 00 00 00 ($05)  {8x}\r\n";

// The C++ standard fixes the sequence mt19937 gives for a seed, so a failing seed gives the same
// bytes again on every platform; the low eight bits of each number make one byte.
std::string RandomBytes(std::size_t size, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes)
    c = static_cast<char>(random() & 0xFF);
  return bytes;
}

/// What the same run gives in memory: its exit status, message and report.
struct Expected {
  int status = 0;
  std::string err, report;
};

// A run that gets as far as reading can only end in 0 or 1 here: the status is derived from
// whether a failure message was caught, so an empty message counts as success.
Expected InMemory(std::string_view listing) {
  hexcheck_test::RunOutcome outcome = hexcheck_test::RunInMemory(listing);
  return {outcome.failure.empty() ? 0 : 1, hexcheck_test::StandardError(outcome), outcome.report};
}

TEST_F(HostileFilesTest, RandomBinaryGivesTheSameOutcomeAsInMemory) {
  // Random bytes soon hold a byte value of three digits; without hex digits nothing can
  // fail, so the whole two megabytes are read, across the reader's blocks.
  struct Case {
    std::uint32_t seed;
    bool withHexDigits;
  } cases[] = {{1, true}, {2, true}, {3, false}};
  for (const Case& c : cases) {
    std::string listing = RandomBytes(2'000'000, c.seed);
    // Drops 22 of the 256 codes, which leaves about 1.83 million bytes. The cast is needed because
    // isxdigit is undefined for negative values, which a signed char has from code 128 on.
    if (!c.withHexDigits)
      std::erase_if(listing, [](char ch) { return std::isxdigit(static_cast<unsigned char>(ch)); });
    WriteFile(Listing(), listing);
    Result result = Run();
    Expected expected = InMemory(listing);
    // Checks the in-memory run against what the seed was chosen for. Without this, a seed that no
    // longer reached its case would still pass, as both runs would agree with each other.
    EXPECT_EQ(expected.status, c.withHexDigits ? 1 : 0) << "seed " << c.seed;
    EXPECT_EQ(result.status, expected.status) << "seed " << c.seed;
    EXPECT_EQ(result.out, expected.status == 0 ? "\a" : "") << "seed " << c.seed;
    EXPECT_EQ(result.err, expected.err) << "seed " << c.seed;
    // Not EXPECT_EQ: a diff of megabytes of binary would bury the failure.
    EXPECT_TRUE(ReadFile(Report()) == expected.report) << "seed " << c.seed;
    EXPECT_TRUE(ReadFile(Listing()) == listing) << "seed " << c.seed;
  }
}

TEST_F(HostileFilesTest, BinaryLineWithoutAColonLeavesNoTrace) {
  std::string binary = RandomBytes(1'000'000, 4);
  // Without CR the noise stays one line, since the first line ends with CR LF and the LFs left in
  // it end nothing; without a colon it is no record. The report then goes from 0300 to 0308 with
  // no row of # between them, as if the line were not there.
  std::erase_if(binary, [](char c) { return c == '\r' || c == ':'; });
  std::string listing = "0300: 01\r\n" + binary + "\r\n0308: 02\r\n";
  WriteFile(Listing(), listing);
  Result result = Run();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "\a");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(ReadFile(Report()),
            "0300 : 01 00 00 00 00 00 00 00 ($01) \r\n"
            "0308 : 02 00 00 00 00 00 00 00 ($02) \r\n");
  EXPECT_TRUE(ReadFile(Listing()) == listing);
}

TEST_F(HostileFilesTest, LineOfMegabytesFailsOnlyWithContentAfterItsColon) {
  const std::string first = "0300: 01\r\n",
                    firstReport = "0300 : 01 00 00 00 00 00 00 00 ($01) \r\n";
  std::string huge;
  for (int i = 0; i < 1'000'000; ++i)
    huge += "A9 ";  // three megabytes
  // The length limit counts only for a line with something other than spaces after its colon. So
  // three million characters pass without a colon, or with only spaces after it, but fail with
  // values there: 6 + 3,000,000 = 3,000,006 characters. In the last case the added LF stands
  // before the CR, so it belongs to the line, makes it 3,000,007 and brings the note about line
  // feeds. The s suffix keeps the zero byte after ($00), where a plain literal would end.
  struct Case {
    std::string line;
    int status;
    std::string report, err;
  } cases[] = {
      {huge, 0, firstReport + "0308 : 02 00 00 00 00 00 00 00 ($02) \r\n", ""},
      {"0308:" + std::string(huge.size(), ' '), 0,
       firstReport +
           "0000 : 00 00 00 00 00 00 00 00 ($00)\0\r\n#########################\r\n\r\n"s +
           "0308 : 02 00 00 00 00 00 00 00 ($02) \r\n#########################\r\n\r\n",
       ""},
      {"0308: " + huge, 1, firstReport,
       "hexcheck: ASM.txt:2: line of 3000006 characters is too long (at most 32766)\n"},
      {"0308: " + huge + "\n", 1, firstReport,
       "hexcheck: ASM.txt:2: line of 3000007 characters is too long (at most 32766) (the line "
       "holds a line feed; in a file whose first line ends with CR, only CR and CR LF end a "
       "line)\n"},
  };
  for (const Case& c : cases) {
    std::string listing = first + c.line + "\r\n0308: 02\r\n";
    WriteFile(Listing(), listing);
    Result result = Run();
    EXPECT_EQ(result.status, c.status) << c.err;
    EXPECT_EQ(result.out, c.status == 0 ? "\a" : "");
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(ReadFile(Report()), c.report);
    EXPECT_TRUE(ReadFile(Listing()) == listing);
  }
}

// The literals are split after \x80, \x00 and \xC0 because a hex escape takes in every hex digit
// that follows it: "\x800" would be one code out of range. The s suffix makes the string keep its
// length past the zero byte.
TEST_F(HostileFilesTest, CodeZeroAndHighCodesReadLikeAnyOtherForeignCharacter) {
  // A few places by hand: in the address, in place of the colon, of a digit, of a separator.
  std::string listing =
      "03\x80"
      "0: 01\r\n"
      "0318\xFF 02\r\n"
      "0320: \x00"
      "3 A9\r\n"s
      "0328: 04\xC0"
      "05 06\r\n";
  // A value ends at the foreign character: 03 before \x80 gives address 0003, nothing before the
  // zero byte gives 00, and 04 before \xC0 drops the 05 after it. The 0318 line has lost its colon
  // and so gives no report line.
  WriteFile(Listing(), listing);
  Result result = Run();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(ReadFile(Report()),
            "0003 : 01 00 00 00 00 00 00 00 ($01)?\r\n"
            "0320 : 00 A9 00 00 00 00 00 00 ($A9)?\r\n#########################\r\n\r\n"
            "0328 : 04 06 00 00 00 00 00 00 ($02)?\r\n");

  // Every code 0 or above 127 in every position reads as the foreign character G would.
  const std::string line = "0300: A9 00 8D 20 C0 60 EA EA";
  // The line has 29 characters, so this makes 30 lines: one for each position replaced, and a last
  // one with the code added at the end.
  auto withCodeEverywhere = [&line](char code) {
    std::string lines;
    for (std::size_t pos = 0; pos <= line.size(); ++pos) {
      std::string changed = line;
      if (pos < line.size()) {
        changed[pos] = code;
      } else {
        changed += code;
      }
      lines += changed + "\r\n";
    }
    return lines;
  };
  WriteFile(Listing(), withCodeEverywhere('G'));
  // The report for G is the measure for all the codes below, so the test stops here if that run
  // fails.
  ASSERT_EQ(Run().status, 0);
  const std::string expected = ReadFile(Report());
  // Without the s suffix the literal would end at its zero byte and code 0 would never be tried.
  std::string codes = "\0"s;
  for (int code = 128; code < 256; ++code)
    codes += static_cast<char>(code);
  for (char code : codes) {
    listing = withCodeEverywhere(code);
    WriteFile(Listing(), listing);
    result = Run();
    // Shown as a number from 0 to 255; a signed char would turn negative from 128 on.
    int shown = static_cast<unsigned char>(code);
    EXPECT_EQ(result.status, 0) << "code " << shown;
    EXPECT_EQ(result.err, "") << "code " << shown;
    EXPECT_EQ(ReadFile(Report()), expected) << "code " << shown;
    EXPECT_EQ(ReadFile(Listing()), listing) << "code " << shown;
  }
}

TEST_F(HostileFilesTest, ReportLinkedToTheListingLeavesBothAlone) {
  struct Case {
    const char* how;
    void (*link)(const fs::path& dir);
    // True unless a case says otherwise; the hard link does, so it is still tested where symbolic
    // links cannot be made.
    bool symbolic = true;
  } cases[] = {
      {"symbolic link",
       [](const fs::path& dir) { fs::create_symlink("ASM.txt", dir / "result.txt"); }},
      {"absolute symbolic link",
       [](const fs::path& dir) { fs::create_symlink(dir / "ASM.txt", dir / "result.txt"); }},
      {"chain of links",
       [](const fs::path& dir) {
         // Two steps from result.txt to the listing: looking only at the first link's target would
         // show "other", not ASM.txt.
         fs::create_symlink("ASM.txt", dir / "other");
         fs::create_symlink("other", dir / "result.txt");
       }},
      {"hard link",
       [](const fs::path& dir) { fs::create_hard_link(dir / "ASM.txt", dir / "result.txt"); },
       false},
      {"listing linked to the report",
       [](const fs::path& dir) {
         // The other way round: result.txt is the real file and ASM.txt the link, so emptying the
         // report would destroy the listing's only copy.
         fs::rename(dir / "ASM.txt", dir / "result.txt");
         fs::create_symlink("result.txt", dir / "ASM.txt");
       }},
  };
  for (const Case& c : cases) {
    if (c.symbolic && !hexcheck_test::kCanMakeSymlinks)
      continue;
    // Each case needs an empty folder: a link left from the case before would make creating the
    // next one fail, or send the new listing through it into another file. Removing a link leaves
    // its target alone.
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_))
      fs::remove(entry.path());
    WriteFile(Listing(), kListing);
    c.link(dir_);
    Result result = Run();
    EXPECT_EQ(result.status, 1) << c.how;
    EXPECT_EQ(result.err, "hexcheck: result.txt: is the same file as ASM.txt\n") << c.how;
    EXPECT_EQ(result.out, "") << c.how;
    EXPECT_EQ(ReadFile(Listing()), kListing) << c.how;
  }
}

TEST_F(HostileFilesTest, DanglingListingLinkFailsBeforeTheReportIsTouched) {
  if (!hexcheck_test::kCanMakeSymlinks)
    GTEST_SKIP() << "symbolic links need extra rights on Windows";
  fs::create_symlink("nowhere.txt", Listing());
  ExpectFailureKeepingOldReport(hexcheck_test::MissingListingMessage(dir_));
  // Opening a dangling link in a mode that creates files would make its target, so the missing
  // file shows that the listing was opened only for reading.
  EXPECT_FALSE(fs::exists(dir_ / "nowhere.txt"));
}

TEST_F(HostileFilesTest, UnreadableListingFailsUnlessRoot) {
  if (const char* why = hexcheck_test::WhyPermissionsCannotBeTested())
    GTEST_SKIP() << why;
  WriteFile(Listing(), kListing);
  // Leaves the owner the right to write but not to read. Root passes over such bits, which is why
  // the test may be skipped.
  fs::permissions(Listing(), fs::perms::owner_write);
  ExpectFailureKeepingOldReport("ASM.txt: Permission denied");
  // Reading is allowed again first, or the comparison below could not read the file either.
  fs::permissions(Listing(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(ReadFile(Listing()), kListing);
}

TEST_F(HostileFilesTest, ReportThatIsOrLinksToAFolderFails) {
  fs::create_directory(dir_ / "folder");
  struct Case {
    const char* how;
    void (*make)(const fs::path& report);
    bool symbolic;
  } cases[] = {
      {"folder", [](const fs::path& report) { fs::create_directory(report); }, false},
      {"link to a folder",
       [](const fs::path& report) { fs::create_directory_symlink("folder", report); }, true},
  };
  for (const Case& c : cases) {
    if (c.symbolic && !hexcheck_test::kCanMakeSymlinks)
      continue;
    WriteFile(Listing(), kListing);
    // Does nothing in the first case, where no report exists; in the second it removes the empty
    // folder the first one made, whose name the link needs.
    fs::remove(Report());
    c.make(Report());
    Result result = Run();
    EXPECT_EQ(result.status, 1) << c.how;
    EXPECT_EQ(result.err, "hexcheck: result.txt: Is a directory\n") << c.how;
    EXPECT_EQ(result.out, "") << c.how;
    // The link leads to this folder, so a report written inside it instead of refused would show
    // here.
    EXPECT_TRUE(fs::is_empty(dir_ / "folder")) << c.how;
    EXPECT_EQ(ReadFile(Listing()), kListing) << c.how;
  }
}

TEST_F(HostileFilesTest, UnwritableReportFailsUnlessRoot) {
  if (const char* why = hexcheck_test::WhyPermissionsCannotBeTested())
    GTEST_SKIP() << why;
  WriteFile(Listing(), kListing);
  WriteFile(Report(), "old report\r\n");
  // Still readable, so that the test can compare the old content afterwards.
  fs::permissions(Report(), fs::perms::owner_read);
  Result result = Run();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "hexcheck: result.txt: Permission denied\n");
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(ReadFile(Report()), "old report\r\n");
  EXPECT_EQ(ReadFile(Listing()), kListing);
}

TEST_F(HostileFilesTest, ReportInAnUnwritableFolderFailsUnlessRoot) {
  if (const char* why = hexcheck_test::WhyPermissionsCannotBeTested())
    GTEST_SKIP() << why;
  WriteFile(Listing(), kListing);
  // Without the write right no file can be created in the folder, while the listing in it can
  // still be found and read. The failure therefore comes from creating the report.
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  Result result = Run();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "hexcheck: result.txt: Permission denied\n");
  EXPECT_EQ(result.out, "");
  EXPECT_FALSE(fs::exists(Report()));
  EXPECT_EQ(ReadFile(Listing()), kListing);
}

TEST_F(HostileFilesTest, ListingWithCrLfLfAndCrLineEndsReadsAsOneListing) {
  // A file pieced together from three editors: CR LF, CR alone, and LF alone
  // within a line, which stays there as the first line ends with CR.
  std::string listing = "0300: A9 00 8D 20 C0 60 EA EA\r\n0308: 8D 88\r0310: 01\n0318: 02\r\n";
  WriteFile(Listing(), listing);
  Result result = Run();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "hexcheck: ASM.txt:3: byte value 10318 does not fit in a byte (the line holds a line "
            "feed; in a file whose first line ends with CR, only CR and CR LF end a line)\n"
            "0310: 01\\x0A0318: 02\n"
            "      ^~~~~~~~~~\n");
  EXPECT_EQ(ReadFile(Report()), kReport);
  EXPECT_EQ(ReadFile(Listing()), listing);
}

}  // namespace
