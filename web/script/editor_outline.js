// The editor's outline: what the line checker says of each typed line, as the editor shows it.
// Reads `kMarker`, which the report's lines set, and FirstWhere of sorted.js.

// The line checker's message as the editor keeps it: each record's listing line, kind and
// report line, the characters that earn a "?" (listing line, column and code, three numbers
// each), and each failing line's message without the "ASM.txt:N: " it starts with.
function EditorOutline(message) {
  const failures = new Map();
  for (const failed of message.failures) {
    const prefix = `ASM.txt:${failed.line}: `;
    failures.set(failed.line,
      failed.message.startsWith(prefix) ? failed.message.slice(prefix.length) : failed.message);
  }
  return {
    recordLines: message.recordLines,
    recordKinds: message.recordKinds,
    recordTextSize: message.recordTextSize,
    checkAt: message.checkAt,
    reportLineStarts: message.reportLineStarts,
    reportLines: message.reportLines,
    foreignCharacters: message.foreignCharacters,
    failures,
    stopLine: message.failures.length > 0 ? message.failures[0].line : 0,  // 0: it goes through
  };
}

// What the report gives listing line `line` of `outline`: { check, record, flags, marker },
// { failure }, or undefined for a line without a colon.
function LineOutcome(outline, line) {
  const failure = outline.failures.get(line);
  if (failure !== undefined) return { failure };
  const lines = outline.recordLines;
  const low = FirstWhere(lines.length, (k) => lines[k] >= line);
  if (low >= lines.length || lines[low] !== line) return undefined;
  const starts = outline.reportLineStarts;
  const end = low + 1 < starts.length ? starts[low + 1] : outline.reportLines.length;
  const text = outline.reportLines.slice(starts[low], end - 2);
  const marker = (outline.recordKinds[low] & kMarker) !== 0;
  return {
    check: text.slice(outline.checkAt, outline.recordTextSize),
    record: text.slice(0, outline.recordTextSize),
    flags: marker ? text.slice(text.lastIndexOf("\n") + 1) : text.slice(outline.recordTextSize),
    marker,
  };
}

// The value beside a line in the editor, or its failure.
function OutcomeText(outcome) {
  if (outcome.failure !== undefined) return `\u2716 ${outcome.failure}`;
  return outcome.check.replaceAll("\0", "\u00b7") + outcome.flags;
}
