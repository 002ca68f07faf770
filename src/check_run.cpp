#include "check_run.h"

#include <cstring>
#include <string>

#include "file_io.h"
#include "hex_text.h"
#include "listing_reader.h"
#include "report_writer.h"
#include "run_failure.h"

namespace MainMod {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

char* Put(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

char* PutHexByte(char* out, std::uint8_t value) {
  const HexPair& pair = kHexPairs[value];
  out[0] = pair.High;
  out[1] = pair.Low;
  return out + 2;
}

char* PutRecordText(char* out, const ListingRecord& record) {
  std::string address = HexAddress(record.Address);
  out = Put(out, std::string_view(address).substr(address.size() - 4));
  out = Put(out, " : ");
  out = PutHexByte(out, record.Bytes[0]);
  for (std::size_t i = 1; i < 8; ++i) {
    *out++ = ' ';
    out = PutHexByte(out, record.Bytes[i]);
  }
  out = Put(out, " ($");
  out = PutHexByte(out, record.Check);
  *out++ = ')';
  *out++ = record.Note;
  return out;
}

std::int32_t AddressAfter(std::int32_t address) {
  if (address > INT32_MAX - 8) {
    throw LineFailure("address " + HexNumber(address) +
                      " has no next address in range (at most 7FFFFFF7)");
  }
  return address + 8;
}

struct DigitFlag {
  std::uint8_t Mask, Value;
  std::string_view Text;
};
constexpr DigitFlag kDigitFlags[] = {
    {0xF0, 0x80, " {8x}"},
    {0x0F, 0x08, " {x8}"},
    {0xF0, 0xB0, " {Bx}"},
    {0x0F, 0x0B, " {xB}"},
};

char* PutFlags(char* out, const ListingRecord& record) {
  for (const DigitFlag& flag : kDigitFlags) {
    int count = 0;
    for (std::uint8_t b : record.Bytes)
      count += (b & flag.Mask) == flag.Value;
    if (count > 1)
      out = Put(out, flag.Text);
  }
  return out;
}

bool HoldsColon(const ListingLine& line) {
  return line.IsLong ? line.Facts.HoldsColon : line.Text.find(':') != line.Text.npos;
}

bool HoldsLineFeed(const ListingLine& line) {
  return line.IsLong ? line.Facts.HoldsLineFeed : line.Text.find('\n') != line.Text.npos;
}

[[noreturn]] void FailAt(const ListingLine& line, const LineFailure& failure) {
  std::string message =
      std::string(kListingName) + ":" + std::to_string(line.Number) + ": " + failure.what();
  // A file saved with LF-only line ends reads as one line, which is rarely what was meant.
  if (HoldsLineFeed(line))
    message += " (the line holds a line feed; lines end with CR or CR LF)";
  throw RunFailure(message);
}

void CheckLines(ListingReader& reader, ReportWriter& writer) {
  std::int32_t NextAddress = 0;
  char text[kMaxReportLine];
  ListingLine line;
  while (reader.Next(line)) {
    if (!HoldsColon(line))
      continue;
    try {
      if (line.IsLong) {
        ParseLongLine(line.Length, line.Facts.BlankAfterColon);
      } else {
        ParseLine(line.Text);
      }
      writer.Append({text, FormatReportLine(Records.Last(), NextAddress, text)});
    } catch (const LineFailure& failure) {
      FailAt(line, failure);
    }
  }
}

}  // namespace

std::size_t FormatReportLine(const ListingRecord& record, std::int32_t& NextAddress, char* out) {
  // Checked first, so that a failing record leaves no part of its line behind.
  std::int32_t following = AddressAfter(record.Address);
  char* end = PutRecordText(out, record);
  if (record.Address != NextAddress && NextAddress != 0) {
    end = Put(end, kLineEnd);
    end = Put(end, kMarkerLine);
    end = Put(end, kLineEnd);
  }
  NextAddress = following;
  end = PutFlags(end, record);
  end = Put(end, kLineEnd);
  return static_cast<std::size_t>(end - out);
}

void CheckRun(ByteSource& listing, ByteSink& report, std::size_t blockSize) {
  Records.Reset();
  ListingReader reader(listing, blockSize, kLineLengthLimit);
  ReportWriter writer(report);
  try {
    CheckLines(reader, writer);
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

void Main() {
  Records.Reset();
  auto listing = OpenListing(kListingName);
  auto report = OpenReport(kReportName, *listing);
  CheckRun(*listing, *report);
  report->Close();
  listing->Close();
  SoundBell();
}

}  // namespace MainMod
