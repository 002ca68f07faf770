// Runs the built hexcheck in a fresh folder and compares everything a person sees.
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

#include <filesystem>
#include <string>
#include <vector>

#include "hexcheck_runner.h"
#include "memory_run.h"

namespace {

namespace fs = std::filesystem;
using hexcheck_test::ReadFile;
using hexcheck_test::WriteFile;
using Result = hexcheck_test::RunResult;
using EndToEndTest = hexcheck_test::HexcheckFolderTest;

constexpr std::string_view kListing = hexcheck_test::kSampleListing;
constexpr std::string_view kReport = hexcheck_test::kSampleReport;
constexpr std::string_view kLineFeedWarning =
    "ASM.txt:2: warning: the line holds a line feed, so it was read with the lines after it as "
    "one: in a file whose first line ends with CR, only CR and CR LF end a line; save the file "
    "with one kind of line end and check it again";

TEST_F(EndToEndTest, WritesTheReportAndRingsTheBell) {
  WriteFile(Listing(), kListing);
  WriteFile(Report(), std::string(10000, 'x'));  // an old, longer report leaves nothing behind
  Result result = Run();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "\a");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(ReadFile(Report()), kReport);
  EXPECT_EQ(ReadFile(Listing()), kListing);
}

// Every byte is read and written as it is: no CR LF translation, no end of file at Ctrl-Z.
TEST_F(EndToEndTest, FilesPassEveryByteUnchanged) {
  WriteFile(Listing(), "0300: 01\x1A\r0308: 02\n\r\n0310: 1A\r");
  Result result = Run();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "\a");
  EXPECT_EQ(result.err, "hexcheck: " + std::string(kLineFeedWarning) + "\n");
  EXPECT_EQ(ReadFile(Report()),
            "0300 : 01 00 00 00 00 00 00 00 ($01)?\r\n"
            "0308 : 02 00 00 00 00 00 00 00 ($02)?\r\n"
            "0310 : 1A 00 00 00 00 00 00 00 ($1A) \r\n");
}

// What editors write when a listing is saved as "UTF-8" or as "Unicode".
TEST_F(EndToEndTest, Utf8MarkIsDroppedAndUtf16IsRefusedKeepingTheOldReport) {
  WriteFile(Listing(), "\xEF\xBB\xBF" + std::string(kListing));
  Result result = Run();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "\a");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(ReadFile(Report()), kReport);

  std::string utf16 = "\xFF\xFE";
  for (char c : kListing)
    utf16 += std::string{c, '\0'};
  WriteFile(Listing(), utf16);
  ExpectFailureKeepingOldReport("ASM.txt: saved as UTF-16 (Unicode); save it as ANSI or UTF-8");
  fs::remove(Report());
  EXPECT_EQ(Run().status, 1);
  EXPECT_FALSE(fs::exists(Report()));
}

TEST_F(EndToEndTest, EmptyListingGivesEmptyReport) {
  WriteFile(Listing(), "");
  Result result = Run();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "\a");
  EXPECT_EQ(ReadFile(Report()), "");
}

TEST_F(EndToEndTest, MissingListingFailsBeforeTheReportIsCreated) {
  Result result = Run();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "hexcheck: " + hexcheck_test::MissingListingMessage(dir_) + "\n");
  EXPECT_EQ(result.out, "");
  EXPECT_FALSE(fs::exists(Report()));
  ExpectFailureKeepingOldReport(hexcheck_test::MissingListingMessage(dir_));
}

#ifndef _WIN32
// Where names have case, a listing saved as asm.txt is not ASM.txt: the
// message names the one that is there, a file, the first in byte order.
TEST_F(EndToEndTest, MissingListingNamesTheFileOfThatNameInAnotherCase) {
  fs::create_directory(dir_ / "ASM.TXT");
  WriteFile(dir_ / "asm.txt", kListing);
  WriteFile(dir_ / "Asm.TXT", kListing);
  WriteFile(dir_ / "ASM.txt.bak", kListing);
  const std::string folder = fs::canonical(dir_).string();
  ExpectFailureKeepingOldReport("ASM.txt: No such file or directory (looked in " + folder +
                                "; there is Asm.TXT: the name must be ASM.txt)");
}

// A folder's name may hold any byte but "/": a control character in it is
// shown escaped, so that the message stays one line.
TEST_F(EndToEndTest, MissingListingShowsTheFoldersControlCharactersEscaped) {
  const fs::path odd = root_ / "tab\there\nnewline\x7F";
  fs::rename(dir_, odd);
  dir_ = odd;
  ExpectFailureKeepingOldReport("ASM.txt: No such file or directory (looked in " +
                                fs::canonical(root_).string() + "/tab\\x09here\\x0Anewline\\x7F)");
}
#endif

TEST_F(EndToEndTest, ListingThatIsAFolderFailsBeforeTheReportIsTouched) {
  fs::create_directory(Listing());
  ExpectFailureKeepingOldReport("ASM.txt: Is a directory");
}

TEST_F(EndToEndTest, ReportThatIsTheListingFailsAndLeavesBothAlone) {
  WriteFile(Listing(), kListing);
  fs::create_hard_link(Listing(), Report());
  Result result = Run();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "hexcheck: result.txt: is the same file as ASM.txt\n");
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(ReadFile(Listing()), kListing);

  if (!hexcheck_test::kCanMakeSymlinks)
    GTEST_SKIP() << "symbolic links need extra rights on Windows";
  fs::remove(Report());
  fs::create_symlink("ASM.txt", Report());
  EXPECT_EQ(Run().err, "hexcheck: result.txt: is the same file as ASM.txt\n");
  EXPECT_EQ(ReadFile(Listing()), kListing);
}

TEST_F(EndToEndTest, BadLineFailsWithItsNumberKeepingTheReportSoFar) {
  WriteFile(Listing(), "TITLE\r\n0300: 01\r\n0308: 01 1A9\r\n0310: 01\r\n");
  WriteFile(Report(), std::string(10000, 'x'));  // nothing of an old report follows
  Result result = Run();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "hexcheck: ASM.txt:3: byte value 1A9 does not fit in a byte\n"
            "0308: 01 1A9\n"
            "         ^~~\n");
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(ReadFile(Report()), "0300 : 01 00 00 00 00 00 00 00 ($01) \r\n");
}

/// What a run in the folder leaves: its status, output and report.
struct Left {
  Result result;
  std::string report;
  bool operator==(const Left& other) const {
    return result.status == other.result.status && result.out == other.result.out &&
           result.err == other.result.err && report == other.report;
  }
};

std::ostream& operator<<(std::ostream& os, const Left& left) {
  return os << left.result.status << " " << testing::PrintToString(left.result.out) << " "
            << testing::PrintToString(left.result.err) << " "
            << testing::PrintToString(left.report);
}

// A file whose first line end is an LF, as Linux editors, web downloads and a
// current Notepad save it: each lone LF ends a line, as CR LF would.
TEST_F(EndToEndTest, FileWhoseLinesEndWithLfGivesWhatItsCrLfTwinGives) {
  std::string lfSample(kListing);
  std::erase(lfSample, '\r');
  struct Case {
    std::string listing;
    Left expected;
  } cases[] = {
      {lfSample, {{0, "\a", ""}, std::string(kReport)}},
      {"\xEF\xBB\xBF" + lfSample, {{0, "\a", ""}, std::string(kReport)}},
      {"TITLE\n0300: 01\r\n0308: 01 1A9\n0310: 01\n",
       {{1, "",
         "hexcheck: ASM.txt:3: byte value 1A9 does not fit in a byte\n0308: 01 1A9\n"
         "         ^~~\n"},
        "0300 : 01 00 00 00 00 00 00 00 ($01) \r\n"}},
  };
  const auto runOn = [&](const std::string& listing) {
    WriteFile(Listing(), listing);
    Result result = Run();
    return Left{result, ReadFile(Report())};
  };
  for (const Case& c : cases) {
    EXPECT_EQ(runOn(c.listing), c.expected) << testing::PrintToString(c.listing);
    EXPECT_EQ(runOn(hexcheck_test::WithCrBeforeLoneLfs(c.listing)), c.expected);
  }
  // Where the first line ends with CR, a lone LF stays in its line.
  EXPECT_EQ(runOn("TITLE\r\n0300: 01\n0308: 02\r\n"),
            (Left{{1, "",
                   "hexcheck: ASM.txt:2: byte value 10308 does not fit in a byte (the line holds a "
                   "line feed; in a file whose first line ends with CR, only CR and CR LF end a "
                   "line)\n"
                   "0300: 01\\x0A0308: 02\n"
                   "      ^~~~~~~~~~\n"},
                  ""}));
}

// A failing line is shown under its message, with a mark under the value
// read: the line's bytes outside 20-7E as \xNN, at most 80 characters of it.
TEST_F(EndToEndTest, FailureShowsTheLineWithAMarkUnderTheValue) {
  const std::string first = "0300: 01\r\n";
  const std::string before = "0300 : 01 00 00 00 00 00 00 00 ($01) \r\n";
  const std::string prose =
      "Loader for the disk version, typed in from the listing on page 74; save it as LOADER and "
      "run it: 01 1A9";
  struct Case {
    std::string listing;
    std::string err;
  } cases[] = {
      // A dump line of 32 bytes: the rest after the seventh space is one value.
      {first + "0308: 71 06 20 00 04 A9 01 85 02 A9 00 85 03 A9 04 85 04 71 06 20 00 04 A9 01 85 "
               "02 A9 00 85 03 A9 04\r\n",
       "hexcheck: ASM.txt:2: byte value 8502A9008503A90485047106200004A9018502A9008503A904 does "
       "not fit in a byte (after the seventh space the rest of the line is read as the eighth "
       "byte: a line holds at most eight bytes; this one holds 32)\n"
       "0308: 71 06 20 00 04 A9 01 85 02 A9 00 85 03 A9 04 85 04 71 06 20 00 04 A9 01...\n"
       "                           ^~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~\n"},
      // Prose with a colon: the value the reading took from it, where it stands.
      {first + "Note: Reproduction in 2024 - Part 5:\r\n",
       "hexcheck: ASM.txt:2: byte value 2024 does not fit in a byte\n"
       "Note: Reproduction in 2024 - Part 5:\n"
       "                      ^~~~\n"},
      {first + "Reproduction in 2024 - Part 5: the address\r\n",
       "hexcheck: ASM.txt:2: byte value ADD does not fit in a byte\n"
       "Reproduction in 2024 - Part 5: the address\n"
       "                                   ^~~\n"},
      // A tab and a byte above 7F before the value take four columns each.
      {first + "\t0308: 01 \xE9 1A9\r\n",
       "hexcheck: ASM.txt:2: byte value 1A9 does not fit in a byte\n"
       "\\x090308: 01 \\xE9 1A9\n"
       "                  ^~~\n"},
      // A long line is cut around the value, at one end or at both.
      {first + prose + "\r\n",
       "hexcheck: ASM.txt:2: byte value 1A9 does not fit in a byte\n"
       "...n, typed in from the listing on page 74; save it as LOADER and run it: 01 1A9\n"
       "                                                                             ^~~\n"},
      {first + prose + " 02 03 04 05 06 and the rest of the line goes on past the end\r\n",
       "hexcheck: ASM.txt:2: byte value 1A9 does not fit in a byte\n"
       "...e it as LOADER and run it: 01 1A9 02 03 04 05 06 and the rest of the line ...\n"
       "                                 ^~~\n"},
      // A line that is not there to show, and a failure of no value: the message alone.
      {first + "0308: 01" + std::string(40000, ' ') + "02\r\n",
       "hexcheck: ASM.txt:2: line of 40010 characters is too long (at most 32766)\n"},
      {first + "7FFFFFF8: 01\r\n",
       "hexcheck: ASM.txt:2: address 7FFFFFF8 has no next address in range (at most 7FFFFFF7)\n"},
  };
  for (const Case& c : cases) {
    WriteFile(Listing(), c.listing);
    Result result = Run();
    EXPECT_EQ((Left{result, ReadFile(Report())}), (Left{{1, "", c.err}, before}))
        << testing::PrintToString(c.listing.substr(0, 60));
  }
}

// A lone LF in a file whose first line ends with CR joins lines: the run goes
// through with the report as the rules give it, and says so.
TEST_F(EndToEndTest, LineFeedInsideALineOfACrFileIsWarnedOf) {
  const std::string warning = "hexcheck: " + std::string(kLineFeedWarning) + "\n";
  std::string fastLines = "TITLE\r\n";  // many, so that the fast stage sees them
  std::string fastReport;
  for (int line = 0; line < 40; ++line) {
    char text[80];
    std::snprintf(text, sizeof text, "%04X: 01 02 03 04 05 06 07 08 X\n%04X: 11 22\r\n",
                  0x300 + 16 * line, 0x308 + 16 * line);
    fastLines += text;
    std::snprintf(text, sizeof text, "%04X : 01 02 03 04 05 06 07 08 ($08)?\r\n%s",
                  0x300 + 16 * line, line == 0 ? "" : "#########################\r\n\r\n");
    fastReport += text;
  }
  struct Case {
    std::string listing;
    Left expected;
  } cases[] = {
      {"0300: 01 02 03 04 05 06 07 08\r\n: 11 22 33 44 55 66 77 08\n: 11 22 33 44 55 66 77 08\n",
       {{0, "\a", warning},
        "0300 : 01 02 03 04 05 06 07 08 ($08) \r\n"
        "0000 : 11 22 33 44 55 66 77 08 ($08)?\r\n#########################\r\n\r\n"}},
      // Past the eighth byte, where only the note reads it.
      {fastLines, {{0, "\a", warning}, fastReport}},
      // The LF after a CR ends the line; a line feed in a line without a colon joins no records.
      {"0300: 01\r\nTITLE\nPAGE 2\r\n0308: 02\r\n",
       {{0, "\a", ""},
        "0300 : 01 00 00 00 00 00 00 00 ($01) \r\n0308 : 02 00 00 00 00 00 00 00 ($02) \r\n"}},
  };
  for (const Case& c : cases) {
    WriteFile(Listing(), c.listing);
    Result result = Run();
    EXPECT_EQ((Left{result, ReadFile(Report())}), c.expected)
        << testing::PrintToString(c.listing.substr(0, 60));
  }
}

#ifdef _WIN32
// Spreadsheets hold the files they show open without sharing; the C runtime
// would call that "Permission denied".
TEST_F(EndToEndTest, ReportHeldOpenByAnotherProgramNamesTheSharingViolation) {
  WriteFile(Listing(), kListing);
  WriteFile(Report(), "old report\r\n");
  HANDLE held = ::CreateFileW(Report().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Result result = Run();
  ::CloseHandle(held);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "hexcheck: result.txt: " + hexcheck_test::SystemReason(ERROR_SHARING_VIOLATION) + "\n");
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(ReadFile(Report()), "old report\r\n");
}
#endif

TEST_F(EndToEndTest, FullDiskIsAFailureWithoutBell) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no /dev/full";
#endif
  WriteFile(Listing(), kListing);
  fs::create_symlink("/dev/full", Report());
  Result result = Run();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "hexcheck: result.txt: No space left on device\n");
  EXPECT_EQ(result.out, "");
}

TEST_F(EndToEndTest, ReportThatIsAFolderFails) {
  WriteFile(Listing(), kListing);
  fs::create_directory(Report());
  Result result = Run();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "hexcheck: result.txt: Is a directory\n");
  EXPECT_EQ(result.out, "");
}

TEST_F(EndToEndTest, BellThatCannotBeWrittenIsAFailure) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no /dev/full";
#endif
  WriteFile(Listing(), kListing);
  Result result = Run({}, "/dev/full");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "hexcheck: standard output: No space left on device\n");
  EXPECT_EQ(ReadFile(Report()), kReport);
}

#ifndef _WIN32

// A closed terminal or the out-of-memory killer stops a run where it stands:
// what it leaves must be the new report's beginning, never the rest of an old
// one after it. The listing comes through a pipe held open, so the run is
// stopped while it is writing, whatever the machine's speed.
TEST_F(EndToEndTest, KilledRunLeavesOnlyABeginningOfTheNewReport) {
  std::string listing;
  for (unsigned i = 0; i < 40000; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "%05X: A9 %02X 8D 20 C0 60 EA %02X\r\n", 0x1000 + 8 * i,
                  i & 0xFF, (i >> 8) & 0xFF);
    listing += line;
  }
  const std::string expected = hexcheck_test::RunInMemory(listing).report;
  const std::string firstLine = expected.substr(0, expected.find('\n') + 1);
  std::string oldReport;
  while (oldReport.size() < (std::size_t{4} << 20))
    oldReport += "A000 : 00 00 00 00 00 00 00 00 ($00) \r\n";
  WriteFile(Report(), oldReport);
  ASSERT_EQ(::mkfifo(Listing().c_str(), 0600), 0);

  pid_t pid = StartInBackground();
  ASSERT_GT(pid, 0);
  int feed = hexcheck_test::OpenFifoForWriting(Listing(), std::chrono::seconds(60));
  bool fed = feed >= 0 && hexcheck_test::WriteAllTo(feed, listing);
  // The report buffer holds less than the new report: wait for its first write.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::string report;
  while (fed && std::chrono::steady_clock::now() < deadline) {
    report = ReadFile(Report());
    if (report.compare(0, firstLine.size(), firstLine) == 0)
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (feed >= 0)
    ::close(feed);
  ASSERT_TRUE(fed) << "the listing could not be fed to hexcheck";
  ASSERT_TRUE(WIFSIGNALED(status)) << "hexcheck ended before it was stopped";

  report = ReadFile(Report());
  ASSERT_EQ(report.compare(0, firstLine.size(), firstLine), 0) << "no new report was written";
  EXPECT_LT(report.size(), expected.size());
  EXPECT_TRUE(report == expected.substr(0, report.size()))
      << "the report holds " << report.size() << " bytes, not a beginning of the new report";
}

// A report that is no file on disk is written as it is: nothing there to empty.
TEST_F(EndToEndTest, ReportThatIsADeviceOrAPipeTakesTheReport) {
  WriteFile(Listing(), kListing);
  fs::create_symlink("/dev/null", Report());
  Result toNull = Run();
  EXPECT_EQ(toNull.status, 0);
  EXPECT_EQ(toNull.out, "\a");
  EXPECT_EQ(toNull.err, "");

  fs::remove(Report());
  ASSERT_EQ(::mkfifo(Report().c_str(), 0600), 0);
  // Held open both ways, so that hexcheck's open does not wait and the bytes stay to be read.
  int pipe = ::open(Report().c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(pipe, 0);
  Result toPipe = Run();
  std::string piped(kReport.size() + 1, '\0');
  ssize_t n = ::read(pipe, piped.data(), piped.size());
  ::close(pipe);
  EXPECT_EQ(toPipe.status, 0);
  EXPECT_EQ(toPipe.out, "\a");
  EXPECT_EQ(toPipe.err, "");
  piped.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  EXPECT_EQ(piped, kReport);
}
#endif

TEST_F(EndToEndTest, HelpAndVersionOpenNoFile) {
  Result help = Run({"--help"});
  // Windows' own programs answer /? too.
#ifdef _WIN32
  const char* const otherHelps[] = {"-h", "/?"};
  const std::string manual = "hexcheck.html, in the ZIP's folder";
#else
  const char* const otherHelps[] = {"-h"};
  const std::string manual = "man hexcheck";
#endif
  for (const char* other : otherHelps) {
    const Result otherHelp = Run({other});
    EXPECT_EQ(otherHelp.status, help.status) << other;
    EXPECT_EQ(otherHelp.out, help.out) << other;
    EXPECT_EQ(otherHelp.err, help.err) << other;
  }
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: hexcheck", 0), 0u);
  EXPECT_NE(help.out.find("ASM.txt"), std::string::npos);
  EXPECT_NE(help.out.find("result.txt"), std::string::npos);
  EXPECT_TRUE(help.out.ends_with("\n\nEvery rule and message is in the manual: " + manual + ".\n"))
      << help.out;
  EXPECT_EQ(help.err, "");
  // Broken at spaces to fit 80 columns, and nowhere else.
  std::string joined;
  for (std::size_t start = 0, end = 0; end != help.out.npos; start = end + 1) {
    end = help.out.find('\n', start);
    std::string line = help.out.substr(start, end - start);
    EXPECT_LE(line.size(), 79u) << line;
    EXPECT_FALSE(line.ends_with(" ")) << line;
    joined += line + (line.empty() || line.ends_with(".") || line.ends_with("]") ? "\n" : " ");
  }
  EXPECT_NE(joined.find("one report line: the address as four hex digits, the eight bytes, ($XX)"),
            std::string::npos)
      << joined;

  Result version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "hexcheck " HEXCHECK_VERSION "\n");
  EXPECT_EQ(version.err, "");
  EXPECT_FALSE(fs::exists(Report()));
}

TEST_F(EndToEndTest, OtherArgumentsAreUsageErrors) {
  WriteFile(Listing(), kListing);
  struct Case {
    std::vector<std::string> args;
    std::string unexpected;
  } cases[] = {
      {{"-x"}, "-x"},           {{"ASM.txt"}, "ASM.txt"}, {{"--help", "--version"}, "--version"},
      {{"-v", "--help"}, "-v"}, {{"-h", "-h"}, "-h"},     {{"-H"}, "-H"},
#ifndef _WIN32
      {{"/?"}, "/?"},
#endif
  };
  for (const Case& c : cases) {
    Result result = Run(c.args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err,
              "hexcheck: unexpected argument '" + c.unexpected + "' (see 'hexcheck --help')\n");
    EXPECT_EQ(result.out, "");
  }
  EXPECT_FALSE(fs::exists(Report()));
}

}  // namespace
