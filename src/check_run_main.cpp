// Main: the check run between the files of the current folder. Apart from
// the rest of the unit, as it needs the platform, which each program links.
#include "check_run.h"

#include "listing_parser.h"
#include "listing_text.h"
#include "platform/file_io.h"
#include "platform/user_notice.h"

namespace MainMod {

void Main() {
  Records.Reset();
  auto listing = OpenListing(kListingName);
  ListingText text(*listing, kListingName);  // a listing it refuses leaves the report untouched
  auto report = OpenReport(kReportName, *listing);
  const std::string warning = CheckRun(text, *report);
  report->Close();
  listing->Close();
  SoundBell();
  if (!warning.empty())
    ShowWarning(warning);
}

}  // namespace MainMod
