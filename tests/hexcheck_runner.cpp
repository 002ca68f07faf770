#include "hexcheck_runner.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace hexcheck_test {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

void HexcheckFolderTest::SetUp() {
  std::string pattern = (fs::temp_directory_path() / "hexcheck-e2e-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  root_ = pattern;
  dir_ = root_ / "work";
  fs::create_directory(dir_);
}

void HexcheckFolderTest::TearDown() {
  std::error_code ignored;
  fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(root_, ignored);
}

RunResult HexcheckFolderTest::Run(std::vector<std::string> args, const std::string& stdoutPath) {
  fs::path outPath = stdoutPath.empty() ? root_ / "stdout" : fs::path(stdoutPath);
  fs::path errPath = root_ / "stderr";
  pid_t pid = ::fork();
  if (pid == 0) {
    int in = ::open("/dev/null", O_RDONLY);
    int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || ::chdir(dir_.c_str()) != 0)
      ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    std::vector<char*> argv{const_cast<char*>(HEXCHECK_PATH)};
    for (std::string& arg : args)
      argv.push_back(arg.data());
    argv.push_back(nullptr);
    ::execv(HEXCHECK_PATH, argv.data());
    ::_exit(127);
  }
  RunResult result;
  int status = 0;
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
    result.status = WEXITSTATUS(status);
  }
  if (stdoutPath.empty())
    result.out = ReadFile(outPath);
  result.err = ReadFile(errPath);
  return result;
}

void HexcheckFolderTest::ExpectFailureKeepingOldReport(const std::string& message) {
  WriteFile(Report(), "old report\r\n");
  RunResult result = Run();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "hexcheck: " + message + "\n");
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(ReadFile(Report()), "old report\r\n");
}

}  // namespace hexcheck_test
