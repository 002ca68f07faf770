// The web page's entry: the page hands over the listing's bytes, and takes
// back the report, whether the run went through, and the listing line of each
// record. Runs in a Web Worker.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "byte_stream.h"
#include "check_run.h"
#include "listing_rules.h"
#include "listing_text.h"
#include "platform/user_notice.h"
#include "run_failure.h"

// How far the reading of a long listing has come, for the page's progress bar.
EM_JS(void, HandProgressToPage, (double done, double total), { Module.progress(done, total); });

namespace {

/// The listing in memory, telling the page how much of it has been read.
class ListingInMemory : public MainMod::ByteSource {
 public:
  explicit ListingInMemory(std::string_view bytes) : source_(bytes), total_(bytes.size()) {}

  std::size_t Read(char* buffer, std::size_t size) override {
    const std::size_t got = source_.Read(buffer, size);
    done_ += got;
    if (done_ - told_ >= kProgressStep || (got == 0 && told_ != done_)) {
      told_ = done_;
      HandProgressToPage(static_cast<double>(done_), static_cast<double>(total_));
    }
    return got;
  }

 private:
  static constexpr std::size_t kProgressStep = std::size_t{1} << 20;
  MainMod::MemorySource source_;
  std::size_t total_, done_ = 0, told_ = 0;
};

// The report of the last run, until the page has taken it; none after a
// listing refused before the report would be opened.
std::unique_ptr<MainMod::MemorySink> Report;

/// What the check makes of each listing line: the page's problem list and its
/// editor are drawn from it.
struct Outline : MainMod::LineOutcomes {
  static constexpr std::size_t kLinesBeforeFailure = 3;

  // The kinds of report line, as bits of one byte per line, as the page reads them.
  enum Kind : std::uint8_t {
    kRecord = 1,
    kMarker = 2,
    kAfterMarker = 4,
    kForeign = 8,
    kFlagged = 16
  };

  explicit Outline(bool keepReportLines) : KeepReportLines(keepReportLines) {}

  void Line(std::uint64_t number, std::string_view text) override {
    if (!Failures.empty())
      return;
    // Reused in turn, so that a line costs no allocation.
    NumberedText& slot = Recent[Read++ % Recent.size()];
    slot.Number = static_cast<std::uint32_t>(number);
    slot.Text.assign(text);
  }
  void Record(std::uint64_t number, const MainMod::ReportedRecord& record) override {
    const auto line = static_cast<std::uint32_t>(number);
    if (KeepReportLines || Failures.empty()) {
      for (const MainMod::ForeignCharacter& c : record.ForeignCharacters)
        ForeignCharacters.insert(ForeignCharacters.end(), {line, c.Column, c.Code});
    }
    if (KeepReportLines) {
      RecordLines.push_back(line);
      RecordKinds.push_back(static_cast<std::uint8_t>((record.Break ? kMarker : 0) |
                                                      (record.Foreign ? kForeign : 0) |
                                                      (record.FlagSet != 0 ? kFlagged : 0)));
      ReportLineStarts.push_back(static_cast<std::uint32_t>(ReportLines.size()));
      ReportLines += record.Line;
    } else if (Failures.empty()) {
      Describe(line, record);
    }
  }
  void Failure(std::uint64_t number, const std::string& message,
               const std::string& excerpt) override {
    if (Failures.empty()) {
      for (std::size_t back = std::min<std::size_t>(Read, Recent.size()); back > 0; --back)
        FailingLines.push_back(Recent[(Read - back) % Recent.size()]);
      FirstExcerpt = excerpt;
    }
    Failures.push_back({static_cast<std::uint32_t>(number), message});
  }

  /// The report lines of `record`, which the report has: where each starts, its kind and
  /// listing line; and the problems and counts they add.
  void Describe(std::uint32_t line, const MainMod::ReportedRecord& record) {
    const std::uint8_t flagged = record.FlagSet != 0 ? kFlagged : 0;
    const std::uint8_t text = kRecord | (record.Foreign ? kForeign : 0);
    if (record.Break) {
      const std::size_t marker = record.Line.find(kReportLineEnd) + kReportLineEnd.size();
      const std::size_t after = record.Line.find(kReportLineEnd, marker) + kReportLineEnd.size();
      Add(line, text, 0);
      Add(line, kMarker, marker);
      Add(line, kAfterMarker | flagged, after);
    } else {
      Add(line, text | flagged, 0);
    }
    ReportSize += record.Line.size();
    Counts[0]++;
    Counts[1] += record.Break;
    Counts[2] += record.Foreign;
    Counts[3] += flagged != 0;
  }

  /// A report line of `kind` from listing line `line`, `at` bytes into its record's.
  void Add(std::uint32_t line, unsigned kind, std::size_t at) {
    // A problem: each break, flagged line and line with "?".
    if (kind != kRecord && kind != kAfterMarker)
      Problems.push_back(static_cast<std::uint32_t>(Kinds.size()));
    Starts.push_back(static_cast<std::uint32_t>(ReportSize + at));
    Kinds.push_back(static_cast<std::uint8_t>(kind));
    ListingLines.push_back(line);
  }

  struct NumberedText {
    std::uint32_t Number;
    std::string Text;
  };
  const std::vector<NumberedText>& Texts(int list) const {
    return list == 0 ? Failures : FailingLines;
  }

  static constexpr std::string_view kReportLineEnd = MainMod::kReportLineEnd;
  bool KeepReportLines;
  // For the editor: each record's listing line, whether its report line holds the marker,
  // the note "?" and flags (kMarker, kForeign, kFlagged), and its report line.
  std::vector<std::uint32_t> RecordLines;
  std::vector<std::uint8_t> RecordKinds;
  std::vector<std::uint32_t> ReportLineStarts;
  std::string ReportLines;
  std::vector<NumberedText> Failures;
  std::string FirstExcerpt;  // the lines that show the first failing line, if it has them
  std::vector<NumberedText> FailingLines;  // the first failing line and the lines before it
  std::array<NumberedText, kLinesBeforeFailure + 1> Recent;
  std::uint64_t Read = 0;  // lines, of which Recent holds the last
  // For a check: the report's lines, up to the first failure, as the run wrote them.
  std::vector<std::uint32_t> Starts;
  std::vector<std::uint8_t> Kinds;
  std::vector<std::uint32_t> ListingLines;
  std::vector<std::uint32_t> Problems;
  std::uint32_t Counts[4] = {};  // records, breaks, lines with "?", flagged lines
  // For both: each character that earns a "?", as its listing line, column and code.
  std::vector<std::uint32_t> ForeignCharacters;
  std::size_t ReportSize = 0;
};

std::unique_ptr<Outline> Outlined;

}  // namespace

extern "C" {

/// Checks the `size` bytes at `listing` as hexcheck checks "ASM.txt", naming
/// it `name` in a failure's message. Returns 0 after the bell and the run's
/// warning, if it has one, or 1 after the failure's message; either way the
/// report holds what hexcheck would have written to "result.txt". In the
/// same pass, outlines it as OutlineListing does, with the report's lines
/// described: read them with the Outline and Described functions below.
EMSCRIPTEN_KEEPALIVE int CheckListing(const char* listing, std::size_t size, const char* name,
                                      std::size_t nameSize) {
  Outlined = std::make_unique<Outline>(false);
  return MainMod::ExitStatusOf([&] {
    Report.reset();
    const std::string listingName(name, nameSize);
    std::string warning;
    try {
      ListingInMemory source(std::string_view(listing, size));
      MainMod::ListingText text(source, listingName);
      Report = std::make_unique<MainMod::MemorySink>();
      warning =
          MainMod::CheckRun(text, *Report, MainMod::kListingBlockSize, listingName, Outlined.get());
    } catch (const MainMod::RunFailure& failure) {
      Outlined->Failure(0, failure.what(), failure.Excerpt());
    }
    if (Report != nullptr)
      Outlined->Starts.push_back(static_cast<std::uint32_t>(Report->Bytes().size()));
    if (!Outlined->Failures.empty())
      throw MainMod::RunFailure(Outlined->Failures.front().Text, Outlined->FirstExcerpt);
    MainMod::SoundBell();
    if (!warning.empty())
      MainMod::ShowWarning(warning);
  });
}

/// Whether the last run wrote a report, and so whether there is a result.txt to save.
EMSCRIPTEN_KEEPALIVE int HasReport() {
  return Report != nullptr;
}

EMSCRIPTEN_KEEPALIVE const char* ReportData() {
  return Report != nullptr ? Report->Bytes().data() : nullptr;
}

EMSCRIPTEN_KEEPALIVE std::size_t ReportSize() {
  return Report != nullptr ? Report->Bytes().size() : 0;
}

/// Frees the report once the page has its copy: a long one is most of the memory.
EMSCRIPTEN_KEEPALIVE void ReleaseReport() {
  Report.reset();
}

/// Checks the listing line by line, quietly, going on past failing lines;
/// with `keepReportLines`, for the editor, keeps each record's listing line,
/// whether it holds the marker and its report line; without, describes the
/// report's lines as CheckListing does. A listing refused as a whole fails at
/// line 0. Read with the Outline functions below.
EMSCRIPTEN_KEEPALIVE void OutlineListing(const char* listing, std::size_t size, const char* name,
                                         std::size_t nameSize, int keepReportLines) {
  Outlined = std::make_unique<Outline>(keepReportLines != 0);
  const std::string listingName(name, nameSize);
  try {
    ListingInMemory source(std::string_view(listing, size));
    MainMod::ListingText text(source, listingName);
    MainMod::DiscardSink noReport;
    MainMod::CheckRun(text, noReport, MainMod::kListingBlockSize, listingName, Outlined.get());
  } catch (const MainMod::RunFailure& failure) {
    Outlined->Failure(0, failure.what(), failure.Excerpt());
  }
}

EMSCRIPTEN_KEEPALIVE std::size_t OutlineRecordCount() {
  return Outlined->RecordLines.size();
}
EMSCRIPTEN_KEEPALIVE const std::uint32_t* OutlineRecordLines() {
  return Outlined->RecordLines.data();
}
EMSCRIPTEN_KEEPALIVE const std::uint8_t* OutlineRecordKinds() {
  return Outlined->RecordKinds.data();
}
EMSCRIPTEN_KEEPALIVE const std::uint32_t* OutlineReportLineStarts() {
  return Outlined->ReportLineStarts.data();
}
EMSCRIPTEN_KEEPALIVE const char* OutlineReportLines() {
  return Outlined->ReportLines.data();
}
EMSCRIPTEN_KEEPALIVE std::size_t OutlineReportLinesSize() {
  return Outlined->ReportLines.size();
}
/// The numbered texts of the outline: its failing lines' messages (`list`
/// 0), and the first failing line with the lines before it (`list` 1).
EMSCRIPTEN_KEEPALIVE std::size_t OutlineTextCount(int list) {
  return Outlined->Texts(list).size();
}
EMSCRIPTEN_KEEPALIVE std::uint32_t OutlineTextLine(int list, std::size_t i) {
  return Outlined->Texts(list)[i].Number;
}
EMSCRIPTEN_KEEPALIVE const char* OutlineText(int list, std::size_t i) {
  return Outlined->Texts(list)[i].Text.data();
}
EMSCRIPTEN_KEEPALIVE std::size_t OutlineTextSize(int list, std::size_t i) {
  return Outlined->Texts(list)[i].Text.size();
}
/// The report's lines as CheckListing describes them: `DescribedLines` of
/// them, where each starts (and, last, the report's end), its kind, its listing line.
EMSCRIPTEN_KEEPALIVE std::size_t DescribedLines() {
  return Outlined->Kinds.size();
}
EMSCRIPTEN_KEEPALIVE const std::uint32_t* DescribedStarts() {
  return Outlined->Starts.data();
}
EMSCRIPTEN_KEEPALIVE const std::uint8_t* DescribedKinds() {
  return Outlined->Kinds.data();
}
EMSCRIPTEN_KEEPALIVE const std::uint32_t* DescribedListingLines() {
  return Outlined->ListingLines.data();
}
/// The report lines that are problems: each break, flagged line and line with "?".
EMSCRIPTEN_KEEPALIVE std::size_t DescribedProblemCount() {
  return Outlined->Problems.size();
}
EMSCRIPTEN_KEEPALIVE const std::uint32_t* DescribedProblems() {
  return Outlined->Problems.data();
}
/// Records, breaks, lines with "?" and flagged lines.
EMSCRIPTEN_KEEPALIVE const std::uint32_t* DescribedCounts() {
  return Outlined->Counts;
}

/// Where a report line's record text ends and its flags begin, and where the check
/// value's text begins in it: the page splits the lines it shows there.
EMSCRIPTEN_KEEPALIVE std::size_t RecordTextSize() {
  return MainMod::kRecordTextSize;
}
EMSCRIPTEN_KEEPALIVE std::size_t CheckTextAt() {
  return MainMod::kAddressDigits + MainMod::kAfterAddress.size() + 8 * 2 +
         7 * MainMod::kBetweenBytes.size() + 1;
}

/// The characters that earn a "?", three numbers each: listing line, column (from 1), code.
EMSCRIPTEN_KEEPALIVE std::size_t ForeignCharacterCount() {
  return Outlined->ForeignCharacters.size() / 3;
}
EMSCRIPTEN_KEEPALIVE const std::uint32_t* ForeignCharacters() {
  return Outlined->ForeignCharacters.data();
}

EMSCRIPTEN_KEEPALIVE void ReleaseOutline() {
  Outlined.reset();
}

}  // extern "C"
