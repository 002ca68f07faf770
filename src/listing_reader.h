// Splits the listing into lines, reading it in large blocks.
#ifndef HEXCHECK_LISTING_READER_H_
#define HEXCHECK_LISTING_READER_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "byte_stream.h"
#include "listing_rules.h"

namespace MainMod {

/// The bytes FindLineEnd looks for, and the fast stage too: a CR, or with kCrOrLf an LF too.
constexpr bool LineEndsLookedFor() {
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<unsigned char>(code);
    if (EndsLine(c, LineEnds::kCrOrCrLf) != (c == '\r') ||
        EndsLine(c, LineEnds::kCrOrLf) != (c == '\r' || c == '\n') ||
        TakesLineFeedAfter(c) != (c == '\r'))
      return false;
  }
  return true;
}
static_assert(LineEndsLookedFor(), "the line ends looked for are the ones the rules give");

/// The start of the first line end at or after `p` and before `end`, or
/// nullptr: a byte that EndsLine for `ends`.
inline const char* FindLineEnd(const char* p, const char* end, LineEnds ends) {
  const auto size = static_cast<std::size_t>(end - p);
  if (ends == LineEnds::kCrOrCrLf)
    return static_cast<const char*>(std::memchr(p, '\r', size));
  // Such files have LFs, perhaps with a CR before one: a CR is looked for only before the LF.
  const auto* lf = static_cast<const char*>(std::memchr(p, '\n', size));
  const auto* cr = static_cast<const char*>(std::memchr(p, '\r', lf != nullptr ? lf - p : size));
  return cr != nullptr ? cr : lf;
}

/// What is known of a line too long to keep, gathered as it streams past.
struct LongLineFacts {
  bool HoldsColon = false;
  bool BlankAfterColon = true;  // only spaces after the first colon
  bool HoldsLineFeed = false;
};

/// One listing line without its line end.
struct ListingLine {
  std::uint64_t Number = 0;  // counted from 1, as the reader splits them
  std::uint64_t Length = 0;  // in characters, lone line feeds included
  bool IsLong = false;       // Length reached the reader's keep limit
  // The whole line unless IsLong (empty then); valid until the next read.
  std::string_view Text;
  LongLineFacts Facts;  // set only when IsLong
};

/// A line ends at a CR, which may be followed by an LF, and at a lone LF as
/// LineEnds tells; the first line end sets which. The last line needs no line
/// end. Memory stays at one block plus one kept line, however long the lines are.
class ListingReader {
 public:
  /// Lines of `keepLimit` characters or more are not kept: only their facts are.
  ListingReader(ByteSource& source, std::size_t blockSize, std::size_t keepLimit);

  /// The next line into `line`; false at the end of the listing. Throws RunFailure.
  bool Next(ListingLine& line) {
    // Most lines end within the block and need no joining; the first, whose
    // line end settles the others, is read below.
    if (!started_ && pos_ != end_ && number_ != 0) {
      const char* start = block_.get() + pos_;
      const char* lineEnd = FindLineEnd(start, block_.get() + end_, ends_);
      if (lineEnd != nullptr) {
        std::size_t length = static_cast<std::size_t>(lineEnd - start);
        if (length < keep_limit_ && pos_ + length + 1 < end_) {
          pos_ += length + 1;
          pos_ += *lineEnd == '\r' && block_[pos_] == '\n';
          line.Number = ++number_;
          line.Length = length;
          line.IsLong = false;
          line.Text = {start, length};
          line.Facts = {};
          return true;
        }
      }
    }
    return NextAcrossBlocks(line);
  }

  /// Which bytes end the listing's lines; settled once the first line is read.
  LineEnds Ends() const { return ends_; }

  /// The rest of the current block after the line read last, for a caller
  /// that takes whole lines from it itself; empty while a line is being joined.
  /// Valid until the next read.
  std::string_view Unread() const {
    return started_ ? std::string_view() : std::string_view(block_.get() + pos_, end_ - pos_);
  }
  /// Counts the first `size` bytes of Unread(), `lines` whole lines with
  /// their line ends, as read.
  void Skip(std::size_t size, std::uint64_t lines) {
    pos_ += size;
    number_ += lines;
  }

 private:
  bool NextAcrossBlocks(ListingLine& line);
  bool Refill();
  void Add(std::string_view piece);
  void Deliver(ListingLine& line, std::string_view text);

  ByteSource& source_;
  std::size_t block_size_;
  std::size_t keep_limit_;
  std::unique_ptr<char[]> block_;
  std::size_t pos_ = 0, end_ = 0;
  bool at_end_ = false;
  bool skip_line_feed_ = false;  // a block ended right after a CR
  // Until the first line end, which sets them.
  LineEnds ends_ = kFirstLineEnds;

  // The line that crosses block boundaries, while it is being joined.
  bool started_ = false;
  std::string joined_;
  std::uint64_t length_ = 0;
  bool is_long_ = false;
  LongLineFacts facts_;
  std::uint64_t number_ = 0;
};

}  // namespace MainMod

#endif  // HEXCHECK_LISTING_READER_H_
