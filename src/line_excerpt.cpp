#include "line_excerpt.h"

#include <algorithm>
#include <vector>

#include "hex_text.h"

namespace MainMod {

namespace {

constexpr std::string_view kCut = "...";
// Before the value, when the line must be cut: enough to see the tokens that lead to it.
constexpr std::size_t kContextBefore = 30;

bool ShowsAsItIs(unsigned char c) {
  return c >= 0x20 && c <= 0x7E;
}

void AppendShown(std::string& out, unsigned char c) {
  if (ShowsAsItIs(c)) {
    out += static_cast<char>(c);
    return;
  }
  out += "\\x";
  out += HexByte(c);
}

}  // namespace

std::string LineExcerpt(std::string_view line, std::size_t column, std::size_t length) {
  const std::size_t n = line.size();
  column = std::min(column, n);
  const std::size_t valueEnd = std::min(column + std::max<std::size_t>(length, 1), n);
  // Where each byte's shown text starts; at[n] is the width of the whole line.
  std::vector<std::size_t> at(n + 1, 0);
  for (std::size_t i = 0; i < n; ++i)
    at[i + 1] = at[i] + (ShowsAsItIs(static_cast<unsigned char>(line[i])) ? 1 : 4);

  // The bytes shown, [first, last): all where they fit, else a window that
  // starts a little before the value and runs as far as the width allows.
  std::size_t first = 0, last = n;
  if (at[n] > kExcerptWidth) {
    first = column;
    while (first > 0 && at[column] - at[first - 1] <= kContextBefore)
      --first;
    const auto width = [&](std::size_t from, std::size_t to) {
      return (from > 0 ? kCut.size() : 0) + (at[to] - at[from]) + (to < n ? kCut.size() : 0);
    };
    last = first;
    while (last < n && width(first, last + 1) <= kExcerptWidth)
      ++last;
    while (last == n && first > 0 && width(first - 1, n) <= kExcerptWidth)
      --first;
  }

  std::string excerpt;
  if (first > 0)
    excerpt += kCut;
  for (std::size_t i = first; i < last; ++i)
    AppendShown(excerpt, static_cast<unsigned char>(line[i]));
  if (last < n)
    excerpt += kCut;
  excerpt += '\n';
  excerpt.append((first > 0 ? kCut.size() : 0) + at[column] - at[first], ' ');
  excerpt += '^';
  const std::size_t markedEnd = std::max(std::min(valueEnd, last), column);
  if (at[markedEnd] > at[column] + 1)
    excerpt.append(at[markedEnd] - at[column] - 1, '~');
  return excerpt;
}

}  // namespace MainMod
