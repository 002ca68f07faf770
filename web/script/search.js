// The page's search over the report's bytes.

const LowerCase = (b) => (b >= 0x41 && b <= 0x5a ? b | 0x20 : b);

// Where `needle` (in lower case) stands in `bytes`, letters in either case:
// the first place from `from` on, or with a `step` of -1 the last up to it; -1 for none.
function Scan(bytes, needle, from, step) {
  const first = needle[0];
  const upper = first >= 0x61 && first <= 0x7a ? first - 0x20 : -1;
  // The browser's own search for one byte finds the places worth comparing.
  const next = (byte, at) => (byte < 0 || at < 0 ? -1
    : step > 0 ? bytes.indexOf(byte, at) : bytes.lastIndexOf(byte, at));
  let a = next(first, from), b = next(upper, from);
  while (a >= 0 || b >= 0) {
    const at = a < 0 ? b : b < 0 ? a : step > 0 ? Math.min(a, b) : Math.max(a, b);
    let k = 1;
    while (k < needle.length && LowerCase(bytes[at + k]) === needle[k]) k++;
    if (k === needle.length && at + k <= bytes.length) return at;
    if (at === a) a = next(first, at + step);
    else b = next(upper, at + step);
  }
  return -1;
}
