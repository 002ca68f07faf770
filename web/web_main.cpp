// The web page's entry: the page hands over the listing's bytes, and takes
// back the report, whether the run went through, and the listing line of each
// record. Runs in a Web Worker.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "byte_stream.h"
#include "check_run.h"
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

  explicit Outline(bool keepReportLines) : KeepReportLines(keepReportLines) {}

  void Line(std::uint64_t number, std::string_view text) override {
    if (!Failures.empty())
      return;
    Recent.push_back({static_cast<std::uint32_t>(number), std::string(text)});
    if (Recent.size() > kLinesBeforeFailure + 1)
      Recent.pop_front();
  }
  void Record(std::uint64_t number, std::string_view reportLine) override {
    RecordLines.push_back(static_cast<std::uint32_t>(number));
    if (KeepReportLines) {
      ReportLineStarts.push_back(static_cast<std::uint32_t>(ReportLines.size()));
      ReportLines += reportLine;
    }
  }
  void Failure(std::uint64_t number, const std::string& message) override {
    if (Failures.empty())
      FailingLines.assign(Recent.begin(), Recent.end());
    Failures.push_back({static_cast<std::uint32_t>(number), message});
  }

  struct NumberedText {
    std::uint32_t Number;
    std::string Text;
  };
  const std::vector<NumberedText>& Texts(int list) const {
    return list == 0 ? Failures : FailingLines;
  }

  bool KeepReportLines;
  std::vector<std::uint32_t> RecordLines;  // the listing line of each record
  std::vector<std::uint32_t> ReportLineStarts;
  std::string ReportLines;
  std::vector<NumberedText> Failures;
  std::vector<NumberedText> FailingLines;  // the first failing line and the lines before it
  std::deque<NumberedText> Recent;
};

std::unique_ptr<Outline> Outlined;

}  // namespace

extern "C" {

/// Checks the `size` bytes at `listing` as hexcheck checks "ASM.txt", naming
/// it `name` in a failure's message. Returns 0 after the bell, or 1 after the
/// failure's message; either way the report holds what hexcheck would have
/// written to "result.txt".
EMSCRIPTEN_KEEPALIVE int CheckListing(const char* listing, std::size_t size, const char* name,
                                      std::size_t nameSize) {
  return MainMod::ExitStatusOf([&] {
    Report.reset();
    const std::string listingName(name, nameSize);
    ListingInMemory source(std::string_view(listing, size));
    MainMod::ListingText text(source, listingName);
    Report = std::make_unique<MainMod::MemorySink>();
    MainMod::CheckRun(text, *Report, MainMod::kListingBlockSize, listingName);
    MainMod::SoundBell();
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
/// with `keepReportLines` also keeps each record's report line. A listing
/// refused as a whole fails at line 0. Read with the Outline functions below.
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
    Outlined->Failure(0, failure.what());
  }
}

EMSCRIPTEN_KEEPALIVE std::size_t OutlineRecordCount() {
  return Outlined->RecordLines.size();
}
EMSCRIPTEN_KEEPALIVE const std::uint32_t* OutlineRecordLines() {
  return Outlined->RecordLines.data();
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
EMSCRIPTEN_KEEPALIVE void ReleaseOutline() {
  Outlined.reset();
}

}  // extern "C"
