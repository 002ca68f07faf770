// A listing line as a failure's message shows it, as compilers show a source
// line: the line's text, and a mark under the value that failed.
#ifndef HEXCHECK_LINE_EXCERPT_H_
#define HEXCHECK_LINE_EXCERPT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace MainMod {

/// At most this many characters of a line are shown, around the value.
inline constexpr std::size_t kExcerptWidth = 80;

/// Two lines, joined by a line feed and without one at the end: first
/// `line`, with every byte outside 20-7E as \xNN, cut to kExcerptWidth
/// characters around the value that starts at byte `column` and takes
/// `length` bytes, with "..." where it is cut; then, under the value's first
/// character, a '^', and '~' under the rest of it, so that the person sees
/// where the value that was read ends as well as where it starts.
std::string LineExcerpt(std::string_view line, std::size_t column, std::size_t length);

}  // namespace MainMod

#endif  // HEXCHECK_LINE_EXCERPT_H_
