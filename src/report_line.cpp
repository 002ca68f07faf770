/*
 * Picks the widest report-line form this processor can run, and throws for an address that has no
 * successor.
 */
#include "report_line.h"

#include "hex_text.h"
#include "message_text.h"
#include "run_failure.h"

namespace MainMod {

char* PutReportLineFastest(char* out, const ListingRecord& record, std::int32_t& NextAddress,
                           std::int32_t following) {
#if HEXCHECK_HAVE_SSSE3
  // Asked before SSSE3, which processors with AVX2 also have and which would otherwise win.
  if (HasAvx2())
    return PutReportLineAvx2(out, record, NextAddress, following);
  if (HasSsse3())
    return PutReportLineSsse3(out, record, NextAddress, following);
#endif
  return PutReportLinePlain(out, record, NextAddress, following);
}

void FailNoAddressAfter(std::int32_t address) {
  // 7FFFFFF7 + 8 is 7FFFFFFF, the largest signed 32-bit value; from 7FFFFFF8 the sum would
  // overflow.
  throw LineFailure(
      Message("address %s has no next address in range (at most 7FFFFFF7)", {HexNumber(address)}));
}

}  // namespace MainMod
