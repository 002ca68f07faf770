// The characters that earn a "?", named as a person reading the line would name them.
// Reads Message, Translated and Count of messages.js, FirstWhere of sorted.js, and
// `kSingleByte`, which the page sets.

// A character of `code` in the system's single-byte character set, by its name: "letter O",
// "lower-case a" for a hex digit's letter, "tab".
function ForeignName(code) {
  const c = String.fromCharCode(code);
  if (code >= 0x61 && code <= 0x66) return Message("lower-case %s", c);
  if ((code >= 0x41 && code <= 0x5a) || (code >= 0x61 && code <= 0x7a)) return Message("letter %s", c);
  if (code === 0x09) return Translated("tab");
  if (code === 0x0a) return Translated("line feed");
  if (code < 0x20 || code === 0x7f) {
    return Message("control character %s", code.toString(16).toUpperCase().padStart(2, "0"));
  }
  return Message("character \u201c%s\u201d", kSingleByte.decode(Uint8Array.of(code)));
}

// What earns a line its "?": each character with its column, the first few of them and how many
// more there are. `characters` are [column, code] pairs in line order.
function ForeignSaid(characters, most = 3) {
  const named = characters.slice(0, most).map(([column, code]) =>
    Message("%s, column %s", ForeignName(code), Count(column)));
  const more = characters.length - named.length;
  if (more > 0) named.push(Message("%s more", Count(more)));
  return named.join("; ");
}

// The characters of listing line `line` in a flat list of the checker's (listing line, column,
// code) triples in line order: [column, code] pairs.
function ForeignOf(triples, line) {
  const pairs = [];
  for (let t = FirstTripleOf(triples, line); t < triples.length / 3 && triples[3 * t] === line; t++) {
    pairs.push([triples[3 * t + 1], triples[3 * t + 2]]);
  }
  return pairs;
}

// The first triple of listing line `line` or after it, by the line numbers.
function FirstTripleOf(triples, line) {
  return FirstWhere(triples.length / 3, (t) => triples[3 * t] >= line);
}
