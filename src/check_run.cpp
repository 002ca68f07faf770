#include "check_run.h"

#include <array>
#include <cstring>
#include <iterator>
#include <string>

#include "file_io.h"
#include "hex_text.h"
#include "listing_reader.h"
#include "report_form_line.h"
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

[[noreturn]] void FailNoAddressAfter(std::int32_t address) {
  throw LineFailure("address " + HexNumber(address) +
                    " has no next address in range (at most 7FFFFFF7)");
}

std::int32_t AddressAfter(std::int32_t address) {
  if (address > INT32_MAX - 8)
    FailNoAddressAfter(address);
  return address + 8;
}

/// Flags a line where at least two of its bytes have `Digit` as one hex digit:
/// the high one for a Shift of 4, the low one for 0.
struct DigitFlag {
  unsigned Shift;
  std::uint8_t Digit;
  std::string_view Text;
};
constexpr DigitFlag kDigitFlags[] = {
    {4, 0x8, " {8x}"},
    {0, 0x8, " {x8}"},
    {4, 0xB, " {Bx}"},
    {0, 0xB, " {xB}"},
};
constexpr std::size_t kFlagCount = std::size(kDigitFlags);

/// The flag texts of a line for each set of flags (bit i for kDigitFlags[i]).
struct FlagTexts {
  char Text[5 * kFlagCount];
  std::uint8_t Size;
};
constexpr std::array<FlagTexts, 1 << kFlagCount> MakeFlagTexts() {
  std::array<FlagTexts, 1 << kFlagCount> all{};
  for (std::size_t set = 0; set < all.size(); ++set) {
    for (std::size_t i = 0; i < kFlagCount; ++i) {
      if (set & (std::size_t{1} << i)) {
        for (char c : kDigitFlags[i].Text)
          all[set].Text[all[set].Size++] = c;
      }
    }
  }
  return all;
}
constexpr std::array<FlagTexts, 1 << kFlagCount> kFlagTexts = MakeFlagTexts();

constexpr std::uint64_t kEveryByte = 0x0101010101010101;
constexpr std::uint64_t kEveryDigit = 0x1111111111111111;

/// Bit 3 of each half-byte of `bytes` that equals `digit`, and no other bit.
std::uint64_t DigitsEqualTo(std::uint64_t bytes, std::uint8_t digit) {
  std::uint64_t miss = bytes ^ digit * kEveryDigit;  // 0 in the half-bytes that match
  // Adding 7 to the low three bits carries into bit 3 unless they are 0; no
  // sum runs over into the next half-byte.
  return ~(((miss & 7 * kEveryDigit) + 7 * kEveryDigit) | miss) & 8 * kEveryDigit;
}

/// The flags of eight bytes, worked out for all of them at once.
unsigned FlagSet(const std::array<std::uint8_t, 8>& record) {
  std::uint64_t bytes;
  std::memcpy(&bytes, record.data(), sizeof bytes);
  unsigned set = 0;
  for (std::size_t i = 0; i < kFlagCount; ++i) {
    std::uint64_t places = DigitsEqualTo(bytes, kDigitFlags[i].Digit) &
                           (std::uint64_t{8} << kDigitFlags[i].Shift) * kEveryByte;
    // Two or more bits: clearing the lowest leaves some.
    set |= unsigned{(places & (places - 1)) != 0} << i;
  }
  return set;
}

char* PutFlags(char* out, const ListingRecord& record) {
  const FlagTexts& texts = kFlagTexts[FlagSet(record.Bytes)];
  // The whole text is copied whatever its size: one copy costs less than a
  // branch on which flags a line has, which cannot be guessed.
  std::memcpy(out, texts.Text, sizeof texts.Text);
  return out + texts.Size;
}

/// After the record text: the marker, the flags and the line end. Moves
/// NextAddress on to `following`.
inline char* PutLineRest(char* end, const ListingRecord& record, std::int32_t& NextAddress,
                         std::int32_t following) {
  if (record.Address != NextAddress && NextAddress != 0) {
    end = Put(end, kLineEnd);
    end = Put(end, kMarkerLine);
    end = Put(end, kLineEnd);
  }
  NextAddress = following;
  end = PutFlags(end, record);
  return Put(end, kLineEnd);
}

/// FormatReportLine for a line in report form (`line` is its first 29
/// characters), copying its digits.
inline char* PutReportFormLine(char* out, const char* line, const ListingRecord& record,
                               std::int32_t& NextAddress) {
  std::int32_t following = AddressAfter(record.Address);
  std::memcpy(out, line, 4);
  out[4] = ' ';
  std::memcpy(out + 5, line + 4, 1 + 8 * 3);  // the colon and the tokens
  char* end = Put(out + 5 + 1 + 8 * 3, " ($");
  end = PutHexByte(end, record.Check);
  *end++ = ')';
  *end++ = record.Note;
  return PutLineRest(end, record, NextAddress, following);
}

/// Checks the report-form lines, each with its CR LF, at the start of
/// `text`, up to the first other line; returns the bytes taken.
template <bool (*ReadLine)(const char*, ReportFormLine&)>
inline std::size_t CheckReportFormLinesWith(std::string_view text, ReportWriter& writer,
                                            std::int32_t& NextAddress) {
  const char* const start = text.data();
  const char* const end = start + text.size();
  const char* p = start;
  // A copy the compiler can keep in a register: the report's bytes could alias the caller's.
  std::int32_t next = NextAddress;
  ReportFormLine line;
  while (static_cast<std::size_t>(end - p) >= kReportFormLineSize && ReadLine(p, line)) {
    const ListingRecord record = AppendReportFormRecord(line);
    char* out = writer.Space(kMaxReportLine);
    writer.Commit(PutReportFormLine(out, p, record, next));
    p += kReportFormLineSize;
  }
  NextAddress = next;
  return static_cast<std::size_t>(p - start);
}

#if HEXCHECK_HAVE_SSSE3
// Flattened: the reader can only be inlined into code built for SSSE3 too.
[[gnu::target("ssse3"), gnu::flatten]] std::size_t CheckReportFormLinesSsse3(
    std::string_view text, ReportWriter& writer, std::int32_t& NextAddress) {
  return CheckReportFormLinesWith<ReadReportFormLineSsse3>(text, writer, NextAddress);
}
#endif

std::size_t CheckReportFormLines(std::string_view text, ReportWriter& writer,
                                 std::int32_t& NextAddress) {
#if HEXCHECK_HAVE_SSSE3
  if (HasSsse3())
    return CheckReportFormLinesSsse3(text, writer, NextAddress);
#endif
  return CheckReportFormLinesWith<ReadReportFormLinePlain>(text, writer, NextAddress);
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
  for (;;) {
    // Most lines take the short way, straight from the block.
    std::string_view unread = reader.Unread();
    std::size_t taken = CheckReportFormLines(unread, writer, NextAddress);
    reader.Skip(taken, taken / kReportFormLineSize);
    if (!reader.Next(line))
      break;
    try {
      if (line.IsLong) {
        if (!line.Facts.HoldsColon)
          continue;
        ParseLongLine(line.Length, line.Facts.BlankAfterColon);
      } else if (!ParseLine(line.Text)) {
        continue;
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
  return static_cast<std::size_t>(
      PutLineRest(PutRecordText(out, record), record, NextAddress, following) - out);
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
