// The check run: the listing in, one report line per record out, then the bell.
#ifndef HEXCHECK_CHECK_RUN_H_
#define HEXCHECK_CHECK_RUN_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "byte_stream.h"

namespace MainMod {

inline constexpr char kListingName[] = "ASM.txt";
inline constexpr char kReportName[] = "result.txt";
// Small enough to stay in a core's L2 cache between read(2) and the parser:
// on a 10^7-line listing 64 KiB took about 15% less time than 1 MiB.
inline constexpr std::size_t kListingBlockSize = std::size_t{64} << 10;

/// The whole run in the current directory: reads "ASM.txt", writes
/// "result.txt", closes both and rings the bell, then tells of the run's
/// warning if it has one. Throws RunFailure, after which the report holds the
/// lines of every record before the failing line.
/// In check_run_main.cpp, outside the core: it needs the platform's files and
/// notices, which each program links.
void Main();

/// A character of a listing line that earns the note "?", and its column (from 1).
struct ForeignCharacter {
  std::uint32_t Column;
  unsigned char Code;
};

/// A record's report line, as the run writes it, and what it says.
struct ReportedRecord {
  std::string_view Line;  // break marker and line ends included
  bool Break;             // the marker stands between the record text and the flags
  bool Foreign;           // the note "?"
  unsigned FlagSet;       // bit i for kDigitFlags[i]
  // Where Foreign, each character that earns the "?"; else none.
  const std::vector<ForeignCharacter>& ForeignCharacters;
};

/// What the run makes of each listing line, for a view of the listing beside its report.
class LineOutcomes {
 public:
  virtual ~LineOutcomes() = default;
  /// Every line as it is read, before its record or failure; `text` is empty
  /// for a line too long to keep, and valid only during the call.
  virtual void Line(std::uint64_t number, std::string_view text) = 0;
  /// The line gave `record`; its Line is valid only during the call.
  virtual void Record(std::uint64_t number, const ReportedRecord& record) = 0;
  /// The line failed with `message`, which names the listing and the line;
  /// `excerpt`, the lines that show it under the message, is empty where the
  /// failure has none (see RunFailure::Excerpt).
  virtual void Failure(std::uint64_t number, const std::string& message,
                       const std::string& excerpt) = 0;
};

/// The run between any listing and report, reading the listing in blocks of
/// `blockSize` bytes; Main hands it the listing as ListingText reads it.
/// Throws RunFailure as Main does, naming the listing `listingName`; what the
/// report got before the failure has been written to it.
///
/// Returns the run's warning, "LISTING:LINE: warning: ...", or an empty
/// string: a run that went through although a line holding a colon also held
/// a line feed, which the listing's first line end made part of the line, so
/// that the lines it joins gave one record. It names the first such line.
///
/// With `outcomes`, each line's outcome is handed to it too, and a failing
/// line ends nothing: the report gets no more lines, but the run goes on, so
/// that the lines after it show what they hold. The line after a failing one
/// is expected eight on from its address where that was read, and at no
/// address where it was not, so that it gets no marker from the failure. It
/// then throws RunFailure only where the listing cannot be read or the report
/// written, and gives a warning only where no line failed. Every line goes
/// the plain way then.
std::string CheckRun(ByteSource& listing, ByteSink& report,
                     std::size_t blockSize = kListingBlockSize,
                     std::string_view listingName = kListingName, LineOutcomes* outcomes = nullptr);

}  // namespace MainMod

#endif  // HEXCHECK_CHECK_RUN_H_
