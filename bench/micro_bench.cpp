// The inner steps of a run, one line at a time, and a whole run in memory.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "byte_stream.h"
#include "check_run.h"
#include "hex_text.h"
#include "listing_parser.h"
#include "report_line.h"

namespace MainMod {
namespace {

/// ParseLine alone on one line.
void BM_ParseLine(benchmark::State& state, std::string_view line) {
  for (auto _ : state) {
    if (Records.Size() > (1 << 16))  // within the first chunk: no page faults
      Records.Reset();
    ParseLine(line);
    benchmark::DoNotOptimize(Records.Last());
  }
}
#define HEXCHECK_PARSE_LINE_BENCHMARKS(name, line) \
  BENCHMARK_CAPTURE(BM_ParseLine, name, std::string_view(line))
HEXCHECK_PARSE_LINE_BENCHMARKS(clean, "0308: 8D 88 B0 0B 8B 18 3B 00");
HEXCHECK_PARSE_LINE_BENCHMARKS(lower_case, "0308: 8d 88 b0 0b 8b 18 3b 00");
HEXCHECK_PARSE_LINE_BENCHMARKS(short, "0308: 8D 88 B0");
HEXCHECK_PARSE_LINE_BENCHMARKS(six_digit, "02F308: 8D 88 B0 0B 8B 18 3B 00");
HEXCHECK_PARSE_LINE_BENCHMARKS(spaced, "0308:   8D  88 B0 0B 8B 18 3B ");
HEXCHECK_PARSE_LINE_BENCHMARKS(comment, "0308: 8D 88 B0 0B 8B 18 3B 00 ; load");

void BM_PutReportLine(benchmark::State& state) {
  ListingRecord record{0x308, {0x8D, 0x88, 0xB0, 0x0B, 0x8B, 0x18, 0x3B, 0x00}, 0x16, ' '};
  char out[kMaxReportLine];
  for (auto _ : state) {
    std::int32_t NextAddress = record.Address;
    benchmark::DoNotOptimize(PutReportLineFastest(out, record, NextAddress, record.Address + 8));
    benchmark::DoNotOptimize(out);
    record.Address += 8;
  }
}
BENCHMARK(BM_PutReportLine);

void BM_ReadHex(benchmark::State& state, std::string_view text) {
  for (auto _ : state)
    benchmark::DoNotOptimize(ReadHex(text));
}
BENCHMARK_CAPTURE(BM_ReadHex, byte, std::string_view("8D"));
BENCHMARK_CAPTURE(BM_ReadHex, address, std::string_view("0308"));
BENCHMARK_CAPTURE(BM_ReadHex, blanks, std::string_view(" 0 3\t08"));

void BM_HexByte(benchmark::State& state) {
  std::int32_t value = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(HexByte(value++));
}
BENCHMARK(BM_HexByte);

void BM_HexAddress(benchmark::State& state) {
  std::int32_t address = 0x300;
  for (auto _ : state) {
    benchmark::DoNotOptimize(HexAddress(address));
    address += 8;
  }
}
BENCHMARK(BM_HexAddress);

/// A whole run in memory, per listing line: reader, parser, report and writer;
/// lines end with CR LF, or with LF alone for the argument 1.
void BM_CheckRun(benchmark::State& state) {
  const bool lineFeedsOnly = state.range(0) == 1;
  state.SetLabel(lineFeedsOnly ? "LF" : "CR LF");
  std::string listing;
  // Bytes that vary, as in real code, so that the flags cannot be guessed.
  std::uint32_t seed = 12345;
  for (int i = 0; i < 100000; ++i) {
    listing += HexAddress(0x300 + 8 * i).substr(0, 4) + ":";
    for (int k = 0; k < 8; ++k) {
      seed = seed * 1103515245 + 12345;
      listing += ' ';
      listing += HexByte(static_cast<std::int32_t>(seed >> 16));
    }
    listing += lineFeedsOnly ? "\n" : "\r\n";
  }
  for (auto _ : state) {
    MemorySource source(listing);
    // Counts the bytes instead of keeping them, so that only the run is measured.
    struct CountingSink : ByteSink {
      std::size_t bytes = 0;
      void Write(std::string_view text) override { bytes += text.size(); }
    } sink;
    CheckRun(source, sink);
    benchmark::DoNotOptimize(sink.bytes);
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_CheckRun)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace MainMod
