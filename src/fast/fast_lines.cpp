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
[[gnu::target("ssse3"), gnu::always_inline]] inline TakenLines CheckLinesWith(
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
  // How many lines the records' chunk and the report's room both take, in
  // this stretch of lines, and how many more of them.
  std::size_t stretch, room;
  const auto makeRoom = [&] {
    ListingRecord* slotsEnd;
    slot = Records.FreeSlots(slotsEnd);
    out = writer.Space(kMaxReportLine);
    stretch = room = std::min(static_cast<std::size_t>(slotsEnd - slot),
                              static_cast<std::size_t>(writer.SpaceEnd() - out) / kMaxReportLine);
  };
  // The lines first: should more room fail, the report holds every kept record.
  const auto keepWritten = [&] {
    writer.Commit(out);
    Records.Keep(slot);
    count += stretch - room;
  };
  // Seven address digits at most: always below 7FFFFFF8, which has a next address.
  const auto keep = [&](__m128i record, unsigned flagSet) {
    StoreRecord(*slot++, record);
    out = Isa::PutReportLine(out, record, flagSet, next, _mm_cvtsi128_si32(record) + 8);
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
    if (--room == 0) {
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
[[gnu::target("ssse3"), gnu::flatten]] TakenLines CheckFastLinesSsse3(std::string_view text,
                                                                      ReportWriter& writer,
                                                                      std::int32_t& NextAddress) {
  return CheckLinesWith<fast::line_parser_detail::Ssse3, kEnds>(text, writer, NextAddress);
}

template <LineEnds kEnds>
[[gnu::target("avx2,bmi,bmi2,pclmul"), gnu::flatten]] TakenLines CheckFastLinesAvx2(
    std::string_view text, ReportWriter& writer, std::int32_t& NextAddress) {
  return CheckLinesWith<fast::line_parser_detail::Avx2, kEnds>(text, writer, NextAddress);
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

TakenLines CheckFastLinesIn(FastForm form, std::string_view text, [[maybe_unused]] LineEnds ends,
                            [[maybe_unused]] ReportWriter& writer,
                            [[maybe_unused]] std::int32_t& NextAddress) {
  if (text.size() <= fast::kLineReach)
    return {};
  switch (form) {
#if HEXCHECK_HAVE_SSSE3
    case FastForm::kAvx2:
      return ends == LineEnds::kCr
                 ? CheckFastLinesAvx2<LineEnds::kCr>(text, writer, NextAddress)
                 : CheckFastLinesAvx2<LineEnds::kCrOrLf>(text, writer, NextAddress);
    case FastForm::kSsse3:
      return ends == LineEnds::kCr
                 ? CheckFastLinesSsse3<LineEnds::kCr>(text, writer, NextAddress)
                 : CheckFastLinesSsse3<LineEnds::kCrOrLf>(text, writer, NextAddress);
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

TakenLines CheckFastLines(std::string_view text, LineEnds ends, ReportWriter& writer,
                          std::int32_t& NextAddress) {
  return CheckFastLinesIn(FastFormOfThisProcessor(), text, ends, writer, NextAddress);
}

}  // namespace MainMod
