// What a text editor writes at the start of a listing besides its text: the
// UTF-8 byte-order mark, which is no character of the listing, or the mark of
// UTF-16, whose two bytes per character no listing line can be read from.
#ifndef HEXCHECK_LISTING_TEXT_H_
#define HEXCHECK_LISTING_TEXT_H_

#include <cstddef>
#include <string>

#include "byte_stream.h"

namespace MainMod {

/// The listing's bytes as the check reads them: a UTF-8 byte-order mark
/// (EF BB BF) at the very start is dropped, and one anywhere else stays. A
/// listing that starts with a UTF-16 mark (FF FE or FE FF) is refused.
class ListingText : public ByteSource {
 public:
  /// Reads the listing's first bytes, so that a refused listing fails before
  /// the report is opened. Throws RunFailure naming `name` for a UTF-16
  /// listing, and whatever `listing` throws.
  ListingText(ByteSource& listing, const std::string& name);

  std::size_t Read(char* buffer, std::size_t size) override;

 private:
  ByteSource& listing_;
  char start_[3];  // the first bytes, held until the first reads
  std::size_t start_pos_ = 0, start_end_ = 0;
};

}  // namespace MainMod

#endif  // HEXCHECK_LISTING_TEXT_H_
