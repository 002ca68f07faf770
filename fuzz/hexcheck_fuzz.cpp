// Runs the check run on any bytes as the listing, in memory, and aborts where
// something that must hold for every listing does not.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "byte_stream.h"
#include "check_run.h"
#include "fast/fast_lines.h"
#include "listing_parser.h"
#include "listing_reader.h"
#include "memory_run.h"
#include "plain_check_run.h"
#include "report_writer.h"

namespace {

using namespace std::string_view_literals;

using hexcheck_test::RunOutcome;

[[noreturn]] void Fault(std::string_view what, std::string_view detail = {}) {
  std::fprintf(stderr, "hexcheck_fuzz: %.*s\n", static_cast<int>(what.size()), what.data());
  if (!detail.empty())
    std::fprintf(stderr, "  %s\n", hexcheck_test::Quoted(detail.substr(0, 400)).c_str());
  std::abort();
}

RunOutcome RunListing(std::string_view listing, std::size_t blockSize,
                      MainMod::LineOutcomes* outcomes = nullptr) {
  try {
    return hexcheck_test::RunInMemory(listing, blockSize, outcomes);
  } catch (const std::exception& other) {
    Fault("the run ended otherwise than with a run failure that has a message", other.what());
  } catch (...) {
    Fault("something that is not an exception escaped");
  }
}

using plain::Line;

/// Which bytes end the lines of `listing`, by the rules.
MainMod::LineEnds LineEndsOf(std::string_view listing) {
  return plain::LoneLineFeedEndsLines(listing) ? MainMod::LineEnds::kCrOrLf
                                               : MainMod::LineEnds::kCrOrCrLf;
}

std::vector<Line> SplitLines(std::string_view listing, MainMod::LineEnds ends) {
  return plain::SplitLines(listing, ends == MainMod::LineEnds::kCrOrLf);
}

bool HoldsColon(const Line& line) {
  return line.text.find(':') != line.text.npos;
}

// The report's own digits: upper case.
bool IsUpperHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

int ReportByte(std::string_view text) {
  if (text.size() != 2 || !IsUpperHexDigit(text[0]) || !IsUpperHexDigit(text[1]))
    return -1;
  return static_cast<int>(std::stoul(std::string(text), nullptr, 16));
}

/// The low 16 bits of the address of a listing line that went through.
unsigned LowAddressBits(std::string_view line) {
  std::string digits = plain::SignificantDigits(line.substr(0, line.find(':')));
  if (digits.size() > 4)
    digits.erase(0, digits.size() - 4);
  return digits.empty() ? 0 : static_cast<unsigned>(std::stoul(digits, nullptr, 16));
}

/// Reads one record's report line (with its marker, if any) from the start of
/// `report`, checks it against the listing line it stands for, and returns its length.
std::size_t CheckReportLine(std::string_view report, std::string_view line, bool isFirst,
                            unsigned& expectedLow) {
  if (report.size() < 37)
    Fault("the report ends inside a record line", report);
  std::string_view text = report.substr(0, 37);
  for (std::size_t i = 0; i < 4; ++i) {
    if (!IsUpperHexDigit(text[i]))
      Fault("the address is not four upper-case hex digits", text);
  }
  if (text.substr(4, 3) != " : ")
    Fault("no \" : \" after the address", text);
  std::uint8_t bytes[8] = {};
  std::uint8_t check = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    int value = ReportByte(text.substr(7 + 3 * i, 2));
    if (value < 0 || (i < 7 && text[9 + 3 * i] != ' '))
      Fault("the bytes are not eight upper-case hex pairs, one space apart", text);
    bytes[i] = static_cast<std::uint8_t>(value);
    check ^= bytes[i];
  }
  if (text.substr(30, 3) != " ($" || text[35] != ')')
    Fault("the check value is not in \" ($XX)\"", text);
  if (ReportByte(text.substr(33, 2)) != check)
    Fault("the check value is not the exclusive-or of the bytes", text);

  char note = text[36];
  if (note != plain::NoteOf(line))
    Fault("the note does not fit the listing line", text);
  unsigned low = static_cast<unsigned>(std::stoul(std::string(text.substr(0, 4)), nullptr, 16));
  // A line with nothing after its colon keeps the zero record: its address is not read.
  bool isZeroRecord = note == '\0';
  if (low != (isZeroRecord ? 0 : LowAddressBits(line)))
    Fault("the address is not the listing line's", text);
  if (isZeroRecord &&
      std::any_of(std::begin(bytes), std::end(bytes), [](auto b) { return b != 0; }))
    Fault("a line with nothing after its colon did not give the zero record", text);

  std::size_t pos = 37;
  bool marked = report.substr(pos, plain::kMarker.size()) == plain::kMarker;
  if (marked)
    pos += plain::kMarker.size();
  if (marked && isFirst)
    Fault("the first record got a marker", report.substr(0, pos));
  if (!marked && !isFirst && low != expectedLow)
    Fault("an address that breaks the run got no marker", text);
  expectedLow = (low + 8) & 0xFFFF;

  const std::string flags = plain::FlagsOf(bytes);
  if (report.substr(pos, flags.size()) != flags)
    Fault("the flags do not fit the bytes", report.substr(0, pos + flags.size()));
  pos += flags.size();
  if (report.substr(pos, 2) != "\r\n")
    Fault("the record line does not end in CR LF after its flags", report.substr(0, pos + 2));
  return pos + 2;
}

/// Checks the report against the lines with a colon that it stands for, one record each.
void CheckReport(std::string_view report, const std::vector<Line>& lines, std::size_t lineCount) {
  std::size_t pos = 0;
  unsigned expectedLow = 0;
  bool isFirst = true;
  for (std::size_t i = 0; i < lineCount; ++i) {
    if (!HoldsColon(lines[i]))
      continue;
    if (pos == report.size())
      Fault("fewer record lines than listing lines with a colon");
    pos += CheckReportLine(report.substr(pos), lines[i].text, isFirst, expectedLow);
    isFirst = false;
  }
  if (pos != report.size())
    Fault("more in the report than one line per listing line with a colon", report.substr(pos));
}

bool ConsumePrefix(std::string_view& text, std::string_view prefix) {
  if (text.substr(0, prefix.size()) != prefix)
    return false;
  text.remove_prefix(prefix.size());
  return true;
}

/// Upper-case hex digits without leading zeros, as the failures name values.
bool ConsumeHexNumber(std::string_view& text, std::string_view& number) {
  std::size_t n = 0;
  while (n < text.size() && IsUpperHexDigit(text[n]))
    ++n;
  number = text.substr(0, n);
  text.remove_prefix(n);
  return n > 0 && (number[0] != '0' || n == 1);
}

bool ConsumeDecimal(std::string_view& text, std::uint64_t& value) {
  std::size_t n = 0;
  value = 0;
  while (n < text.size() && text[n] >= '0' && text[n] <= '9' && n < 19)
    value = value * 10 + static_cast<std::uint64_t>(text[n++] - '0');
  text.remove_prefix(n);
  return n > 0;
}

/// Whether `reason` is one of the failures a listing line can have, and fits that line.
bool IsLineFailure(std::string_view reason, std::string_view line) {
  std::string_view number;
  if (ConsumePrefix(reason, "byte value "))
    return ConsumeHexNumber(reason, number) && number.size() >= 3 &&
           reason == " does not fit in a byte";
  if (ConsumePrefix(reason, "address ")) {
    if (!ConsumeHexNumber(reason, number))
      return false;
    bool above = number.size() > 8 || (number.size() == 8 && number[0] >= '8');
    bool last = number.size() == 8 && number.substr(0, 7) == "7FFFFFF" && number[7] >= '8';
    return (above && reason == " is out of range (at most 7FFFFFFF)") ||
           (last && reason == " has no next address in range (at most 7FFFFFF7)");
  }
  std::uint64_t length = 0;
  std::string_view tail = line.substr(line.find(':') + 1);
  return ConsumePrefix(reason, "line of ") && ConsumeDecimal(reason, length) &&
         length == line.size() && length >= MainMod::kLineLengthLimit &&
         tail.find_first_not_of(' ') != tail.npos &&
         reason == " characters is too long (at most 32766)";
}

/// Returns the number of the failing line after checking the message names it fairly.
std::size_t CheckFailure(std::string_view failure, const std::vector<Line>& lines) {
  std::string_view rest = failure;
  std::uint64_t number = 0;
  if (!ConsumePrefix(rest, "ASM.txt:") || !ConsumeDecimal(rest, number) ||
      !ConsumePrefix(rest, ": ")) {
    Fault("a failure that names no listing line", failure);
  }
  if (number == 0 || number > lines.size())
    Fault("a failure names a line the listing does not have", failure);
  const Line& line = lines[number - 1];
  if (!HoldsColon(line))
    Fault("a failure names a line without a colon", failure);
  constexpr std::string_view kLineFeedHint =
      " (the line holds a line feed; in a file whose first line ends with CR, only CR and CR LF "
      "end a line)";
  bool hinted = rest.size() >= kLineFeedHint.size() &&
                rest.substr(rest.size() - kLineFeedHint.size()) == kLineFeedHint;
  if (hinted)
    rest.remove_suffix(kLineFeedHint.size());
  if (hinted != (line.text.find('\n') != line.text.npos))
    Fault("the line feed hint does not fit the line", failure);
  // Whether it fits the line, the plain run settles.
  constexpr std::string_view kEighthByteHint =
      " (after the seventh space the rest of the line is read as the eighth byte: a line holds at "
      "most eight bytes; this one holds ";
  if (std::size_t hint = rest.find(kEighthByteHint); !hinted && hint != rest.npos) {
    std::string_view count = rest.substr(hint + kEighthByteHint.size());
    std::uint64_t values = 0;
    if (!ConsumeDecimal(count, values) || values <= 8 || count != ")")
      Fault("the eighth byte hint counts no more than eight values", failure);
    rest = rest.substr(0, hint);
  }
  if (!IsLineFailure(rest, line.text))
    Fault("a failure that the checker does not name, or that does not fit its line", failure);
  return number;
}

/// A number of the input's own, to place block ends by.
std::size_t DerivedNumber(std::string_view listing) {
  std::size_t sum = listing.size();
  for (unsigned char c : listing.substr(0, 16))
    sum = sum * 31 + c;
  return sum;
}

/// A block size of the input's own, so that its lines cross blocks in many
/// places: too small for the fast stage to run in.
std::size_t DerivedBlockSize(std::string_view listing) {
  return 2 + DerivedNumber(listing) % 61;
}

/// Another, in which the fast stage runs up to each block's end.
std::size_t DerivedFastBlockSize(std::string_view listing) {
  return 65 + DerivedNumber(listing) / 61 % 192;
}

/// Titles, each ended by `lineEnd` (CR LF or LF), that fill `size` bytes (at
/// least 2): lines that leave no trace in the report. Gives how many there are.
std::size_t PutTitles(std::string& out, std::size_t size, std::string_view lineEnd) {
  std::size_t titles = 0;
  while (size > 0) {
    // Titles of up to 62 characters, as the fast stage takes; none of 1 byte left over.
    std::size_t line = size > 64 && size < 66 ? 32 : std::min<std::size_t>(size, 64);
    out.append(line - lineEnd.size(), 'T');
    out += lineEnd;
    size -= line;
    ++titles;
  }
  return titles;
}

/// `failure` with the number of the line it names moved on by `lines`.
std::string MovedOn(const std::string& failure, std::size_t lines) {
  std::string_view rest = failure;
  std::uint64_t number = 0;
  if (!ConsumePrefix(rest, "ASM.txt:") || !ConsumeDecimal(rest, number))
    return failure;
  return "ASM.txt:" + std::to_string(number + lines) + std::string(rest);
}

/// The listing after titles that fill the start of a real block, placed so
/// that one of its first line ends, chosen by the input, falls on the block's
/// last byte or on the next block's first: a listing this short meets no
/// such block end otherwise. Its outcome must be the one it has after a
/// blank line.
void CheckAtTheEndOfARealBlock(std::string_view listing, const std::vector<Line>& lines) {
  if (lines.empty())
    return;
  // Titles that end as the listing's first line does leave its line ends as they were.
  const std::string_view lineEnd =
      LineEndsOf(listing) == MainMod::LineEnds::kCrOrLf ? "\n" : "\r\n";
  const std::size_t choice =
      DerivedNumber(listing) / 7 % (2 * std::min<std::size_t>(lines.size(), 4));
  const Line& line = lines[choice / 2];
  // The line's line end, or the listing's end, as the block's last byte or the next one's first.
  const std::size_t inBlock = line.start + line.text.size() + 1 - choice % 2;
  if (inBlock == 0 || inBlock + 2 > MainMod::kListingBlockSize)
    return;
  std::string padded;
  const std::size_t titles = PutTitles(padded, MainMod::kListingBlockSize - inBlock, lineEnd);
  padded += listing;
  const RunOutcome atEnd = RunListing(padded, MainMod::kListingBlockSize);
  const RunOutcome alone =
      RunListing(std::string(lineEnd) + std::string(listing), DerivedBlockSize(listing));
  if (atEnd.report != alone.report || atEnd.failure != MovedOn(alone.failure, titles - 1))
    Fault(
        "a listing that meets the end of a real block gives another outcome",
        std::to_string(inBlock) + " bytes in the block: " + atEnd.failure + " | " + alone.failure);
}

/// Each form of the fast stage, started at each of the first line starts,
/// leaves what the rules give for the lines it takes, ended as `ends` tells,
/// and takes only whole lines that go through.
void CheckFastStage(MainMod::FastForm form, MainMod::LineEnds ends, std::string_view listing) {
  if (!MainMod::CanRun(form))
    return;
  const std::vector<Line> lines = SplitLines(listing, ends);
  for (std::size_t i = 0; i < lines.size() && i < 16; ++i) {
    std::string_view text = listing.substr(lines[i].start);
    MainMod::Records.Reset();
    MainMod::MemorySink sink;
    std::size_t recordsBefore = MainMod::Records.Size();
    MainMod::TakenLines taken;
    {
      MainMod::ReportWriter writer(sink, 4096);  // small: its room runs out often
      std::int32_t NextAddress = 0;
      taken = MainMod::TakeFastLinesIn(form, text, ends, writer, NextAddress);
      writer.Flush();
    }
    if (taken.Size > text.size())
      Fault("the fast stage took more than its text");
    std::string_view prefix = text.substr(0, taken.Size);
    std::vector<Line> takenLines = SplitLines(prefix, ends);
    if (takenLines.size() != taken.Count)
      Fault("the fast stage counts other lines than it took", prefix);
    if (!prefix.empty() && prefix.back() != '\n' && prefix.back() != '\r')
      Fault("the fast stage stopped inside a line", prefix);
    if (!prefix.empty() && prefix.size() < text.size() && prefix.back() == '\r' &&
        text[prefix.size()] == '\n')
      Fault("the fast stage left a line feed of a line end", prefix);
    // After an empty line: the rules for a file's first bytes (a byte-order mark)
    // are not for a line from the middle of one. Its line end tells the rest's.
    const char* firstLineEnd = ends == MainMod::LineEnds::kCrOrLf ? "\n" : "\r";
    plain::Outcome plain = plain::CheckRun(firstLineEnd + std::string(prefix));
    if (!plain.failure.empty())
      Fault("the fast stage took a line that fails", plain.failure);
    if (!plain.warning.empty())
      Fault("the fast stage took a line that holds a line feed", plain.warning);
    if (plain.report != sink.Bytes())
      Fault("the fast stage wrote another report than the rules give", sink.Bytes());
    std::size_t records = 0;
    for (const Line& line : takenLines)
      records += HoldsColon(line);
    if (MainMod::Records.Size() - recordsBefore != records)
      Fault("the fast stage kept another number of records than it wrote");
  }
}

/// What a run with line outcomes handed out.
struct HandedOut : MainMod::LineOutcomes {
  std::uint64_t lines = 0;
  std::string reportBeforeFailure, firstFailure, firstExcerpt;
  std::uint64_t failures = 0;
  void Line(std::uint64_t number, std::string_view) override {
    if (number != ++lines)
      Fault("the line outcomes skip a line or count them otherwise");
  }
  void Record(std::uint64_t, const MainMod::ReportedRecord& record) override {
    if (failures == 0)
      reportBeforeFailure += record.Line;
  }
  void Failure(std::uint64_t, const std::string& message, const std::string& excerpt) override {
    if (failures++ == 0) {
      firstFailure = message;
      firstExcerpt = excerpt;
    }
  }
};

/// The run with line outcomes, which goes on past failing lines, writes the
/// run's report, hands out every line and, up to the first failure, the
/// run's report lines, and that failure as the run names it.
void CheckLineOutcomes(std::string_view listing, const RunOutcome& outcome) {
  HandedOut handed;
  const RunOutcome withOutcomes = RunListing(listing, MainMod::kListingBlockSize, &handed);
  if (withOutcomes.report != outcome.report)
    Fault("the run with line outcomes writes another report", withOutcomes.report);
  // Only a listing refused as a whole fails the run itself then.
  if (!withOutcomes.failure.empty()) {
    if (withOutcomes.failure != outcome.failure || handed.lines != 0)
      Fault("the run with line outcomes failed as a whole", withOutcomes.failure);
    return;
  }
  if (handed.firstFailure != outcome.failure)
    Fault("the line outcomes name another first failure", handed.firstFailure);
  if (handed.firstExcerpt != outcome.excerpt)
    Fault("the line outcomes show the first failing line otherwise", handed.firstExcerpt);
  if (handed.reportBeforeFailure != outcome.report)
    Fault("the line outcomes before the failure are not the report", handed.reportBeforeFailure);
  if (handed.lines != SplitLines(listing, LineEndsOf(listing)).size())
    Fault("the line outcomes hand out another number of lines");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view listing(reinterpret_cast<const char*>(data), size);
  RunOutcome outcome = RunListing(listing, MainMod::kListingBlockSize);

  // Blocks of one byte split every line end and colon; on long inputs they would
  // take most of the fuzzing time, and the derived size splits those well enough.
  std::vector<std::size_t> blockSizes{DerivedBlockSize(listing), DerivedFastBlockSize(listing)};
  if (size <= 4096)
    blockSizes.push_back(1);
  for (std::size_t blockSize : blockSizes) {
    if (!(RunListing(listing, blockSize) == outcome))
      Fault("another block size gives another outcome", std::to_string(blockSize));
  }

  std::vector<Line> lines = SplitLines(listing, LineEndsOf(listing));
  if (listing.starts_with("\xFF\xFE") || listing.starts_with("\xFE\xFF")) {
    if (outcome.failure != "ASM.txt: saved as UTF-16 (Unicode); save it as ANSI or UTF-8" ||
        !outcome.report.empty())
      Fault("a UTF-16 listing was not refused before its first line", outcome.failure);
  } else if (outcome.failure.empty()) {
    CheckReport(outcome.report, lines, lines.size());
  } else {
    std::size_t number = CheckFailure(outcome.failure, lines);
    CheckReport(outcome.report, lines, number - 1);
    // The report so far is what the lines before the failing one give on their own.
    RunOutcome before = RunListing(listing.substr(0, lines[number - 1].start), 7);
    if (!before.failure.empty() || before.report != outcome.report)
      Fault("the report so far is not the report of the lines before the failing one",
            before.failure);
  }

  CheckLineOutcomes(listing, outcome);
  CheckAtTheEndOfARealBlock(listing, lines);
  for (MainMod::LineEnds ends : {MainMod::LineEnds::kCrOrCrLf, MainMod::LineEnds::kCrOrLf}) {
    CheckFastStage(MainMod::FastForm::kAvx2, ends, listing);
    CheckFastStage(MainMod::FastForm::kSsse3, ends, listing);
  }

  // What the properties above leave open, the plain run settles: every byte and failure.
  plain::Outcome plain = plain::CheckRun(listing);
  if (plain.failure != outcome.failure)
    Fault("the failure is not the one the rules give", outcome.failure + " | " + plain.failure);
  if (plain.report != outcome.report)
    Fault("the report is not the one the rules give", outcome.report);
  if (plain.excerpt != outcome.excerpt)
    Fault("the failing line is shown otherwise than the rules give", outcome.excerpt);
  if (plain.warning != outcome.warning)
    Fault("the warning is not the one the rules give", outcome.warning);
  return 0;
}
