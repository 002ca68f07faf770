/*
 * Runs the check from a string into a string and turns its result or its RunFailure into a
 * RunOutcome that tests can compare. The other functions print outcomes legibly, build the
 * standard error text that belongs to one, and derive a listing's CR LF twin.
 */
#include "memory_run.h"

#include <cstdio>
#include <stdexcept>

#include "byte_stream.h"
#include "listing_text.h"
#include "run_failure.h"

namespace hexcheck_test {

std::ostream& operator<<(std::ostream& os, const RunOutcome& outcome) {
  return os << Quoted(outcome.report) << " failing " << Quoted(outcome.failure) << " showing "
            << Quoted(outcome.excerpt) << " warning " << Quoted(outcome.warning);
}

std::string Quoted(std::string_view bytes) {
  std::string quoted = "\"";
  // Unsigned, so that a byte such as FF prints as \xFF and not as a sign-extended value.
  for (unsigned char c : bytes) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += static_cast<char>(c);
    } else if (c == '\r') {
      quoted += "\\r";
    } else if (c == '\n') {
      quoted += "\\n";
    } else if (c >= 32 && c < 127) {
      quoted += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      quoted += escaped;
    }
  }
  return quoted + '"';
}

RunOutcome RunInMemory(std::string_view listing, std::size_t blockSize,
                       MainMod::LineOutcomes* outcomes) {
  MainMod::MemorySource source(listing);
  MainMod::MemorySink sink;
  RunOutcome outcome;
  try {
    MainMod::ListingText text(source, MainMod::kListingName);
    outcome.warning = MainMod::CheckRun(text, sink, blockSize, MainMod::kListingName, outcomes);
  } catch (const MainMod::RunFailure& failure) {
    outcome.failure = failure.what();
    outcome.excerpt = failure.Excerpt();
    // An empty failure stands for success in RunOutcome, so a failure without a message must not
    // pass as one.
    if (outcome.failure.empty())
      throw std::logic_error("a run failure without a message");
  }
  // Taken after the catch, so a failed run also keeps what reached the sink before it stopped.
  outcome.report = sink.Bytes();
  return outcome;
}

std::string StandardError(const RunOutcome& outcome) {
  // A failure wins over a warning, and its excerpt starts on a new line.
  if (!outcome.failure.empty())
    return "hexcheck: " + outcome.failure +
           (outcome.excerpt.empty() ? "" : "\n" + outcome.excerpt) + "\n";
  return outcome.warning.empty() ? "" : "hexcheck: " + outcome.warning + "\n";
}

std::string WithCrBeforeLoneLfs(std::string_view listing) {
  std::string twin;
  for (std::size_t i = 0; i < listing.size(); ++i) {
    // "a\nb\r\n" becomes "a\r\nb\r\n"; testing i == 0 first avoids reading before the start.
    if (listing[i] == '\n' && (i == 0 || listing[i - 1] != '\r'))
      twin += '\r';
    twin += listing[i];
  }
  return twin;
}

}  // namespace hexcheck_test
