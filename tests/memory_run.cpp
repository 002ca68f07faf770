/*
 * Runs the check on a listing held in memory and returns the report with the failure message,
 * empty when nothing failed; a second helper turns lone LFs into CR LF.
 */
#include "memory_run.h"

#include <gtest/gtest.h>

#include "byte_stream.h"
#include "listing_encoding.h"
#include "run_failure.h"

namespace hexcheck_test {

std::ostream& operator<<(std::ostream& os, const RunOutcome& outcome) {
  return os << testing::PrintToString(outcome.report) << " failing "
            << testing::PrintToString(outcome.failure);
}

RunOutcome RunInMemory(std::string_view listing, std::size_t blockSize) {
  MainMod::MemorySource source(listing);
  MainMod::MemorySink sink;
  RunOutcome outcome;
  try {
    MainMod::ListingText text(source, MainMod::kListingName);
    MainMod::CheckRun(text, sink, blockSize);
  } catch (const MainMod::RunFailure& failure) {
    outcome.failure = failure.what();
  }
  // Read after the catch, so a failed run keeps what it had reported before.
  outcome.report = sink.Bytes();
  return outcome;
}

std::string WithCrBeforeLoneLfs(std::string_view listing) {
  std::string twin;
  for (std::size_t i = 0; i < listing.size(); ++i) {
    // Looks at the listing, not the twin: "\n\n" becomes "\r\n\r\n".
    if (listing[i] == '\n' && (i == 0 || listing[i - 1] != '\r'))
      twin += '\r';
    twin += listing[i];
  }
  return twin;
}

}  // namespace hexcheck_test
