// The web page's entry: the page hands over the listing's bytes, and takes
// back the report and whether the run went through. Runs in a Web Worker.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <memory>
#include <string_view>

#include "byte_stream.h"
#include "check_run.h"
#include "listing_text.h"
#include "platform/user_notice.h"

namespace {

// The report of the last run, until the page has taken it.
std::unique_ptr<MainMod::MemorySink> Report;

}  // namespace

extern "C" {

/// Checks the `size` bytes at `listing` as hexcheck checks "ASM.txt". Returns
/// 0 after the bell, or 1 after the failure's message; either way the report
/// holds what hexcheck would have written to "result.txt".
EMSCRIPTEN_KEEPALIVE int CheckListing(const char* listing, std::size_t size) {
  return MainMod::ExitStatusOf([&] {
    Report.reset();
    Report = std::make_unique<MainMod::MemorySink>();
    MainMod::MemorySource source(std::string_view(listing, size));
    MainMod::ListingText text(source, MainMod::kListingName);
    MainMod::CheckRun(text, *Report);
    MainMod::SoundBell();
  });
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

}  // extern "C"
