// The failures that end a run.
#ifndef HEXCHECK_RUN_FAILURE_H_
#define HEXCHECK_RUN_FAILURE_H_

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace MainMod {

/// Ends the run; what() is the message that follows "hexcheck: ", in the form
/// "FILE[:LINE]: what went wrong". A failure of one value on a listing line
/// also shows the line, in the lines of Excerpt().
class RunFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  RunFailure(const std::string& message, std::string excerpt)
      : std::runtime_error(message), excerpt_(std::move(excerpt)) {}

  /// The lines shown after what(), each without its line end; empty for none.
  const std::string& Excerpt() const { return excerpt_; }
  /// What the person is shown: what(), then the excerpt's lines.
  std::string Shown() const { return excerpt_.empty() ? what() : what() + ("\n" + excerpt_); }

 private:
  std::string excerpt_;
};

/// A listing line that cannot be checked; what() says why, perhaps with a
/// hint at what led to it, and the run adds the file name and line number.
class LineFailure : public std::runtime_error {
 public:
  /// Where the value that failed stands in the line: its first byte, counted
  /// from 0, and how many bytes it takes.
  struct Place {
    std::size_t Column = 0, Length = 0;
  };
  static constexpr Place kNoPlace{0, 0};

  explicit LineFailure(const std::string& reason, Place place = kNoPlace)
      : LineFailure(reason, {}, place) {}
  /// `hint` follows the reason in parentheses in what().
  LineFailure(const std::string& reason, const std::string& hint, Place place = kNoPlace)
      : std::runtime_error(hint.empty() ? reason : reason + " (" + hint + ")"),
        reason_size_(reason.size()),
        place_(place) {}

  /// what() without the hint.
  std::string_view Reason() const { return {what(), reason_size_}; }
  /// Whether the failure is of one value of the line, which ValuePlace gives.
  bool HasPlace() const { return place_.Length != 0; }
  Place ValuePlace() const { return place_; }

 private:
  std::size_t reason_size_;
  Place place_;
};

}  // namespace MainMod

#endif  // HEXCHECK_RUN_FAILURE_H_
