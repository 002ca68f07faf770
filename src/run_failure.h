// The failures that end a run.
#ifndef HEXCHECK_RUN_FAILURE_H_
#define HEXCHECK_RUN_FAILURE_H_

#include <stdexcept>

namespace MainMod {

/// Ends the run; what() is the message that follows "hexcheck: ", in the form
/// "FILE[:LINE]: what went wrong".
class RunFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A listing line that cannot be checked; what() says why, and the run adds
/// the file name and line number.
class LineFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace MainMod

#endif  // HEXCHECK_RUN_FAILURE_H_
