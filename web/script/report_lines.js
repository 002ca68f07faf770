// The report's lines as the checker describes them: their text, marks and problems.
// Reads `run`, the run shown, and `kSingleByte`, which the page sets, and ForeignSaid.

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

// What problem `p` of the run is (as GatherProblems gives it), where it is and its text: for
// a problem in the report, that of its report line; for one after the failing line, its own.
function DescribeProblem(p) {
  if (p.kind === "failure" && !p.after) {
    return {
      where: Message("Line %s \u00b7 the check stops here", Count(p.line)),
      text: run.message ?? "",
      stop: true,
    };
  }
  const what = ProblemWhat(p);
  if (p.after) {
    return {
      where: Message("Line %s \u00b7 after the stop, not in result.txt \u00b7 %s", Count(p.line), what),
      text: (p.text ?? "").replaceAll("\0", "\u00b7"),
      stop: false,
    };
  }
  const i = p.reportLine;
  let shown = i;
  let text;
  if (run.kinds[i] & kMarker) {
    shown = i - 1;
    text = LineText(shown);
  } else if (run.kinds[i] & kAfterMarker) {
    shown = i - 2;
    text = LineText(shown) + LineText(i);
  } else {
    text = LineText(i);
  }
  return {
    where: Message("Line %s \u00b7 report line %s \u00b7 %s", Count(p.line), Count(shown + 1), what),
    text: text.replaceAll("\0", "\u00b7"),
    stop: false,
  };
}

// What is wrong, in a few words: '"?": letter O, column 13', "break after it".
function ProblemWhat(p) {
  switch (p.kind) {
    case "break": return Translated("break after it");
    case "flags": return Translated("flags");
    case "foreign": return p.foreign?.length > 0 ? `"?": ${ForeignSaid(p.foreign)}` : '"?"';
    case "mismatch": return Message("check value %s, printed %s", p.given, p.printed);
    default: return Translated("the check would stop here too");
  }
}

// The flagged record lines before each line, for a box too narrow for a record's flags.
function WrapsBefore(kinds) {
  const before = new Uint32Array(kinds.length + 1);
  for (let i = 0; i < kinds.length; i++) {
    before[i + 1] = before[i] + ((kinds[i] & (kRecord | kFlagged)) === (kRecord | kFlagged));
  }
  return before;
}
