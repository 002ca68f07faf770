// The report's lines as the checker describes them: their text, marks and problems.
// Reads `run`, the run shown, and `kSingleByte`, which the page sets.

// The kinds of report line, as the worker sets them.
const kRecord = 1, kMarker = 2, kAfterMarker = 4, kForeign = 8, kFlagged = 16;

// The text of report line `i`, without its line end.
function LineText(i) {
  return kSingleByte.decode(run.report.subarray(run.starts[i], run.starts[i + 1] - 2));
}

// The marks beside a report line of `kind`: the marker, the note "?", the flags.
function Marks(kind) {
  return (kind & kMarker ? "#" : "") + (kind & kForeign ? "?" : "") + (kind & kFlagged ? "F" : "");
}

// What problem `j` of the run is, where it is and its report text; after the last, the failure.
function DescribeProblem(j) {
  if (j >= run.problems.length) {
    return {
      where: Message("Line %s \u00b7 the check stops here", Count(run.failureLine)),
      text: run.message ?? "",
      stop: true,
    };
  }
  const i = run.problems[j];
  const kind = run.kinds[i];
  const what = [];
  let shown = i;
  let text;
  if (kind & kMarker) {
    what.push(Translated("break after it"));
    shown = i - 1;
    text = LineText(shown);
  } else if (kind & kAfterMarker) {
    what.push(Translated("flags"));
    shown = i - 2;
    text = LineText(shown) + LineText(i);
  } else {
    if (kind & kForeign) what.push('"?"');
    if (kind & kFlagged) what.push(Translated("flags"));
    text = LineText(i);
  }
  return {
    where: Message("Line %s \u00b7 report line %s \u00b7 %s", Count(run.listingLines[i]),
      Count(shown + 1), what.length > 1 ? Message("%s and %s", ...what) : what[0]),
    text: text.replaceAll("\0", "\u00b7"),
    stop: false,
  };
}

// The flagged record lines before each line, for a box too narrow for a record's flags.
function WrapsBefore(kinds) {
  const before = new Uint32Array(kinds.length + 1);
  for (let i = 0; i < kinds.length; i++) {
    before[i + 1] = before[i] + ((kinds[i] & (kRecord | kFlagged)) === (kRecord | kFlagged));
  }
  return before;
}
