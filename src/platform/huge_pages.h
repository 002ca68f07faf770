// The one hint the core gives the system about its memory.
#ifndef HEXCHECK_PLATFORM_HUGE_PAGES_H_
#define HEXCHECK_PLATFORM_HUGE_PAGES_H_

#include <cstddef>

namespace MainMod {

/// Asks the system to back `memory` (`size` bytes, aligned to `size`) with
/// huge pages where it has them. Only a hint: nothing fails, and where the
/// system has no such hint nothing happens.
void AdviseHugePages(void* memory, std::size_t size);

}  // namespace MainMod

#endif  // HEXCHECK_PLATFORM_HUGE_PAGES_H_
