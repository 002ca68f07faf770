// Runs one command and writes its wall time in seconds, its peak resident
// memory in KiB and its exit status, to standard output or with -o to FILE (so
// that they stay apart from the command's own output). A launcher of its own,
// because Linux starts the rusage peak of a forked child at the forking
// process's own: forked from a test or a big script, the figure would be theirs.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  const char* outPath = nullptr;
  char** command = argv + 1;
  if (argc > 2 && std::strcmp(argv[1], "-o") == 0) {
    outPath = argv[2];
    command = argv + 3;
  }
  if (*command == nullptr) {
    std::fprintf(stderr, "usage: time_run [-o FILE] COMMAND [ARGUMENT...]\n");
    return 2;
  }
  auto start = std::chrono::steady_clock::now();
  pid_t pid = ::fork();
  if (pid == 0) {
    ::execvp(command[0], command);
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid) {
    std::perror("time_run");
    return 1;
  }
  std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  std::FILE* out = outPath != nullptr ? std::fopen(outPath, "w") : stdout;
  if (out == nullptr) {
    std::perror(outPath);
    return 1;
  }
  std::fprintf(out, "%.6f %ld %d\n", seconds.count(), usage.ru_maxrss,
               WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  if (out != stdout ? std::fclose(out) != 0 : std::fflush(out) != 0) {
    std::perror(outPath != nullptr ? outPath : "time_run: standard output");
    return 1;
  }
  return 0;
}
