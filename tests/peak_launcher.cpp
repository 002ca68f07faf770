// Runs one program and writes its exit status and its peak resident memory in
// KiB to a file. A launcher of its own, because Linux starts the rusage peak of
// a forked child at the forking process's own: forked from the test process,
// the figure would be the test's, not the program's.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: peak_launcher PEAK_FILE PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  pid_t pid = ::fork();
  if (pid == 0) {
    ::execv(argv[2], argv + 2);
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid) {
    std::perror("peak_launcher");
    return 1;
  }
  std::FILE* peak = std::fopen(argv[1], "w");
  if (peak == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(peak, "%d %ld\n", WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
               usage.ru_maxrss);
  if (std::fclose(peak) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
