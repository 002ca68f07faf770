#include "check_run.h"

#include <string>

#include "fast/fast_lines.h"
#include "listing_parser.h"
#include "listing_reader.h"
#include "message_text.h"
#include "report_line.h"
#include "report_writer.h"
#include "run_failure.h"

namespace MainMod {

namespace {

void CheckLines(ListingReader& reader, ReportWriter& writer, std::string_view listingName);
bool HoldsColon(const ListingLine& line);
void ParseListingLine(const ListingLine& line);
void WriteReportLine(ReportWriter& writer, const ListingRecord& record, std::int32_t& NextAddress);
std::string FailureAt(const ListingLine& line, const LineFailure& failure,
                      std::string_view listingName);

}  // namespace

namespace {

void CheckLines(ListingReader& reader, ReportWriter& writer, std::string_view listingName) {
  std::int32_t NextAddress = 0;
  ListingLine line;
  for (;;) {
    // Most lines are checked by the fast stage, straight from the block;
    // it stops at the first line it leaves to the loop below.
    TakenLines taken = CheckFastLines(reader.Unread(), reader.Ends(), writer, NextAddress);
    reader.Skip(taken.Size, taken.Count);

    if (!reader.Next(line))
      break;
    if (!HoldsColon(line))
      continue;  // nothing is written for it
    try {
      ParseListingLine(line);
      WriteReportLine(writer, Records.Last(), NextAddress);
    } catch (const LineFailure& failure) {
      throw RunFailure(FailureAt(line, failure, listingName));
    }
  }
}

}  // namespace

void CheckRun(ByteSource& listing, ByteSink& report, std::size_t blockSize,
              std::string_view listingName) {
  Records.Reset();
  ListingReader reader(listing, blockSize, kLineLengthLimit);
  ReportWriter writer(report);
  try {
    CheckLines(reader, writer, listingName);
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
}

void CheckEachLine(ByteSource& listing, LineOutcomes& outcomes, std::string_view listingName) {
  Records.Reset();
  ListingReader reader(listing, kListingBlockSize, kLineLengthLimit);
  std::int32_t NextAddress = 0;
  char reportLine[kMaxReportLine];
  ListingLine line;
  while (reader.Next(line)) {
    outcomes.Line(line.Number, line.Text);
    if (!HoldsColon(line))
      continue;
    try {
      ParseListingLine(line);
      const ListingRecord& record = Records.Last();
      const std::int32_t following = AddressAfter(record.Address);
      const char* end = PutReportLine(reportLine, record, NextAddress, following);
      outcomes.Record(line.Number, std::string_view(reportLine, end - reportLine));
    } catch (const LineFailure& failure) {
      outcomes.Failure(line.Number, FailureAt(line, failure, listingName));
    }
  }
}

namespace {

bool HoldsColon(const ListingLine& line) {
  return line.IsLong ? line.Facts.HoldsColon : line.Text.find(':') != line.Text.npos;
}

/// ParseLine, or for a line too long to keep what ParseLine would do with it.
void ParseListingLine(const ListingLine& line) {
  if (line.IsLong)
    ParseLongLine(line.Length, line.Facts.BlankAfterColon);
  else
    ParseLine(line.Text);
}

void WriteReportLine(ReportWriter& writer, const ListingRecord& record, std::int32_t& NextAddress) {
  // Checked first, so that a failing record leaves no part of its line behind.
  const std::int32_t following = AddressAfter(record.Address);
  char* out = writer.Space(kMaxReportLine);
  writer.Commit(PutReportLine(out, record, NextAddress, following));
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

}  // namespace

}  // namespace MainMod
