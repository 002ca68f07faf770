// The problems of a check by kind: gathered in listing order, counted, chosen and stepped through.
// Reads the kinds of report line of report_lines.js.

// The kinds, in the order the page names them; all but flags are errors.
const kProblemKinds = ["failure", "mismatch", "foreign", "break", "flags"];
function IsError(kind) {
  return kind !== "flags";
}

// The kinds of problem a report line of `kind` is: a line with "?" and flags is two.
function ReportLineProblems(kind) {
  if (kind & kMarker) return ["break"];
  const kinds = [];
  if ((kind & (kRecord | kForeign)) === (kRecord | kForeign)) kinds.push("foreign");
  if (kind & kFlagged) kinds.push("flags");
  return kinds;
}

// Every problem in listing order: `fromReport` ({ kind, line, reportLine }, in report order),
// the failing line, the mismatches ({ line, printed, given, and reportLine or the line's text }),
// and `afterStop`, those of the lines after the failing line as the editor works them out
// ({ kind, line, text }), which result.txt does not reach.
// On one line, the kinds come in their order above.
function GatherProblems({ fromReport = [], failureLine = 0, mismatches = [], afterStop = [] }) {
  const all = fromReport.map((p) => ({ ...p, after: false }));
  if (failureLine > 0) all.push({ kind: "failure", line: failureLine, reportLine: -1, after: false });
  for (const m of mismatches) {
    all.push({ kind: "mismatch", line: m.line, reportLine: m.reportLine ?? -1,
      after: failureLine > 0 && m.line > failureLine, printed: m.printed, given: m.given, text: m.text });
  }
  for (const p of afterStop) {
    if (p.line > failureLine) all.push({ ...p, reportLine: -1, after: true });
  }
  const order = (kind) => kProblemKinds.indexOf(kind);
  return all.sort((a, b) => a.line - b.line || order(a.kind) - order(b.kind));
}

// How many problems of each kind there are.
function CountByKind(problems) {
  const counts = Object.fromEntries(kProblemKinds.map((kind) => [kind, 0]));
  for (const p of problems) counts[p.kind]++;
  return counts;
}

// The places in `problems` of those whose kind is in `shown`, a Set of kinds.
function ShownProblems(problems, shown) {
  const places = [];
  problems.forEach((p, j) => {
    if (shown.has(p.kind)) places.push(j);
  });
  return places;
}

// The place `step` (1 or -1) on from `current` among `count` places, round from the last to the
// first; with none chosen yet (-1), the first from listing line `fromLine` on, or for a step
// back the last before it, where `lineAt(k)` is the listing line of place k.
function StepAmong(count, current, step, fromLine = 0, lineAt = () => 0) {
  if (count === 0) return -1;
  if (current >= 0) return (current + step + count) % count;
  let k = 0;
  while (k < count && lineAt(k) < fromLine) k++;
  return ((step > 0 ? k : k - 1) + count) % count;
}
