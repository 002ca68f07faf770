// The whole check run in memory, as the tests and the fuzz target run it, and
// the sample listing most tests start from.
#ifndef HEXCHECK_TESTS_MEMORY_RUN_H_
#define HEXCHECK_TESTS_MEMORY_RUN_H_

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "check_run.h"

namespace hexcheck_test {

/// What a run gives: the report bytes and the failure message, if any.
struct RunOutcome {
  RunOutcome() = default;
  RunOutcome(std::string report_, std::string failure_, std::string excerpt_ = {},
             std::string warning_ = {})
      : report(std::move(report_)),
        failure(std::move(failure_)),
        excerpt(std::move(excerpt_)),
        warning(std::move(warning_)) {}
  std::string report;
  std::string failure;  // empty when the run went through
  std::string excerpt;  // the lines the failure shows after its message, or empty
  std::string warning;  // the warning of a run that went through, or empty
  bool operator==(const RunOutcome&) const = default;
};

/// What hexcheck shows on standard error for `outcome`, line ends included.
std::string StandardError(const RunOutcome& outcome);

std::ostream& operator<<(std::ostream& os, const RunOutcome& outcome);

/// `bytes` in double quotes, with a backslash escape for a quote, a backslash
/// and every byte outside printable ASCII: reports hold CR, LF and code 0.
std::string Quoted(std::string_view bytes);

/// Runs the check on `listing`, read in blocks of `blockSize` bytes, as Main
/// does: through ListingText, handing each line's outcome to `outcomes` if
/// given. A RunFailure ends up in the outcome; one without a message, or any
/// other exception, is a fault of the run and escapes as std::logic_error or as itself.
RunOutcome RunInMemory(std::string_view listing, std::size_t blockSize = MainMod::kListingBlockSize,
                       MainMod::LineOutcomes* outcomes = nullptr);

/// `listing` with each LF that does not follow a CR made CR LF: the twin whose
/// report, status and failing line a listing whose first line end is an LF has.
std::string WithCrBeforeLoneLfs(std::string_view listing);

/// A title, a blank line, clean lines, a flagged line, a lower-case short
/// line and a break, with CR LF line ends; and its report.
inline constexpr std::string_view kSampleListing =
    "DEMO LOADER\r\n"
    "\r\n"
    "0300: A9 00 8D 20 C0 60 EA EA\r\n"
    "0308: 8D 88 B0 0B 8B 18 3B 00\r\n"
    "0310: a9 0d\r\n"
    "0400: 20 ED FD\r\n"
    "0408: 4C 00 03\r\n";
inline constexpr std::string_view kSampleReport =
    "0300 : A9 00 8D 20 C0 60 EA EA ($A4) \r\n"
    "0308 : 8D 88 B0 0B 8B 18 3B 00 ($16)  {8x} {x8} {xB}\r\n"
    "0310 : A9 0D 00 00 00 00 00 00 ($A4)?\r\n"
    "0400 : 20 ED FD 00 00 00 00 00 ($30) \r\n"
    "#########################\r\n"
    "\r\n"
    "0408 : 4C 00 03 00 00 00 00 00 ($4F) \r\n";

}  // namespace hexcheck_test

#endif  // HEXCHECK_TESTS_MEMORY_RUN_H_
