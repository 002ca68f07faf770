// The check run written as plainly as its rules read, line by line and step by
// step, with no speed in mind: the fuzz target and the tests hold the real one to it.
#ifndef HEXCHECK_TESTS_PLAIN_CHECK_RUN_H_
#define HEXCHECK_TESTS_PLAIN_CHECK_RUN_H_

#include <string>
#include <string_view>

namespace plain {

struct Outcome {
  std::string report;
  std::string failure;  // what follows "hexcheck: ", empty when the run went through
};

/// The report and failure that `listing` gives by the rules.
Outcome CheckRun(std::string_view listing);

}  // namespace plain

#endif  // HEXCHECK_TESTS_PLAIN_CHECK_RUN_H_
