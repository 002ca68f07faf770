// The fast stage: the lines most listings are made of, checked straight from
// the listing's block many characters at a time. The check run needs it only
// for speed: it leaves exactly what the run's own loop leaves for the same lines.
#ifndef HEXCHECK_FAST_FAST_LINES_H_
#define HEXCHECK_FAST_FAST_LINES_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "listing_reader.h"
#include "report_writer.h"

namespace MainMod {

/// Lines taken straight from the block: their bytes and their number.
struct TakenLines {
  std::size_t Size = 0;
  std::uint64_t Count = 0;
};

/// Checks the whole lines at the start of `text`, the unread rest of a
/// block, that the stage takes, each with its line end as `ends` tells, and stops at the
/// first it does not take: for each it appends the record to Records and
/// writes the report line to `writer`, moving `NextAddress` on, as ParseLine
/// and the run would. Takes no line on a processor without SSSE3. Throws
/// what `writer` throws, or std::bad_alloc where Records can get no more
/// memory, having handed the writer the line of every record it kept.
TakenLines TakeFastLines(std::string_view text, LineEnds ends, ReportWriter& writer,
                         std::int32_t& NextAddress);

/// The forms of the stage, by the instruction sets they need; TakeFastLines
/// runs the first that this processor has.
enum class FastForm { kAvx2, kSsse3, kNone };

/// Whether this processor can run `form`.
bool CanRun(FastForm form);

/// The form TakeFastLines runs on this processor.
FastForm FastFormOfThisProcessor();

/// "avx2", "ssse3" or "none": for the tests and the bench, which tell the
/// form they ran.
std::string_view NameOf(FastForm form);

/// TakeFastLines in `form`, which this processor must be able to run: for
/// the tests and the fuzz target, which hold every form to the plain way.
TakenLines TakeFastLinesIn(FastForm form, std::string_view text, LineEnds ends,
                           ReportWriter& writer, std::int32_t& NextAddress);

}  // namespace MainMod

#endif  // HEXCHECK_FAST_FAST_LINES_H_
