// The check run written as plainly as its rules read, line by line and step by
// step, with no speed in mind: the fuzz target and the tests hold the real one to it.
#ifndef HEXCHECK_TESTS_PLAIN_CHECK_RUN_H_
#define HEXCHECK_TESTS_PLAIN_CHECK_RUN_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plain {

struct Outcome {
  std::string report;
  std::string failure;  // what follows "hexcheck: ", empty when the run went through
  std::string excerpt;  // the failing line and the mark under its value, where it has one
  std::string warning;  // what follows "hexcheck: " for a run that went through, or empty
};

/// The report, failure and warning that `listing` gives by the rules.
Outcome CheckRun(std::string_view listing);

// The steps of the rules, for the fuzz target, which holds the run's report to them piece by piece.

/// Whether a lone LF ends the lines of `listing`: where its first CR or LF is an LF.
bool LoneLineFeedEndsLines(std::string_view listing);

/// One listing line: where it starts in the listing, and its text without its line end.
struct Line {
  std::size_t start;
  std::string_view text;
};

/// The lines of `listing` after a UTF-8 byte-order mark at its start, ended
/// at CR, CR LF and, where `loneLineFeedEnds`, a lone LF.
std::vector<Line> SplitLines(std::string_view listing, bool loneLineFeedEnds);

/// The hex digits read from `text`, upper case and without leading zeros ("" for the value 0).
std::string SignificantDigits(std::string_view text);

/// The note of a line that holds a colon: the code-0 character where only
/// spaces follow the colon, else '?' where the line holds a foreign character, else ' '.
char NoteOf(std::string_view line);

/// The marker after a record whose address breaks the run, line ends included.
inline constexpr std::string_view kMarker = "\r\n#########################\r\n";

/// The flag texts that the eight bytes earn, in their order.
std::string FlagsOf(const std::uint8_t (&bytes)[8]);

}  // namespace plain

#endif  // HEXCHECK_TESTS_PLAIN_CHECK_RUN_H_
