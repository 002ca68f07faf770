#include "platform/huge_pages.h"

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

namespace MainMod {

// Windows has no such hint: its large pages need a privilege that a program
// run from a folder lacks. Nor has WebAssembly.
void AdviseHugePages([[maybe_unused]] void* memory, [[maybe_unused]] std::size_t size) {
#if defined(MADV_HUGEPAGE)
  ::madvise(memory, size, MADV_HUGEPAGE);
#endif
}

}  // namespace MainMod
