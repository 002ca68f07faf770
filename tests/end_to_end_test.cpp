// Runs the built hexcheck in a fresh folder and compares everything a person sees.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the \r\n of a report as it is on disk. A file that cannot be opened reads as
// "", just like an empty one, so a test that must tell the two apart asks fs::exists.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ASSERT_TRUE returns only from this helper, which is why it is void: the calling test goes on
// after a failed write, with the failure recorded.
void WriteFile(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

struct Result {
  // Stays -1 when the program could not be started or was ended by a signal; an exit status lies
  // in 0 to 255, so the two cannot be confused.
  int status = -1;
  std::string out, err;
};

class EndToEndTest : public ::testing::Test {
 protected:
  // mkdtemp puts the folder's real name over the X's in place, so `pattern` must be a writable
  // string. The program works in the subfolder dir_, while its captured output goes to root_,
  // where it cannot be mistaken for a file the program made.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "hexcheck-e2e-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    dir_ = root_ / "work";
    fs::create_directory(dir_);
  }
  void TearDown() override {
    std::error_code ignored;
    // Owner permissions come back first, since a folder without them cannot be emptied. Both calls
    // take an error_code, so a failed clean-up neither throws nor fails the test.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root_, ignored);
  }

  /// Runs hexcheck in the folder, with `stdoutPath` as its standard output.
  Result Run(std::vector<std::string> args = {}, std::string stdoutPath = "") {
    fs::path outPath = stdoutPath.empty() ? root_ / "stdout" : fs::path(stdoutPath);
    fs::path errPath = root_ / "stderr";
    // From here two processes run: the child sets up its own files and folder and becomes
    // hexcheck, while the parent skips the block and waits. The chdir therefore never moves the
    // test process itself.
    pid_t pid = ::fork();
    if (pid == 0) {
      int in = ::open("/dev/null", O_RDONLY);
      int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      // 126 stands for a failed setup and 127 for a failed execv, so neither looks like the 0, 1
      // or 2 the tests expect. _exit leaves without flushing the stdio buffers copied from the
      // test process, whose text would otherwise appear twice.
      if (in < 0 || out < 0 || err < 0 || ::chdir(dir_.c_str()) != 0)
        ::_exit(126);
      ::dup2(in, 0);
      ::dup2(out, 1);
      ::dup2(err, 2);
      // execv wants pointers to non-const char but does not write through them, hence the cast. It
      // runs after the chdir, so a relative HEXCHECK_PATH would be looked up from the work folder.
      std::vector<char*> argv{const_cast<char*>(HEXCHECK_PATH)};
      for (std::string& arg : args)
        argv.push_back(arg.data());
      argv.push_back(nullptr);
      ::execv(HEXCHECK_PATH, argv.data());
      ::_exit(127);
    }
    Result result;
    int status = 0;
    // The check of `pid` comes first because waitpid given the -1 of a failed fork would wait for
    // any child. A program ended by a signal fails WIFEXITED and leaves the status at -1.
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
      result.status = WEXITSTATUS(status);
    }
    // Output sent to a path of the caller's is not read back and `out` stays empty: reading
    // /dev/full, for one, yields zero bytes without end.
    if (stdoutPath.empty())
      result.out = ReadFile(outPath);
    result.err = ReadFile(errPath);
    return result;
  }

  fs::path Listing() const { return dir_ / "ASM.txt"; }
  fs::path Report() const { return dir_ / "result.txt"; }

  /// Expects a failed run with `message`, no bell, and an old report left as it was.
  void ExpectFailureKeepingOldReport(const std::string& message) {
    // The old report is there before the run, so a program that emptied its report before noticing
    // the failure would be caught by the last expectation.
    WriteFile(Report(), "old report\r\n");
    Result result = Run();
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "hexcheck: " + message + "\n");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(ReadFile(Report()), "old report\r\n");
  }

  fs::path root_, dir_;
};

// Mixes the cases that shape a report: a title and a blank line, full and short records, small hex
// letters, and gaps between addresses.
constexpr std::string_view kListing =
    "DEMO LOADER\r\n"
    "\r\n"
    "0300: A9 00 8D 20 C0 60 EA EA\r\n"
    "0308: 8D 88 B0 0B 8B 18 3B 00\r\n"
    "0310: a9 0d\r\n"
    "0400: 20 ED FD\r\n"
    "0408: 4C 00 03\r\n";

// Must match byte for byte, including the space or '?' before each line end. The value after '$'
// is the XOR of the eight bytes, with missing ones as 00: A9 ^ 0D = A4 at 0310. That line has its
// '?' from the small letters in the listing, though the report shows capitals.
constexpr std::string_view kReport =
    "0300 : A9 00 8D 20 C0 60 EA EA ($A4) \r\n"
    "0308 : 8D 88 B0 0B 8B 18 3B 00 ($16)  {8x} {x8} {xB}\r\n"
    "0310 : A9 0D 00 00 00 00 00 00 ($A4)?\r\n"
    "0400 : 20 ED FD 00 00 00 00 00 ($30) \r\n"
    "#########################\r\n"
    "\r\n"
    "0408 : 4C 00 03 00 00 00 00 00 ($4F) \r\n";

TEST_F(EndToEndTest, WritesTheReportAndRingsTheBell) {
  WriteFile(Listing(), kListing);
  WriteFile(Report(), std::string(10000, 'x'));  // an old, longer report is emptied first
  Result result = Run();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "\a");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(ReadFile(Report()), kReport);
  EXPECT_EQ(ReadFile(Listing()), kListing);
}

TEST_F(EndToEndTest, EmptyListingGivesEmptyReport) {
  WriteFile(Listing(), "");
  Result result = Run();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "\a");
  EXPECT_EQ(ReadFile(Report()), "");
}

// The first run has no old report and shows that none is created; the helper then repeats the
// failure with one in place.
TEST_F(EndToEndTest, MissingListingFailsBeforeTheReportIsCreated) {
  Result result = Run();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "hexcheck: ASM.txt: No such file or directory\n");
  EXPECT_EQ(result.out, "");
  EXPECT_FALSE(fs::exists(Report()));
  ExpectFailureKeepingOldReport("ASM.txt: No such file or directory");
}

TEST_F(EndToEndTest, ListingThatIsAFolderFailsBeforeTheReportIsTouched) {
  fs::create_directory(Listing());
  ExpectFailureKeepingOldReport("ASM.txt: Is a directory");
}

TEST_F(EndToEndTest, ReportThatIsTheListingFailsAndLeavesBothAlone) {
  WriteFile(Listing(), kListing);
  // The link's target is relative to the link's own folder, so it names the listing beside it. The
  // two paths differ as text, and only following the link shows that they are one file.
  fs::create_symlink("ASM.txt", Report());
  Result result = Run();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "hexcheck: result.txt: is the same file as ASM.txt\n");
  EXPECT_EQ(ReadFile(Listing()), kListing);

  // Removing the symbolic link leaves its target alone. A hard link is a second name for the same
  // file with no link to follow, so the program has to compare the files' identity.
  fs::remove(Report());
  fs::create_hard_link(Listing(), Report());
  EXPECT_EQ(Run().err, "hexcheck: result.txt: is the same file as ASM.txt\n");
  EXPECT_EQ(ReadFile(Listing()), kListing);
}

// The title counts as a line, which makes the bad one number 3. The record before it reaches the
// report, while 0310 after it does not.
TEST_F(EndToEndTest, BadLineFailsWithItsNumberKeepingTheReportSoFar) {
  WriteFile(Listing(), "TITLE\r\n0300: 01\r\n0308: 01 1A9\r\n0310: 01\r\n");
  Result result = Run();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "hexcheck: ASM.txt:3: byte value 1A9 does not fit in a byte\n");
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(ReadFile(Report()), "0300 : 01 00 00 00 00 00 00 00 ($01) \r\n");
}

// /dev/full can be opened but refuses every write for lack of space, so the failure comes while
// writing the report, not when opening it.
TEST_F(EndToEndTest, FullDiskIsAFailureWithoutBell) {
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

// Only the bell goes to standard output, so the report is already complete when the run fails.
TEST_F(EndToEndTest, BellThatCannotBeWrittenIsAFailure) {
  WriteFile(Listing(), kListing);
  Result result = Run({}, "/dev/full");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "hexcheck: standard output: No space left on device\n");
  EXPECT_EQ(ReadFile(Report()), kReport);
}

TEST_F(EndToEndTest, HelpAndVersionOpenNoFile) {
  // No listing exists here, so a run that tried to read one would fail instead of ending with
  // status 0.
  Result help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  // rfind with position 0 can match only at the start, which makes this a "begins with" test.
  EXPECT_EQ(help.out.rfind("usage: hexcheck", 0), 0u);
  EXPECT_NE(help.out.find("ASM.txt"), std::string::npos);
  EXPECT_NE(help.out.find("result.txt"), std::string::npos);
  EXPECT_EQ(help.err, "");

  Result version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  // HEXCHECK_VERSION has to be a string literal, as it is joined with its neighbours at compile
  // time.
  EXPECT_EQ(version.out, "hexcheck " HEXCHECK_VERSION "\n");
  EXPECT_EQ(version.err, "");
  EXPECT_FALSE(fs::exists(Report()));
}

TEST_F(EndToEndTest, OtherArgumentsAreUsageErrors) {
  WriteFile(Listing(), kListing);
  struct Case {
    std::vector<std::string> args;
    // The argument the message must name: the second one in {"--help", "--version"}, though --help
    // is accepted alone, and the first in {"-v", "--help"}.
    std::string unexpected;
  } cases[] = {
      {{"-x"}, "-x"},
      {{"ASM.txt"}, "ASM.txt"},
      {{"--help", "--version"}, "--version"},
      {{"-v", "--help"}, "-v"},
  };
  for (const Case& c : cases) {
    Result result = Run(c.args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err,
              "hexcheck: unexpected argument '" + c.unexpected + "' (see 'hexcheck --help')\n");
    EXPECT_EQ(result.out, "");
  }
  // A valid listing was in place for each case, so a run that had gone ahead despite the bad
  // argument would have left a report.
  EXPECT_FALSE(fs::exists(Report()));
}

}  // namespace
