/*
 * Builds at compile time the 32-byte runs that the parser's compares read from memory.
 */
#include "fast/line_parser.h"

namespace MainMod::fast::line_parser_detail {

#if HEXCHECK_HAVE_SSSE3
namespace {

constexpr CopiesOf32 MakeCopiesOf32() {
  CopiesOf32 copies{};
  for (int i = 0; i < 32; ++i) {
    copies.CarriageReturn[i] = '\r';
    copies.LineFeed[i] = '\n';
    copies.Colon[i] = ':';
  }
  return copies;
}

}  // namespace

// The header's extern declaration gives this constexpr object external linkage.
constexpr CopiesOf32 kCopiesOf32 = MakeCopiesOf32();
#endif

}  // namespace MainMod::fast::line_parser_detail
