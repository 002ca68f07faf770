#include "listing_text.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "message_text.h"
#include "run_failure.h"

namespace MainMod {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16Marks[] = {"\xFF\xFE", "\xFE\xFF"};

bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

}  // namespace

ListingText::ListingText(ByteSource& listing, const std::string& name) : listing_(listing) {
  // A source may give fewer bytes than asked for before its end.
  while (start_end_ < sizeof start_) {
    std::size_t n = listing_.Read(start_ + start_end_, sizeof start_ - start_end_);
    if (n == 0)
      break;
    start_end_ += n;
  }
  std::string_view start(start_, start_end_);
  for (std::string_view mark : kUtf16Marks) {
    // Read byte by byte, every other character would be code 0: a report of 0000 lines.
    if (StartsWith(start, mark))
      throw RunFailure(name + ": " +
                       Translated("saved as UTF-16 (Unicode); save it as ANSI or UTF-8"));
  }
  if (StartsWith(start, kUtf8Mark))
    start_pos_ = kUtf8Mark.size();
}

std::size_t ListingText::Read(char* buffer, std::size_t size) {
  std::size_t held = std::min(size, start_end_ - start_pos_);
  if (held == 0)
    return listing_.Read(buffer, size);
  std::memcpy(buffer, start_ + start_pos_, held);
  start_pos_ += held;
  // Filled up, so that the first block is as long as any other.
  return held + (held < size ? listing_.Read(buffer + held, size - held) : 0);
}

}  // namespace MainMod
