// Text as the listing's bytes: the system's single-byte character set, and CR LF line ends.

// The characters the system's single-byte character set has from 80 to 9F;
// A0 to FF are the same code points. Others become "?", as Windows makes them.
const kHighCodes =
  "\u20ac\u0081\u201a\u0192\u201e\u2026\u2020\u2021\u02c6\u2030\u0160\u2039\u0152\u008d\u017d\u008f" +
  "\u0090\u2018\u2019\u201c\u201d\u2022\u2013\u2014\u02dc\u2122\u0161\u203a\u0153\u009d\u017e\u0178";

// Text in the single-byte character set, one byte for each character: a
// character outside it becomes "?", also one made of two UTF-16 units.
function SingleBytes(text) {
  const bytes = new Uint8Array(text.length);
  let size = 0;
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    if (code < 0x80 || (code >= 0xa0 && code <= 0xff)) {
      bytes[size++] = code;
      continue;
    }
    const high = kHighCodes.indexOf(text[i]);
    bytes[size++] = high >= 0 ? 0x80 + high : 0x3f;
    if (code >= 0xd800 && code <= 0xdbff) i++;
  }
  // Only the bytes the text became, fewer than its units where a character took two.
  return bytes.slice(0, size);
}

// The editor's text as ASM.txt holds it: a text box keeps only line feeds,
// so each line end becomes CR LF.
function ListingBytes(text) {
  return SingleBytes(text.replace(/\r\n?/g, "\n").replace(/\n/g, "\r\n"));
}
