#include "fast/fast_lines.h"

#include <algorithm>

#include "fast/line_parser.h"
#include "listing_parser.h"
#include "report_line.h"

namespace MainMod {

namespace {

#if HEXCHECK_HAVE_SSSE3
/// The block loop with the parser that `Isa` classifies for, for lines ended as `kEnds` tells.
template <class Isa, LineEnds kEnds>
[[gnu::target("ssse3"), gnu::always_inline]] inline TakenLines TakeLinesWith(
    std::string_view text, ReportWriter& writer, std::int32_t& NextAddress) {
  const char* const start = text.data();
  const char* const end = start + text.size();
  const char* const last = end - fast::kLineReach;  // the parser needs more after a line's start
  const char* p = start;
  // Copies the compiler can keep in registers: the report's bytes could
  // alias the writer, the records and the caller's NextAddress.
  std::int32_t next = NextAddress;
  std::uint64_t count = 0;
  ListingRecord* slot;
  char* out;
  // Lines the records' chunk and the report's buffer both have room for, made
  // room for at once so that a line needs no test of either; and how many of them are left.
  std::size_t linesRoomMade, linesRoomLeft;
  const auto makeRoom = [&] {
    ListingRecord* slotsEnd;
    slot = Records.FreeSlots(slotsEnd);
    out = writer.Space(kMaxReportLine);
    linesRoomMade = linesRoomLeft =
        std::min(static_cast<std::size_t>(slotsEnd - slot),
                 static_cast<std::size_t>(writer.SpaceEnd() - out) / kMaxReportLine);
  };
  // The lines first: should more room fail, the report holds every kept record.
  const auto keepWritten = [&] {
    writer.Commit(out);
    Records.Keep(slot);
    count += linesRoomMade - linesRoomLeft;
  };
  // Seven address digits at most: always below 7FFFFFF8, which has a next address.
  const auto keep = [&](__m128i record, unsigned flagSet) {
    StoreRecord(*slot++, record);
    out = Isa::PutLineFromRegister(out, record, flagSet, next, _mm_cvtsi128_si32(record) + 8);
  };
  makeRoom();
  while (p < last) {
    const fast::LineRead read = fast::ReadLineAt<Isa, kEnds>(p, end);
    if (read.Kind == fast::LineKind::kRecord)
      keep(read.Record, read.FlagSet);
    else if (read.Kind == fast::LineKind::kEmpty)
      keep(_mm_setzero_si128(), 0);
    else if (read.Kind == fast::LineKind::kOther)
      break;
    p = read.Next;
    if (--linesRoomLeft == 0) {
      keepWritten();
      makeRoom();
    }
  }
  keepWritten();
  NextAddress = next;
  return {static_cast<std::size_t>(p - start), count};
}

// Flattened: the parser can only be inlined into code built for its
// instruction set too.
template <LineEnds kEnds>
[[gnu::target("ssse3"), gnu::flatten]] TakenLines TakeFastLinesSsse3(std::string_view text,
                                                                     ReportWriter& writer,
                                                                     std::int32_t& NextAddress) {
  return TakeLinesWith<fast::line_parser_detail::Ssse3, kEnds>(text, writer, NextAddress);
}

template <LineEnds kEnds>
[[gnu::target("avx2,bmi,bmi2,pclmul"), gnu::flatten]] TakenLines TakeFastLinesAvx2(
    std::string_view text, ReportWriter& writer, std::int32_t& NextAddress) {
  return TakeLinesWith<fast::line_parser_detail::Avx2, kEnds>(text, writer, NextAddress);
}
#endif

}  // namespace

bool CanRun(FastForm form) {
  switch (form) {
#if HEXCHECK_HAVE_SSSE3
    case FastForm::kAvx2:
      return HasAvx2();
    case FastForm::kSsse3:
      return HasSsse3();
#endif
    case FastForm::kNone:
      return true;
    default:
      return false;
  }
}

TakenLines TakeFastLinesIn(FastForm form, std::string_view text, [[maybe_unused]] LineEnds ends,
                           [[maybe_unused]] ReportWriter& writer,
                           [[maybe_unused]] std::int32_t& NextAddress) {
  if (text.size() <= fast::kLineReach)
    return {};
  switch (form) {
#if HEXCHECK_HAVE_SSSE3
    case FastForm::kAvx2:
      return ends == LineEnds::kCrOrCrLf
                 ? TakeFastLinesAvx2<LineEnds::kCrOrCrLf>(text, writer, NextAddress)
                 : TakeFastLinesAvx2<LineEnds::kCrOrLf>(text, writer, NextAddress);
    case FastForm::kSsse3:
      return ends == LineEnds::kCrOrCrLf
                 ? TakeFastLinesSsse3<LineEnds::kCrOrCrLf>(text, writer, NextAddress)
                 : TakeFastLinesSsse3<LineEnds::kCrOrLf>(text, writer, NextAddress);
#endif
    default:
      return {};
  }
}

FastForm FastFormOfThisProcessor() {
  // Chosen once per process.
  static const FastForm form = CanRun(FastForm::kAvx2)    ? FastForm::kAvx2
                               : CanRun(FastForm::kSsse3) ? FastForm::kSsse3
                                                          : FastForm::kNone;
  return form;
}

std::string_view NameOf(FastForm form) {
  switch (form) {
    case FastForm::kAvx2:
      return "avx2";
    case FastForm::kSsse3:
      return "ssse3";
    case FastForm::kNone:
      break;
  }
  return "none";
}

TakenLines TakeFastLines(std::string_view text, LineEnds ends, ReportWriter& writer,
                         std::int32_t& NextAddress) {
  return TakeFastLinesIn(FastFormOfThisProcessor(), text, ends, writer, NextAddress);
}

}  // namespace MainMod
