/*
 * Launches a child process and turns its end into one int, through CreateProcessW on Windows and
 * through fork and execv elsewhere. On Windows the wait closes the process and thread handles, so
 * a started process can be awaited only once. Elsewhere the child opens its own output files after
 * the fork, so a failed setup reaches the caller only as exit status 126 or 127 from the wait.
 */
#include "program_start.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdio>

namespace hexcheck_test {

namespace fs = std::filesystem;

#ifdef _WIN32

std::wstring QuotedArgument(const std::wstring& arg) {
  // An empty argument needs its quotes too: without them it would vanish from the command line.
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos)
    return arg;
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are special only before a quote: one backslash and a quote become three
    // backslashes and the quote, while the one in a\b stays single.
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  // Backslashes at the end meet the closing quote, so they are doubled to keep it from being read
  // as a literal one.
  quoted.append(2 * backslashes, L'\\');
  return quoted + L"\"";
}

HANDLE OpenInheritable(const fs::path& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       &inherit, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool StartProgram(const fs::path& program, const std::wstring& arguments, const fs::path& dir,
                  const StandardHandles* standard, PROCESS_INFORMATION& process) {
  // CreateProcessW may write into the command line, so it gets a string of its own.
  std::wstring commandLine =
      QuotedArgument(program.wstring()) + (arguments.empty() ? L"" : L" " + arguments);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (standard != nullptr) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = standard->in;
    startup.hStdOutput = standard->out;
    startup.hStdError = standard->err;
  }
  process = {};
  return ::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr,
                          standard != nullptr, 0, nullptr, dir.c_str(), &startup, &process) != 0;
}

int AwaitExit(const PROCESS_INFORMATION& process, DWORD timeoutMs) {
  int status = -1;
  if (::WaitForSingleObject(process.hProcess, timeoutMs) == WAIT_OBJECT_0) {
    DWORD code = 0;
    // A code from 0x80000000 up would turn negative as an int, so it is reported and -1 stays.
    if (::GetExitCodeProcess(process.hProcess, &code) && code < 0x80000000u)
      status = static_cast<int>(code);
    else
      std::fprintf(stderr, "the program ended with code 0x%08lX\n",
                   static_cast<unsigned long>(code));
  } else {
    std::fprintf(stderr, "the program did not end within %lu ms, and was ended\n",
                 static_cast<unsigned long>(timeoutMs));
    ::TerminateProcess(process.hProcess, 255);
    ::WaitForSingleObject(process.hProcess, timeoutMs);
  }
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return status;
}

#else

pid_t StartProgram(std::vector<std::string> argv, const fs::path& dir, int in,
                   const fs::path& outPath, const fs::path& errPath) {
  std::vector<char*> args;
  for (std::string& arg : argv)
    args.push_back(arg.data());
  args.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    if (in < 0)
      in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // The directory changes only after the opens, so relative output paths start from the caller's
    // directory, but a relative program path from `dir`.
    if (in < 0 || out < 0 || err < 0 || ::chdir(dir.c_str()) != 0)
      ::_exit(126);
    // The copies dup2 makes are not close-on-exec: only these three stay open.
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  return pid;
}

int AwaitExit(pid_t pid) {
  int status = 0;
  // waitpid would take -1, a failed fork, as any child, hence the test first.
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
    return WEXITSTATUS(status);
  return -1;
}

#endif

}  // namespace hexcheck_test
