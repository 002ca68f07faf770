// Keeps COUNT records the way a check run does, in the run's own RecordList,
// and does nothing else: what keeping every record costs the system, for
// bench/measure.py to add to the floor through a user buffer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "listing_parser.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: record_memory COUNT\n");
    return 2;
  }
  const unsigned long long count = std::strtoull(argv[1], nullptr, 10);
  MainMod::Records.Reset();
  for (unsigned long long i = 0; i < count; ++i)
    MainMod::Records.AppendZero().Address = static_cast<std::int32_t>(i);
  // Read back, so that no store can be left out.
  return MainMod::Records.Size() == count + 1 ? 0 : 1;
}
