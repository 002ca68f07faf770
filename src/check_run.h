// The check run: the listing in, one report line per record out, then the bell.
#ifndef HEXCHECK_CHECK_RUN_H_
#define HEXCHECK_CHECK_RUN_H_

#include <cstddef>

#include "byte_stream.h"

namespace MainMod {

inline constexpr char kListingName[] = "ASM.txt";
inline constexpr char kReportName[] = "result.txt";
// Small enough to stay in a core's L2 cache between read(2) and the parser:
// on a 10^7-line listing 64 KiB took about 15% less time than 1 MiB.
inline constexpr std::size_t kListingBlockSize = std::size_t{64} << 10;

/// The whole run in the current directory: reads "ASM.txt", writes
/// "result.txt", closes both and rings the bell. Throws RunFailure, after
/// which the report holds the lines of every record before the failing line.
/// In check_run_main.cpp, outside the core: it needs the platform's files and
/// notices, which each program links.
void Main();

/// The run between any listing and report, reading the listing in blocks of
/// `blockSize` bytes; Main hands it the listing as ListingText reads it.
/// Throws RunFailure as Main does; what the report got before the failure
/// has been written to it.
void CheckRun(ByteSource& listing, ByteSink& report, std::size_t blockSize = kListingBlockSize);

}  // namespace MainMod

#endif  // HEXCHECK_CHECK_RUN_H_
