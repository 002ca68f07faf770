// The failures that end a run.
#ifndef HEXCHECK_RUN_FAILURE_H_
#define HEXCHECK_RUN_FAILURE_H_

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace MainMod {

/// Ends the run; what() is the message that follows "hexcheck: ", in the form
/// "FILE[:LINE]: what went wrong".
class RunFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A listing line that cannot be checked; what() says why, perhaps with a
/// hint at what led to it, and the run adds the file name and line number.
class LineFailure : public std::runtime_error {
 public:
  explicit LineFailure(const std::string& reason) : LineFailure(reason, {}) {}
  /// `hint` follows the reason in parentheses in what().
  LineFailure(const std::string& reason, const std::string& hint)
      : std::runtime_error(hint.empty() ? reason : reason + " (" + hint + ")"),
        reason_size_(reason.size()) {}

  /// what() without the hint.
  std::string_view Reason() const { return {what(), reason_size_}; }

 private:
  std::size_t reason_size_;
};

}  // namespace MainMod

#endif  // HEXCHECK_RUN_FAILURE_H_
