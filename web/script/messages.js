// The page's words in the person's language: messages, their placeholders, counts and plurals.
// Reads `language` and `kCatalogues`, which the page sets.

// `english` in the person's language; English where the catalogue lacks it.
function Translated(english) {
  return kCatalogues[language]?.[english] ?? english;
}

// `format` translated, each "%s" the next of `args` and each "%N$s" the Nth.
function Message(format, ...args) {
  let next = 0;
  return Translated(format).replace(/%(?:(\d+)\$)?s|%%/g, (placeholder, position) =>
    placeholder === "%%" ? "%" : String(args[position === undefined ? next++ : position - 1] ?? ""));
}

// Marks `english` for the catalogues where it is translated later, at its use.
function MessageId(english) {
  return english;
}

function Count(count) {
  return count.toLocaleString(language);
}

// `one` or `many`, whichever the language takes for `count`, with the count for its "%s".
function Plural(count, one, many) {
  const single = language === "fr" ? count <= 1 : count === 1;
  return Message(single ? one : many, Count(count));
}
