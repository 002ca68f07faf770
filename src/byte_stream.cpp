/*
 * Serves a view's bytes from front to back.
 */
#include "byte_stream.h"

#include <algorithm>
#include <cstring>

namespace MainMod {

std::size_t MemorySource::Read(char* buffer, std::size_t size) {
  std::size_t n = std::min(size, rest_.size());
  // An empty view may hold a null pointer, which memcpy forbids.
  if (n > 0)
    std::memcpy(buffer, rest_.data(), n);
  rest_.remove_prefix(n);
  return n;
}

}  // namespace MainMod
