// Runs one command and writes its wall time in seconds, its peak resident
// memory in KiB and its exit status, to standard output or with -o to FILE (so
// that they stay apart from the command's own output). With -w FILE the child
// opens FILE as its standard output, created or emptied, before it starts the
// command, as a shell does for `command > FILE`: a shell line timed without a
// shell's own start. A launcher of its own, because Linux starts the rusage
// peak of a forked child at the forking process's own: forked from a test or a
// big script, the figure would be theirs.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

int main(int, char** argv) {
  const char* outPath = nullptr;
  const char* childOutPath = nullptr;
  char** command = argv + 1;
  while (*command != nullptr &&
         (std::strcmp(*command, "-o") == 0 || std::strcmp(*command, "-w") == 0) &&
         command[1] != nullptr) {
    (command[0][1] == 'o' ? outPath : childOutPath) = command[1];
    command += 2;
  }
  if (*command == nullptr || **command == '-') {
    std::fprintf(stderr, "usage: time_run [-o FILE] [-w FILE] COMMAND [ARGUMENT...]\n");
    return 2;
  }
  auto start = std::chrono::steady_clock::now();
  pid_t pid = ::fork();
  if (pid == 0) {
    if (childOutPath != nullptr) {
      int fd = ::open(childOutPath, O_WRONLY | O_CREAT | O_TRUNC, 0666);
      if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0) {
        std::perror(childOutPath);
        ::_exit(126);
      }
      ::close(fd);
    }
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
