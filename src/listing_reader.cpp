/*
 * Splits off the lines that the inline Next does not settle: the first one, and those that touch a
 * block's end or reach the keep limit. NextAcrossBlocks scans the block, gives unfinished pieces
 * to Add and the finishing one to Deliver, which fills the ListingLine and clears the joining
 * state. A delivered Text points into block_ or joined_, so it lasts only until the next read.
 */
#include "listing_reader.h"

#include <cstring>

namespace MainMod {

namespace {

void GatherFacts(LongLineFacts& facts, std::string_view piece) {
  if (!facts.HoldsLineFeed)
    facts.HoldsLineFeed = piece.find('\n') != piece.npos;
  // Until a colon is seen BlankAfterColon stays true, and only what follows the first colon can
  // clear it.
  if (!facts.HoldsColon) {
    std::size_t colon = piece.find(':');
    if (colon == piece.npos)
      return;
    facts.HoldsColon = true;
    piece.remove_prefix(colon + 1);
  }
  if (facts.BlankAfterColon)
    facts.BlankAfterColon = piece.find_first_not_of(' ') == piece.npos;
}

}  // namespace

ListingReader::ListingReader(ByteSource& source, std::size_t blockSize, std::size_t keepLimit)
    : source_(source),
      block_size_(blockSize),
      keep_limit_(keepLimit),
      block_(new char[blockSize]) {}

bool ListingReader::Refill() {
  pos_ = 0;
  end_ = source_.Read(block_.get(), block_size_);
  if (end_ == 0) {
    at_end_ = true;
    return false;
  }
  // The LF completes the CR that closed the block before; kept, it would start the next line.
  if (skip_line_feed_) {
    skip_line_feed_ = false;
    if (block_[0] == '\n')
      pos_ = 1;
  }
  return true;
}

// A piece of a line that does not end in this block.
void ListingReader::Add(std::string_view piece) {
  started_ = true;
  length_ += piece.size();
  // Pieces must be examined in order, so the text kept so far gives its facts before this piece
  // does.
  if (!is_long_ && length_ >= keep_limit_) {
    is_long_ = true;
    GatherFacts(facts_, joined_);
    joined_.clear();
  }
  if (is_long_) {
    GatherFacts(facts_, piece);
  } else {
    joined_.append(piece);
  }
}

void ListingReader::Deliver(ListingLine& line, std::string_view text) {
  line.Number = ++number_;
  if (started_) {
    // Add may make the line long here; then joined_ is empty and the facts stand in for the text.
    Add(text);
    text = joined_;
  } else {
    length_ = text.size();
    if (length_ >= keep_limit_) {
      is_long_ = true;
      GatherFacts(facts_, text);
    }
  }
  line.Length = length_;
  line.IsLong = is_long_;
  line.Text = is_long_ ? std::string_view() : text;
  line.Facts = is_long_ ? facts_ : LongLineFacts{};

  started_ = false;
  length_ = 0;
  is_long_ = false;
  facts_ = LongLineFacts{};
}

bool ListingReader::NextAcrossBlocks(ListingLine& line) {
  joined_.clear();  // the line delivered last may still point into it
  for (;;) {
    if (pos_ == end_) {
      if (!at_end_ && Refill())
        continue;  // the new block may hold only a skipped LF
      // A last line without a line end is still delivered, with an empty final piece.
      if (!started_)
        return false;
      Deliver(line, {});
      return true;
    }
    const char* start = block_.get() + pos_;
    const char* lineEnd = FindLineEnd(start, block_.get() + end_, ends_);
    if (lineEnd == nullptr) {
      Add({start, end_ - pos_});
      pos_ = end_;
      continue;
    }
    // Must come before Deliver, which raises number_ from 0.
    if (number_ == 0)
      ends_ = LineEndsSetBy(static_cast<unsigned char>(*lineEnd));
    std::size_t length = static_cast<std::size_t>(lineEnd - start);
    pos_ += length + 1;
    if (*lineEnd == '\r') {
      if (pos_ < end_) {
        if (block_[pos_] == '\n')
          ++pos_;
      } else {
        skip_line_feed_ = true;
      }
    }
    Deliver(line, {start, length});
    return true;
  }
}

}  // namespace MainMod
