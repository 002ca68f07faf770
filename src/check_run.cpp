#include "check_run.h"

#include <string>
#include <vector>

#include "fast/fast_lines.h"
#include "line_excerpt.h"
#include "listing_parser.h"
#include "listing_reader.h"
#include "listing_rules.h"
#include "message_text.h"
#include "report_line.h"
#include "report_writer.h"
#include "run_failure.h"

namespace MainMod {

namespace {

/// What a run that goes through leaves to be said.
struct LineFeedSeen {
  std::uint64_t FirstLine = 0;  // the first line with a colon that held a line feed; 0 for none
  bool LineFailed = false;      // a line failed, where the run goes on past it
};

template <bool kHandsOutcomes>
LineFeedSeen ReportEveryLine(ListingReader& reader, ReportWriter& writer,
                             std::string_view listingName, LineOutcomes* outcomes);
bool HoldsColon(const ListingLine& line);
bool HoldsLineFeed(const ListingLine& line);
void ParseListingLine(const ListingLine& line);
void WriteReportLine(ReportWriter& writer, const ListingRecord& record, std::int32_t& NextAddress);
void WriteAndHandReportLine(ReportWriter& writer, bool failed, LineOutcomes& outcomes,
                            const ListingLine& line, const ListingRecord& record,
                            std::int32_t& NextAddress, std::vector<ForeignCharacter>& foreign);
std::int32_t ExpectedAfterFailure(std::size_t recordsBefore);
std::string FailureAt(const ListingLine& line, const LineFailure& failure,
                      std::string_view listingName);
std::string ExcerptOf(const ListingLine& line, const LineFailure& failure);
std::string WarningOf(const LineFeedSeen& seen, std::string_view listingName);

}  // namespace

namespace {

/// The run's loop. With `kHandsOutcomes` it hands every line's outcome to
/// `outcomes` and goes on past a failing line; without, it pays nothing for them.
template <bool kHandsOutcomes>
LineFeedSeen ReportEveryLine(ListingReader& reader, ReportWriter& writer,
                             std::string_view listingName,
                             [[maybe_unused]] LineOutcomes* outcomes) {
  std::int32_t NextAddress = 0;
  [[maybe_unused]] bool failed = false;  // from then on the report gets no more lines
  LineFeedSeen seen;
  // Kept from line to line, so that a line costs no allocation.
  [[maybe_unused]] std::vector<ForeignCharacter> foreign;
  ListingLine line;
  for (;;) {
    // Most lines are checked by the fast stage, straight from the block;
    // it stops at the first line it leaves to the loop below. It hands out no outcomes.
    if constexpr (!kHandsOutcomes) {
      TakenLines taken = TakeFastLines(reader.Unread(), reader.Ends(), writer, NextAddress);
      reader.Skip(taken.Size, taken.Count);
    }

    if (!reader.Next(line))
      return {seen.FirstLine, failed};
    if constexpr (kHandsOutcomes)
      outcomes->Line(line.Number, line.Text);
    if (!HoldsColon(line))
      continue;  // nothing is written for it
    [[maybe_unused]] const std::size_t recordsBefore = Records.Size();
    try {
      ParseListingLine(line);
      // A line feed sets the note, so only the few lines noted look for one;
      // the fast stage leaves every line that holds one to this loop.
      if (Records.Last().Note == kForeignNote && seen.FirstLine == 0 && HoldsLineFeed(line))
        seen.FirstLine = line.Number;
      if constexpr (kHandsOutcomes)
        WriteAndHandReportLine(writer, failed, *outcomes, line, Records.Last(), NextAddress,
                               foreign);
      else
        WriteReportLine(writer, Records.Last(), NextAddress);
    } catch (const LineFailure& failure) {
      if constexpr (kHandsOutcomes) {
        outcomes->Failure(line.Number, FailureAt(line, failure, listingName),
                          ExcerptOf(line, failure));
        failed = true;
        NextAddress = ExpectedAfterFailure(recordsBefore);
      } else {
        throw RunFailure(FailureAt(line, failure, listingName), ExcerptOf(line, failure));
      }
    }
  }
}

}  // namespace

std::string CheckRun(ByteSource& listing, ByteSink& report, std::size_t blockSize,
                     std::string_view listingName, LineOutcomes* outcomes) {
  Records.Reset();
  ListingReader reader(listing, blockSize, kLineLengthLimit);
  ReportWriter writer(report);
  LineFeedSeen seen;
  try {
    if (outcomes != nullptr)
      seen = ReportEveryLine<true>(reader, writer, listingName, outcomes);
    else
      seen = ReportEveryLine<false>(reader, writer, listingName, nullptr);
  } catch (...) {
    // Keep what the report got so far, so the person sees how far the run came.
    try {
      writer.Flush();
    } catch (const RunFailure&) {
      // The first failure is the one to name.
    }
    throw;
  }
  writer.Flush();
  return WarningOf(seen, listingName);
}

namespace {

const std::vector<ForeignCharacter> kNoneForeign;

bool HoldsColon(const ListingLine& line) {
  return line.IsLong ? line.Facts.HoldsColon : line.Text.find(':') != line.Text.npos;
}

/// ParseLine, or for a line too long to keep what ParseLine would do with it.
void ParseListingLine(const ListingLine& line) {
  if (line.IsLong)
    AppendLongLineRecord(line.Length, line.Facts.BlankAfterColon);
  else
    ParseLine(line.Text);
}

void WriteReportLine(ReportWriter& writer, const ListingRecord& record, std::int32_t& NextAddress) {
  // Checked first, so that a failing record leaves no part of its line behind.
  const std::int32_t following = AddressAfter(record.Address);
  char* out = writer.Space(kMaxReportLine);
  writer.Commit(PutReportLineFastest(out, record, NextAddress, following));
}

/// Each character of `text` that earns the note "?".
void FindForeignCharacters(std::string_view text, std::vector<ForeignCharacter>& foreign) {
  foreign.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!BelongsInListing(c))
      foreign.push_back({static_cast<std::uint32_t>(i + 1), c});
  }
}

/// WriteReportLine, unless a line failed before, with the line handed to `outcomes` either way.
void WriteAndHandReportLine(ReportWriter& writer, bool failed, LineOutcomes& outcomes,
                            const ListingLine& line, const ListingRecord& record,
                            std::int32_t& NextAddress, std::vector<ForeignCharacter>& foreign) {
  const bool isForeign = record.Note == kForeignNote;
  if (isForeign)
    FindForeignCharacters(line.Text, foreign);
  const std::int32_t following = AddressAfter(record.Address);
  const bool isBreak = IsBreak(record.Address, NextAddress);
  char afterFailure[kMaxReportLine];
  char* out = failed ? afterFailure : writer.Space(kMaxReportLine);
  char* end = PutReportLineFastest(out, record, NextAddress, following);
  if (!failed)
    writer.Commit(end);
  outcomes.Record(line.Number,
                  {std::string_view(out, static_cast<std::size_t>(end - out)), isBreak, isForeign,
                   FlagSetPlain(record.Bytes), isForeign ? foreign : kNoneForeign});
}

/// Where the line after a failing one is expected: eight on from the failing
/// line's address where it was read, so that a following line gets no false
/// marker; where it was not, at no address (0), so that it gets none at all.
std::int32_t ExpectedAfterFailure(std::size_t recordsBefore) {
  // A line too long gets no record; an address out of range leaves its record all zero.
  if (Records.Size() == recordsBefore || Records.Last().Note == '\0')
    return 0;
  const std::int32_t address = Records.Last().Address;
  return address > INT32_MAX - 8 ? 0 : address + 8;
}

bool HoldsLineFeed(const ListingLine& line) {
  return line.IsLong ? line.Facts.HoldsLineFeed : line.Text.find('\n') != line.Text.npos;
}

std::string FailureAt(const ListingLine& line, const LineFailure& failure,
                      std::string_view listingName) {
  std::string message = std::string(listingName) + ":" + std::to_string(line.Number) + ": ";
  // Lines joined by lone LFs in a file whose first line ends with CR: rarely
  // what was meant, and the likelier cause than any the failure's own hint names.
  if (HoldsLineFeed(line)) {
    message += failure.Reason();
    message += " (" +
               Translated(
                   "the line holds a line feed; in a file whose first line ends with CR, "
                   "only CR and CR LF end a line") +
               ")";
  } else {
    message += failure.what();
  }
  return message;
}

std::string ExcerptOf(const ListingLine& line, const LineFailure& failure) {
  // A line too long to keep is not there to be shown.
  if (line.IsLong || !failure.HasPlace())
    return {};
  const LineFailure::Place place = failure.ValuePlace();
  return LineExcerpt(line.Text, place.Column, place.Length);
}

std::string WarningOf(const LineFeedSeen& seen, std::string_view listingName) {
  if (seen.FirstLine == 0 || seen.LineFailed)
    return {};
  return std::string(listingName) + ":" + std::to_string(seen.FirstLine) + ": " +
         Translated(
             "warning: the line holds a line feed, so it was read with the lines after it as "
             "one: in a file whose first line ends with CR, only CR and CR LF end a line; save "
             "the file with one kind of line end and check it again");
}

}  // namespace

}  // namespace MainMod
