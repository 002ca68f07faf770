// The form of the fast stage in the programs these tests start, as they start
// hexcheck. Under an emulator of another processor the run names the form it
// is for in HEXCHECK_TEST_FAST_FORM: a program started on the machine's own
// processor instead must not pass for one run on the emulated one.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "hexcheck_runner.h"
#include "program_start.h"

namespace {

using FastFormTest = hexcheck_test::HexcheckFolderTest;

TEST_F(FastFormTest, ProgramsStartedByTheTestsRunTheFormTheRunIsFor) {
#ifdef _WIN32
  GTEST_SKIP() << "the processors without SSSE3 or AVX2 are emulated on Linux";
#else
  const int status = hexcheck_test::AwaitExit(
      hexcheck_test::StartProgram(hexcheck_test::BuiltProgramArgv(HEXCHECK_FAST_FORM_PATH), dir_,
                                  -1, root_ / "stdout", root_ / "stderr"));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(hexcheck_test::ReadFile(root_ / "stderr"), "");
  std::string form = hexcheck_test::ReadFile(root_ / "stdout");
  std::printf("the programs these tests start run the fast stage's form: %s", form.c_str());
  if (const char* expected = std::getenv("HEXCHECK_TEST_FAST_FORM")) {
    EXPECT_EQ(form, std::string(expected) + "\n");
  }
#endif
}

}  // namespace
