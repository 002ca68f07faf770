// The check run: the listing in, one report line per record out, then the bell.
#ifndef HEXCHECK_CHECK_RUN_H_
#define HEXCHECK_CHECK_RUN_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "byte_stream.h"
#include "listing_parser.h"

namespace MainMod {

inline constexpr char kListingName[] = "ASM.txt";
inline constexpr char kReportName[] = "result.txt";
// Small enough to stay in a core's L2 cache between read(2) and the parser:
// on a 10^7-line listing 64 KiB took about 15% less time than 1 MiB.
inline constexpr std::size_t kListingBlockSize = std::size_t{64} << 10;

/// Shown where the addresses stop following each other in steps of eight.
inline constexpr std::string_view kMarkerLine = "#########################";

/// The longest report line: record text, marker, all four flags, line end.
inline constexpr std::size_t kMaxReportLine = 37 + 2 + kMarkerLine.size() + 2 + 4 * 5 + 2;

/// The whole run in the current directory: reads "ASM.txt", writes
/// "result.txt", closes both and rings the bell. Throws RunFailure, after
/// which the report holds the lines of every record before the failing line.
void Main();

/// The run between any listing and report, reading the listing in blocks of
/// `blockSize` bytes; Main hands it the listing as ListingText reads it.
/// Throws RunFailure as Main does; what the report got before the failure
/// has been written to it.
void CheckRun(ByteSource& listing, ByteSink& report, std::size_t blockSize = kListingBlockSize);

/// Formats the report line of `record` into `out` (at least kMaxReportLine
/// bytes) and returns its length; moves `NextAddress` on. Throws LineFailure
/// when the address after this record does not fit.
std::size_t FormatReportLine(const ListingRecord& record, std::int32_t& NextAddress, char* out);

}  // namespace MainMod

#endif  // HEXCHECK_CHECK_RUN_H_
