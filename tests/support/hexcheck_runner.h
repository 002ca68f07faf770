// Runs the built hexcheck in a fresh temporary folder, as a person would.
#ifndef HEXCHECK_TESTS_HEXCHECK_RUNNER_H_
#define HEXCHECK_TESTS_HEXCHECK_RUNNER_H_

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/types.h>
#endif

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace hexcheck_test {

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, std::string_view bytes);

/// Symbolic links need extra rights on Windows: there the tests that make them skip.
#ifdef _WIN32
inline constexpr bool kCanMakeSymlinks = false;
#else
inline constexpr bool kCanMakeSymlinks = true;
#endif

/// Why a test of file permissions cannot run here, or nullptr when it can: root
/// reads and writes whatever the permissions say, and Windows has no POSIX bits.
const char* WhyPermissionsCannotBeTested();

/// How hexcheck names a file that does not exist: on Windows by the system's
/// own text, elsewhere by the C library's.
std::string MissingFileReason();

/// What hexcheck says, after "hexcheck: ", where `folder` holds no ASM.txt:
/// the reason and the folder, as the system names it.
std::string MissingListingMessage(const std::filesystem::path& folder);

#ifdef _WIN32
/// The system's own text for a Win32 error, without its line end.
std::string SystemReason(unsigned long error);
#endif

#ifndef _WIN32
/// Writes all of `bytes` to `fd`, through short writes and signals; false
/// once that fails, as when the reader has gone.
bool WriteAllTo(int fd, std::string_view bytes);

/// Opens the FIFO at `path` for writing once a reader has it open: -1 when
/// none comes within `patience`.
int OpenFifoForWriting(const std::filesystem::path& path, std::chrono::seconds patience);
#endif

#ifndef _WIN32
/// The command line that starts `program`, built here, with `args`: the
/// words of the emulator the tests run under first, where it is foreign.
std::vector<std::string> BuiltProgramArgv(const std::filesystem::path& program,
                                          const std::vector<std::string>& args = {});
#endif

/// What a run shows: exit status (-1 if it did not exit), standard output, standard error.
struct RunResult {
  int status = -1;
  std::string out, err;
};

/// A fixture with a fresh folder to run hexcheck in; removed afterwards. On
/// POSIX it sets LC_ALL=C, so that the messages are English.
class HexcheckFolderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  /// Runs hexcheck in the folder with `args`, standard input from the null
  /// device and standard output into `stdoutPath` (a file of the fixture's own
  /// when empty, whose bytes then come back in RunResult::out).
  RunResult Run(std::vector<std::string> args = {}, const std::string& stdoutPath = "");

#ifndef _WIN32
  /// Starts hexcheck in the folder without waiting for it, as Run does: its
  /// process id, or -1.
  pid_t StartInBackground();
#endif

  std::filesystem::path Listing() const {
    return dir_ / "ASM.txt";
  }
  std::filesystem::path Report() const {
    return dir_ / "result.txt";
  }

  /// Expects a failed run with `message` (without "hexcheck: "), no bell, and
  /// an old report left as it was.
  void ExpectFailureKeepingOldReport(const std::string& message);

  std::filesystem::path program_;  // the hexcheck that Run starts: the one built here
  std::filesystem::path root_;     // holds dir_ and the captured output
  std::filesystem::path dir_;      // the folder hexcheck runs in
};

}  // namespace hexcheck_test

#endif  // HEXCHECK_TESTS_HEXCHECK_RUNNER_H_
