// Starting a built program with the standard handles a test gives it, and
// waiting for it: the one way every test that runs a program does it.
#ifndef HEXCHECK_TESTS_PROGRAM_START_H_
#define HEXCHECK_TESTS_PROGRAM_START_H_

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/types.h>
#endif

#include <filesystem>
#include <string>
#include <vector>

namespace hexcheck_test {

#ifdef _WIN32

/// `arg` quoted the way the C runtime splits a command line back into arguments.
std::wstring QuotedArgument(const std::wstring& arg);

/// Opens `path` for a started program to inherit; INVALID_HANDLE_VALUE if that fails.
HANDLE OpenInheritable(const std::filesystem::path& path, DWORD access, DWORD disposition);

struct StandardHandles {
  HANDLE in, out, err;  // inheritable
};

/// Starts `program` in `dir` with `arguments` (quoted by the caller) after its
/// path. With `standard`, those become its standard handles; without, it gets
/// nothing but what Explorer gives a program (no standard handles, nothing
/// inherited). Returns false when it could not be started.
bool StartProgram(const std::filesystem::path& program, const std::wstring& arguments,
                  const std::filesystem::path& dir, const StandardHandles* standard,
                  PROCESS_INFORMATION& process);

/// Waits for `process` to exit, ending it once `timeoutMs` is up, and closes
/// its handles: its exit status, or -1 where it had none (ended, or died of an
/// exception, as 0xC0000005 and the like are no exit status).
int AwaitExit(const PROCESS_INFORMATION& process, DWORD timeoutMs = INFINITE);

#else

/// Starts `argv` (the program's path first) in `dir` with standard input from
/// `in` (the null device when -1) and standard output and error into the files
/// `outPath` and `errPath`, created or emptied. Only these three reach the
/// program, provided the caller's own descriptors are close-on-exec. Returns
/// its process id, or -1.
pid_t StartProgram(std::vector<std::string> argv, const std::filesystem::path& dir, int in,
                   const std::filesystem::path& outPath, const std::filesystem::path& errPath);

/// Waits for `pid` to end: its exit status, or -1 where it did not exit.
int AwaitExit(pid_t pid);

#endif

}  // namespace hexcheck_test

#endif  // HEXCHECK_TESTS_PROGRAM_START_H_
