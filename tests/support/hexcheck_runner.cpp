/*
 * Runs the built hexcheck as a child process in a throwaway folder and brings back its exit
 * status, output and error text. SetUp makes root_ with the working folder dir_ inside it and has
 * to succeed before Run is called; TearDown deletes both. Run sends the child's two output streams
 * to files in root_, so the working folder isn't littered with them, waits for the exit, and only
 * then reads the files back. Windows and POSIX have their own ways to make the folder and start
 * the program, and the fixture's methods sit on top of either.
 */
#include "hexcheck_runner.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

#include "program_start.h"

namespace hexcheck_test {

namespace fs = std::filesystem;

// Reads raw bytes, so CR LF arrives unchanged on Windows too. A file that can't be opened gives an
// empty string, not an error.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // ASSERT_TRUE leaves this function only: the test is marked as failed, but its caller goes on.
  ASSERT_TRUE(out.good()) << path;
}

const char* WhyPermissionsCannotBeTested() {
#ifdef _WIN32
  return "Windows has no POSIX permission bits";
#else
  return ::geteuid() == 0 ? "root reads and writes whatever the permissions say" : nullptr;
#endif
}

#ifdef _WIN32
std::string SystemReason(unsigned long error) {
  char text[512] = {};
  // Inserts are ignored because no arguments are passed for them. If the call fails, the length is
  // 0 and the text comes back empty.
  DWORD length = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, error, 0, text, sizeof text, nullptr);
  while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r'))
    --length;
  return std::string(text, length);
}

std::string MissingFileReason() {
  return SystemReason(ERROR_FILE_NOT_FOUND);
}
#else
std::string MissingFileReason() {
  return "No such file or directory";
}

bool WriteAllTo(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    // A signal came before any byte was written, so the same bytes are tried again.
    if (n < 0 && errno == EINTR)
      continue;
    // Zero counts as failure too, or the loop could spin without progress.
    if (n <= 0)
      return false;
    // A short write takes off only what was accepted: 4 of 10 bytes written leaves 6 for the next
    // turn.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

int OpenFifoForWriting(const fs::path& path, std::chrono::seconds patience) {
  auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    // With O_NONBLOCK, opening a FIFO that has no reader fails at once with ENXIO; a blocking open
    // would wait without regard to `patience`.
    int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    // Once a reader is there, the flag is cleared, so that later writes wait for room in the pipe
    // and don't fail with EAGAIN.
    if (fd >= 0) {
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      return fd;
    }
    // Only ENXIO is worth waiting for; any other error ends the wait at once. The clock is read
    // after a failed try, so even a patience of zero gets one try.
    if (errno != ENXIO || std::chrono::steady_clock::now() > deadline)
      return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}
#endif

namespace {

#ifdef _WIN32

// The process id keeps test programs running side by side apart, and the counter keeps the
// fixtures of one program apart. create_directory returns false for a folder that exists already,
// and then the next number is tried; after 1000 tries the path is empty, which SetUp checks.
fs::path MakeFreshFolder() {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    fs::path path =
        fs::temp_directory_path() / ("hexcheck-e2e-" + std::to_string(::GetCurrentProcessId()) +
                                     "-" + std::to_string(counter++));
    if (fs::create_directory(path))
      return path;
  }
  return {};
}

// Gives -1 when a handle can't be opened or the program doesn't start. The handles opened here are
// closed on every such path, after the wait.
int RunProgram(const fs::path& program, const std::vector<std::string>& args, const fs::path& dir,
               const fs::path& outPath, const fs::path& errPath) {
  StandardHandles standard{OpenInheritable(L"NUL", GENERIC_READ, OPEN_EXISTING),
                           OpenInheritable(outPath, GENERIC_WRITE, CREATE_ALWAYS),
                           OpenInheritable(errPath, GENERIC_WRITE, CREATE_ALWAYS)};
  int status = -1;
  if (standard.in != INVALID_HANDLE_VALUE && standard.out != INVALID_HANDLE_VALUE &&
      standard.err != INVALID_HANDLE_VALUE) {
    std::wstring arguments;
    for (const std::string& arg : args)
      arguments += (arguments.empty() ? L"" : L" ") + QuotedArgument(fs::path(arg).wstring());
    PROCESS_INFORMATION process;
    if (StartProgram(program, arguments, dir, &standard, process))
      status = AwaitExit(process);
  }
  for (HANDLE handle : {standard.in, standard.out, standard.err}) {
    if (handle != INVALID_HANDLE_VALUE)
      ::CloseHandle(handle);
  }
  return status;
}

#else

fs::path MakeFreshFolder() {
  // mkdtemp overwrites the six X's in place, so the pattern must be a writable string; afterwards
  // it holds the real name.
  std::string pattern = (fs::temp_directory_path() / "hexcheck-e2e-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr)
    return {};
  return pattern;
}

// The emulator's path and options, each followed by a comma, when the program is foreign.
#ifndef HEXCHECK_EMULATOR
#define HEXCHECK_EMULATOR
#endif

#endif

}  // namespace

#ifndef _WIN32
std::vector<std::string> BuiltProgramArgv(const fs::path& program,
                                          const std::vector<std::string>& args) {
  // The path is made absolute because the child starts in another folder, where a relative one
  // would lead elsewhere.
  std::vector<std::string> argv{HEXCHECK_EMULATOR fs::absolute(program).string()};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}
#endif

// `folder` must exist, since canonical throws otherwise. It also resolves symbolic links, so a
// temporary folder reached through a link is named by its real path.
std::string MissingListingMessage(const fs::path& folder) {
  return "ASM.txt: " + MissingFileReason() + " (looked in " + fs::canonical(folder).string() + ")";
}

void HexcheckFolderTest::SetUp() {
#ifndef _WIN32
  // Messages in English, whatever the language of the shell the tests run from.
  ::setenv("LC_ALL", "C", 1);
#endif
  program_ = HEXCHECK_PATH;
  root_ = MakeFreshFolder();
  // Stops here on an empty path: dir_ would otherwise become a plain "work" in the current folder
  // of the tests.
  ASSERT_FALSE(root_.empty());
  dir_ = root_ / "work";
  fs::create_directory(dir_);
}

void HexcheckFolderTest::TearDown() {
  std::error_code ignored;
  // A test may have taken rights away from dir_; the owner gets them back first, or its contents
  // could not be deleted. Errors are ignored in both steps.
  fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(root_, ignored);
}

RunResult HexcheckFolderTest::Run(std::vector<std::string> args, const std::string& stdoutPath) {
  fs::path outPath = stdoutPath.empty() ? root_ / "stdout" : fs::path(stdoutPath);
  fs::path errPath = root_ / "stderr";
  RunResult result;
#ifdef _WIN32
  result.status = RunProgram(fs::absolute(program_), args, dir_, outPath, errPath);
#else
  result.status =
      AwaitExit(StartProgram(BuiltProgramArgv(program_, args), dir_, -1, outPath, errPath));
#endif
  if (stdoutPath.empty())
    result.out = ReadFile(outPath);
  result.err = ReadFile(errPath);
  return result;
}

#ifndef _WIN32
// The caller has to wait for the process: neither this method nor TearDown does.
pid_t HexcheckFolderTest::StartInBackground() {
  return StartProgram(BuiltProgramArgv(program_), dir_, -1, root_ / "stdout", root_ / "stderr");
}
#endif

// The old text is unlike any report line, so finding it unchanged shows that the failed run did
// not write there.
void HexcheckFolderTest::ExpectFailureKeepingOldReport(const std::string& message) {
  WriteFile(Report(), "old report\r\n");
  RunResult result = Run();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "hexcheck: " + message + "\n");
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(ReadFile(Report()), "old report\r\n");
}

}  // namespace hexcheck_test
