#include "check_run.h"

#include <array>
#include <cstring>
#include <iterator>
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
  // The last four characters of HexAddress(Address): the low 16 bits.
  out = PutHexByte(out, static_cast<std::uint8_t>(record.Address >> 8));
  out = PutHexByte(out, static_cast<std::uint8_t>(record.Address));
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

/// For each byte value, one count byte per flag: 1 where the byte passes its test.
/// Eight bytes can add up to 8 in a count, so the counts never run into each other.
constexpr std::array<std::uint32_t, 256> MakeFlagCounts() {
  std::array<std::uint32_t, 256> counts{};
  for (int b = 0; b < 256; ++b) {
    for (std::size_t i = 0; i < std::size(kDigitFlags); ++i) {
      if ((b & kDigitFlags[i].Mask) == kDigitFlags[i].Value)
        counts[b] |= std::uint32_t{1} << (8 * i);
    }
  }
  return counts;
}
constexpr std::array<std::uint32_t, 256> kFlagCounts = MakeFlagCounts();

char* PutFlags(char* out, const ListingRecord& record) {
  std::uint32_t counts = 0;
  for (std::uint8_t b : record.Bytes)
    counts += kFlagCounts[b];
  // Every text is written and only those that count are kept: which flags a
  // line has cannot be guessed, and a wrong guess costs more than the copies.
  for (std::size_t i = 0; i < std::size(kDigitFlags); ++i) {
    std::memcpy(out, kDigitFlags[i].Text.data(), 5);
    out += ((counts >> (8 * i)) & 0xFF) > 1 ? 5 : 0;
  }
  return out;
}

/// After the record text: the marker, the flags and the line end.
std::size_t PutLineRest(char* out, char* end, const ListingRecord& record,
                        std::int32_t& NextAddress, std::int32_t following) {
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

/// Whether `line`, read by ParseCommonLine, is "HHHH: HH HH HH HH HH HH HH HH":
/// then its digits are already those of the record text.
bool IsInReportForm(std::string_view line) {
  return line.size() == 4 + 1 + 8 * 3 && line[4] == ':';
}

/// FormatReportLine for a line in report form, copying its digits.
std::size_t FormatReportFormLine(std::string_view line, const ListingRecord& record,
                                 std::int32_t& NextAddress, char* out) {
  std::int32_t following = AddressAfter(record.Address);
  std::memcpy(out, line.data(), 4);
  char* end = Put(out + 4, " :");
  std::memcpy(end, line.data() + 5, 8 * 3);
  end = Put(end + 8 * 3, " ($");
  end = PutHexByte(end, record.Check);
  *end++ = ')';
  *end++ = record.Note;
  return PutLineRest(out, end, record, NextAddress, following);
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
  ListingLine line;
  while (reader.Next(line)) {
    try {
      if (line.IsLong) {
        if (!line.Facts.HoldsColon)
          continue;
        ParseLongLine(line.Length, line.Facts.BlankAfterColon);
      } else if (ParseCommonLine(line.Text)) {
        if (IsInReportForm(line.Text)) {
          char* out = writer.Space(kMaxReportLine);
          writer.Commit(out + FormatReportFormLine(line.Text, Records.Last(), NextAddress, out));
          continue;
        }
      } else {
        if (line.Text.find(':') == line.Text.npos)
          continue;
        ParseLine(line.Text);
      }
      char* out = writer.Space(kMaxReportLine);
      writer.Commit(out + FormatReportLine(Records.Last(), NextAddress, out));
    } catch (const LineFailure& failure) {
      FailAt(line, failure);
    }
  }
}

}  // namespace

std::size_t FormatReportLine(const ListingRecord& record, std::int32_t& NextAddress, char* out) {
  // Checked first, so that a failing record leaves no part of its line behind.
  std::int32_t following = AddressAfter(record.Address);
  return PutLineRest(out, PutRecordText(out, record), record, NextAddress, following);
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
