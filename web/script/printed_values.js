// Check values printed beside a listing's lines, as a person types them in: at the end of the
// line behind "≟", a character no listing file can hold, taken off before the checker sees it.

const kPrintedMark = "\u225f";

// The listing without its printed values, and each line's printed value by its line number
// (from 1) as typed. The spaces before a mark go with it: the listing is as though none were
// typed.
function SplitPrinted(text) {
  const printed = new Map();
  if (!text.includes(kPrintedMark)) return { listing: text, printed };
  const lines = text.split("\n");
  for (let k = 0; k < lines.length; k++) {
    const at = lines[k].indexOf(kPrintedMark);
    if (at < 0) continue;
    printed.set(k + 1, lines[k].slice(at + 1).trim());
    lines[k] = lines[k].slice(0, at).replace(/ +$/, "");
  }
  return { listing: lines.join("\n"), printed };
}

// A printed value as two upper-case hex digits, as the report writes a check value; null for
// one that reads as no byte. "A5", "a5", "$A5" and "($A5)" all read as A5, "5" as 05.
function PrintedByte(typed) {
  const digits = typed.match(/^\(?\$?([0-9A-Fa-f]{1,2})\)?$/);
  return digits === null ? null : digits[1].toUpperCase().padStart(2, "0");
}

// The check value in a record's text from its opening on, as the checker wrote it: "($A4) " gives
// "A4".
function CheckDigits(checkText) {
  return checkText.match(/[0-9A-F]{2}/)?.[0] ?? null;
}

// Each line whose printed value is not the value the checker gives it, by line number:
// { line, printed (as typed), given }. `givenAt(line)` is the checker's value of a line, or
// undefined for a line without one (no colon, or a failing line), which nothing is compared with.
function Mismatches(printed, givenAt) {
  const found = [];
  for (const [line, typed] of printed) {
    const given = givenAt(line);
    if (given === undefined || given === null) continue;
    if (PrintedByte(typed) !== given) found.push({ line, printed: typed, given });
  }
  return found.sort((a, b) => a.line - b.line);
}
