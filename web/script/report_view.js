// The report as shown: its rows in view, the line chosen, copying it and the search in it.
// Reads `run`, the run shown, `report`, its rows, which the page makes, and FirstWhere of
// sorted.js.

// Where the person is in the run shown: the report line chosen or found, the problem
// chosen, and the text found (its line and its place in it).
const place = { line: -1, problem: -1, hit: null };

// Appends `text` to `element`: a code-0 note as a dim dot, and the part
// from `from` to `to` marked as found.
function AppendText(element, text, offset, from = -1, to = -1) {
  const pieces = [];
  if (from < to && from < offset + text.length && to > offset) {
    const a = Math.max(0, from - offset), b = Math.min(text.length, to - offset);
    pieces.push([text.slice(0, a), false], [text.slice(a, b), true], [text.slice(b), false]);
  } else {
    pieces.push([text, false]);
  }
  for (const [piece, found] of pieces) {
    if (piece === "") continue;
    const into = found ? document.createElement("mark") : element;
    if (found) {
      into.className = "hit";
      element.append(into);
    }
    piece.split("\0").forEach((part, i) => {
      if (i > 0) {
        const nul = document.createElement("span");
        nul.className = "nul";
        nul.title = Translated("code 0: nothing follows the colon");
        nul.textContent = "\u00b7";
        into.append(nul);
      }
      if (part !== "") into.append(part);
    });
  }
}

// One report line, its text as it stands; its marks stand beside it, outside its text.
function ReportRow(i) {
  const kind = run.kinds[i];
  const row = document.createElement("div");
  row.className = "line";
  if (kind & kMarker) row.classList.add("break");
  if (kind & kForeign) row.classList.add("foreign");
  if (kind & kFlagged) row.classList.add("flagged");
  if (run.wraps && (kind & (kRecord | kFlagged)) === (kRecord | kFlagged)) row.classList.add("wraps");
  if (i === place.line) row.classList.add("current");
  row.dataset.mark = Marks(kind);
  row.dataset.line = String(i + 1);
  const mark = document.createElement("span");
  mark.className = "mark";
  mark.setAttribute("aria-hidden", "true");
  mark.dataset.text = row.dataset.mark;
  row.append(mark);
  const text = LineText(i);
  const { hit } = place;
  const [from, to] = hit !== null && hit.line === i ? [hit.at, hit.at + hit.size] : [-1, -1];
  const flagsAt = kind & kAfterMarker ? 0 : kind & kFlagged ? run.recordTextSize : text.length;
  AppendText(row, text.slice(0, flagsAt), 0, from, to);
  // A printed value that is not this line's, beside its check value and outside its text.
  const mismatch = run.mismatchAt?.get(i);
  if (mismatch !== undefined) {
    row.classList.add("mismatch");
    const printed = document.createElement("span");
    printed.className = "printed-value";
    printed.setAttribute("aria-hidden", "true");
    printed.dataset.text = `\u2260${mismatch.printed}`;
    row.title = Message("check value %s, printed %s", mismatch.given, mismatch.printed);
    row.append(printed);
  }
  if (flagsAt < text.length) {
    const flags = document.createElement("span");
    flags.className = "flags";
    AppendText(flags, text.slice(flagsAt), flagsAt, from, to);
    row.append(flags);
  }
  return row;
}

function GoToReportLine(i) {
  if (i < 0) return;
  place.line = i;
  report.Redraw();
  const row = report.Reveal(i);
  row?.scrollIntoView({ block: "nearest" });
  reportPlace.textContent = Message("Report line %s of %s, from listing line %s.", Count(i + 1),
    Count(run.starts.length - 1), Count(run.listingLines[i]));
}

let charWidth = 0;
function LayOutReport() {
  if (run === null || run.report === null) {
    report.Set(0, 1);
    problems.Set(0, 1);
    return;
  }
  const probe = document.createElement("span");
  probe.textContent = "0".repeat(40);
  probe.style.visibility = "hidden";
  probe.style.position = "absolute";
  reportView.append(probe);
  charWidth = probe.getBoundingClientRect().width / 40;
  probe.remove();
  // Mark, record text and the four flags on one line, or the flags below.
  const wraps = reportView.clientWidth < charWidth * (4 + run.recordTextSize + 20) + 16;
  if (wraps !== run.wraps || run.laidOut === undefined) {
    run.wraps = wraps;
    run.laidOut = true;
    if (wraps) run.wrapsBefore ??= WrapsBefore(run.kinds);
  }
  report.Set(run.kinds.length, Px("--report-row"), run.wraps ? run.wrapsBefore : null);
  LayOutProblems();
}

function ReportText() {
  return kSingleByte.decode(run.report);
}

function Copy() {
  if (!Usable(copyButton) || run === null || run.report === null) return;
  const text = ReportText();
  const said = Message("Copied result.txt: %s.",
    Plural(run.kinds.length, MessageId("%s line"), MessageId("%s lines")));
  const fallback = () => {
    const area = document.createElement("textarea");
    area.value = text;
    document.body.append(area);
    area.select();
    const copied = document.execCommand("copy");
    area.remove();
    copyButton.focus();
    statusLine.textContent = copied ? said : Translated("This browser would not copy the report.");
  };
  if (navigator.clipboard?.writeText) {
    navigator.clipboard.writeText(text).then(() => {
      statusLine.textContent = said;
    }, fallback);
  } else {
    fallback();
  }
}

// Finds the search text in the report's bytes, from the place found last,
// so that lines not drawn are searched too; round from the end to the start.
function Find(step) {
  if (run === null || run.report === null) return;
  const wanted = searchText.value;
  if (wanted === "") return;
  const needle = SingleBytes(wanted.toLowerCase());
  const size = run.report.length;
  const { hit } = place;
  const last = hit !== null && hit.text === wanted ? run.starts[hit.line] + hit.at : -1;
  const from = last >= 0 ? last + step : step > 0 ? run.starts[Math.max(place.line, 0)] : size - 1;
  let found = Scan(run.report, needle, from, step);
  if (found < 0) found = Scan(run.report, needle, step > 0 ? 0 : size - 1, step);
  if (found < 0) {
    place.hit = null;
    searchNote.textContent = Message("\"%s\" is not in result.txt.", wanted);
    report.Redraw();
    return;
  }
  // The last line that starts at or before the text found.
  const low = FirstWhere(run.starts.length - 1, (i) => run.starts[i] > found) - 1;
  place.hit = { text: wanted, line: low, at: found - run.starts[low], size: needle.length };
  place.problem = -1;
  MarkProblem();
  GoToReportLine(low);
  searchNote.textContent = Message("Found on report line %s.", Count(low + 1));
}
