// Lines and their ends, counted and named.

// The lines of the editor's text: one more than its line feeds.
function CountLines(text) {
  let lines = 1;
  for (let at = text.indexOf("\n"); at >= 0; at = text.indexOf("\n", at + 1)) lines++;
  return lines;
}

// The lines of a file, each ended by CR LF, CR or LF, the last perhaps by none.
function CountFileLines(bytes) {
  let lines = 0, at = 0, cr = -2, lf = -2;
  for (;;) {
    if (cr !== -1 && cr < at) cr = bytes.indexOf(0x0d, at);
    if (lf !== -1 && lf < at) lf = bytes.indexOf(0x0a, at);
    if (cr < 0 && lf < 0) break;
    const end = cr < 0 ? lf : lf < 0 ? cr : Math.min(cr, lf);
    at = end + (end === cr && bytes[cr + 1] === 0x0a ? 2 : 1);
    lines++;
  }
  return lines + (at < bytes.length ? 1 : 0);
}

// The kinds of line end a text holds, by the names people know them by.
function LineEnds(text) {
  const kinds = [];
  if (/\r\n/.test(text)) kinds.push("CR LF");
  if (/\r(?!\n)/.test(text)) kinds.push("CR");
  if (/(^|[^\r])\n/.test(text)) kinds.push("LF");
  return kinds;
}
