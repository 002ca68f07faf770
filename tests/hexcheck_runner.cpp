/*
 * Runs the hexcheck program as a separate process for the tests and collects its exit status and
 * output, on Windows and on POSIX systems. Each test gets a fresh root folder from SetUp, with a
 * "work" folder inside it where the program runs; the captured output lies beside that folder, not
 * in it. Run passes the paths to RunProgram, which has one form per platform, and reads the
 * captured files once the process has ended. On POSIX, StartProgram does the launching for both
 * Run and StartInBackground, and only Run waits.
 */
#include "hexcheck_runner.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace hexcheck_test {

namespace fs = std::filesystem;

// A file that cannot be opened gives "", the same as an empty one. Binary mode keeps \r\n from
// being turned into \n on Windows.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

// Null means that permissions can be tested; otherwise the text gives the reason they cannot. The
// effective user is asked for, since that is the one the system checks file access against.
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
  // With IGNORE_INSERTS, placeholders such as %1 stay in the text, as no arguments are passed to
  // fill them. A failed call returns 0 and so gives an empty string.
  DWORD length = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, error, 0, text, sizeof text, nullptr);
  // System messages end in a line break, which would spoil a comparison with one line of output.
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

// write may take fewer bytes than offered: if it takes 4 of 10, the loop goes on with the other 6.
// A call interrupted by a signal is repeated, and a result of 0 counts as failure, so the loop
// cannot spin without progress.
bool WriteAllTo(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}
#endif

namespace {

#ifdef _WIN32

fs::path MakeFreshFolder() {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    fs::path path =
        fs::temp_directory_path() / ("hexcheck-e2e-" + std::to_string(::GetCurrentProcessId()) +
                                     "-" + std::to_string(counter++));
    // create_directory returns false where the folder exists already, left by an earlier run
    // perhaps, and the next number is tried. The process id keeps test processes running side by
    // side apart.
    if (fs::create_directory(path))
      return path;
  }
  return {};
}

/// Quotes `arg` the way the C runtime splits a command line back into arguments.
std::wstring QuotedArgument(const std::wstring& arg) {
  // Backslashes are special only before a quote, so an argument without blanks or quotes can go as
  // it is. An empty one must be quoted, or it would vanish from the command line.
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos)
    return arg;
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled and one more escapes the quote itself: two before it
    // become 2 * 2 + 1 = 5. Before another character they stay as they are.
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  // Backslashes at the end come before the closing quote, so they are doubled to keep them from
  // escaping it.
  quoted.append(2 * backslashes, L'\\');
  return quoted + L"\"";
}

HANDLE OpenInheritable(const fs::path& path, DWORD access, DWORD disposition) {
  // TRUE makes the handle inheritable; without it the child could not use the handle as a standard
  // stream.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       &inherit, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

int RunProgram(const fs::path& program, const std::vector<std::string>& args, const fs::path& dir,
               const fs::path& outPath, const fs::path& errPath) {
  HANDLE in = OpenInheritable(L"NUL", GENERIC_READ, OPEN_EXISTING);
  HANDLE out = OpenInheritable(outPath, GENERIC_WRITE, CREATE_ALWAYS);
  HANDLE err = OpenInheritable(errPath, GENERIC_WRITE, CREATE_ALWAYS);
  int status = -1;
  if (in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE) {
    // CreateProcessW may write to the command line it is given, so this has to be a string of our
    // own. It begins with the program, which the child sees as its argument 0.
    std::wstring commandLine = QuotedArgument(program.wstring());
    for (const std::string& arg : args)
      commandLine += L" " + QuotedArgument(fs::path(arg).wstring());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    if (::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                         dir.c_str(), &startup, &process)) {
      DWORD code = 0;
      ::WaitForSingleObject(process.hProcess, INFINITE);
      // Exception codes (0xC0000005 and the like) are no exit status.
      if (::GetExitCodeProcess(process.hProcess, &code) && code < 0x80000000u)
        status = static_cast<int>(code);
      else
        std::fprintf(stderr, "%ls ended with code 0x%08lX\n", program.c_str(),
                     static_cast<unsigned long>(code));
      ::CloseHandle(process.hThread);
      ::CloseHandle(process.hProcess);
    }
  }
  // Reached on success and failure alike, and skips the files that did not open. The child has its
  // own inherited copies.
  for (HANDLE handle : {in, out, err}) {
    if (handle != INVALID_HANDLE_VALUE)
      ::CloseHandle(handle);
  }
  return status;
}

#else

fs::path MakeFreshFolder() {
  std::string pattern = (fs::temp_directory_path() / "hexcheck-e2e-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr)
    return {};
  return pattern;
}

// The emulator's path and options, each followed by a comma, when the program is foreign.
#ifndef HEXCHECK_EMULATOR
#define HEXCHECK_EMULATOR
#endif

pid_t StartProgram(const fs::path& program, const std::vector<std::string>& args,
                   const fs::path& dir, const fs::path& outPath, const fs::path& errPath) {
  // The macro's text ends in a comma, so an emulator and its options become the first elements and
  // the program follows them. When it is empty, the program itself is element 0, which is what
  // execv runs.
  std::vector<std::string> argvText{HEXCHECK_EMULATOR program.string()};
  argvText.insert(argvText.end(), args.begin(), args.end());
  // These point into the strings of argvText, which must not change from here on. Both are built
  // before the fork, so the child allocates no memory before execv.
  std::vector<char*> argv;
  for (std::string& arg : argvText)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    int in = ::open("/dev/null", O_RDONLY);
    int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The files are opened before the chdir, so a relative output path counts from the test's
    // folder, not from the program's.
    if (in < 0 || out < 0 || err < 0 || ::chdir(dir.c_str()) != 0)
      ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

int RunProgram(const fs::path& program, const std::vector<std::string>& args, const fs::path& dir,
               const fs::path& outPath, const fs::path& errPath) {
  pid_t pid = StartProgram(program, args, dir, outPath, errPath);
  int status = 0;
  // A failed fork gives -1, which waitpid would take as "any child", so `pid` is checked first. An
  // end by signal also falls through to -1.
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
    return WEXITSTATUS(status);
  return -1;
}

#endif

}  // namespace

void HexcheckFolderTest::SetUp() {
  root_ = MakeFreshFolder();
  // Stops before dir_ is built: from an empty root it would be the relative path "work", in
  // whatever folder the tests run in.
  ASSERT_FALSE(root_.empty());
  dir_ = root_ / "work";
  fs::create_directory(dir_);
}

void HexcheckFolderTest::TearDown() {
  std::error_code ignored;
  // A test may have taken permissions away, and a folder closed to its owner cannot be emptied.
  // Errors are ignored, so clean-up does not fail a test.
  fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(root_, ignored);
}

RunResult HexcheckFolderTest::Run(std::vector<std::string> args, const std::string& stdoutPath) {
  fs::path outPath = stdoutPath.empty() ? root_ / "stdout" : fs::path(stdoutPath);
  fs::path errPath = root_ / "stderr";
  RunResult result;
  // The path is made absolute because the program starts in dir_, from where a relative one would
  // no longer lead to it.
  result.status = RunProgram(fs::absolute(HEXCHECK_PATH), args, dir_, outPath, errPath);
  if (stdoutPath.empty())
    result.out = ReadFile(outPath);
  result.err = ReadFile(errPath);
  return result;
}

#ifndef _WIN32
// Returns while the program may still be running, so the caller has to wait for the process. The
// result is -1 if the fork failed.
pid_t HexcheckFolderTest::StartInBackground() {
  return StartProgram(fs::absolute(HEXCHECK_PATH), {}, dir_, root_ / "stdout", root_ / "stderr");
}
#endif

void HexcheckFolderTest::ExpectFailureKeepingOldReport(const std::string& message) {
  // Written before the run, so that the last expectation shows whether the failing program touched
  // it.
  WriteFile(Report(), "old report\r\n");
  RunResult result = Run();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "hexcheck: " + message + "\n");
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(ReadFile(Report()), "old report\r\n");
}

}  // namespace hexcheck_test
