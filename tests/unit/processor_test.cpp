// Which fast forms this processor runs. Under an emulator of another
// processor the run names the form it is for in HEXCHECK_TEST_FAST_FORM, so
// that a run on the machine's own processor cannot pass for it.
#include "processor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fast/fast_lines.h"

namespace MainMod {
namespace {

TEST(ProcessorTest, FastStageRunsTheFormTheRunIsFor) {
  const FastForm form = FastFormOfThisProcessor();
  std::printf("the fast stage's form on this processor: %s\n", std::string(NameOf(form)).c_str());
  EXPECT_TRUE(CanRun(form));
  if (const char* expected = std::getenv("HEXCHECK_TEST_FAST_FORM")) {
    EXPECT_EQ(NameOf(form), expected);
  }
}

}  // namespace
}  // namespace MainMod
