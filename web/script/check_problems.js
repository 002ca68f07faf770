// The problems of the run shown and of the editor's text, by kind: gathered from the report,
// the failing line, the printed check values and, after the failing line, the editor's outline;
// and the kinds the person chose to see. Reads `run`, `editor`, the kinds'
// checkboxes and FirstWhere of sorted.js.

// The kinds the person chose to see, kept in this browser; all at first.
const kKindsKey = "hexcheck-web:problem-kinds";
const shownKinds = KeptKinds();

function KeptKinds() {
  try {
    const kept = JSON.parse(localStorage.getItem(kKindsKey));
    if (Array.isArray(kept)) return new Set(kProblemKinds.filter((kind) => kept.includes(kind)));
  } catch {
    // a browser that keeps nothing shows every kind
  }
  return new Set(kProblemKinds);
}

// The kind `kind` shown or not, from now on and in this browser.
function ShowKind(kind, shown) {
  if (shown) shownKinds.add(kind);
  else shownKinds.delete(kind);
  try {
    localStorage.setItem(kKindsKey, JSON.stringify([...shownKinds]));
  } catch {
    // kept for this visit only
  }
}

// The checker's value of each record line of the run by listing line, as two hex digits.
function RunChecks() {
  const checks = new Map();
  for (let i = 0; i < run.kinds.length; i++) {
    if (run.kinds[i] & kRecord) {
      checks.set(run.listingLines[i],
        { given: CheckDigits(LineText(i).slice(run.checkAt, run.recordTextSize)), reportLine: i });
    }
  }
  return checks;
}

// The check value the editor's outline gives `line`, or undefined.
function EditorCheck(line) {
  const outcome = OutcomeOf(line);
  return outcome === undefined || outcome.failure !== undefined ? undefined : CheckDigits(outcome.check);
}

// The problems of the editor's outline at the lines `from` on ({ kind, line, text, foreign }).
function OutlineProblems(from = 1) {
  const found = [];
  const lines = editor.recordLines;
  for (let k = FirstAtOrAfter(lines, from); k < lines.length; k++) {
    const line = lines[k];
    const kind = editor.recordKinds[k];
    const outcome = OutcomeOf(line);
    const text = outcome === undefined || outcome.failure !== undefined ? ""
      : outcome.record + outcome.flags;
    if (kind & kMarker) found.push({ kind: "break", line, text });
    if (kind & kForeign) {
      found.push({ kind: "foreign", line, text, foreign: ForeignOf(editor.foreignCharacters, line) });
    }
    if (kind & kFlagged) found.push({ kind: "flags", line, text });
  }
  for (const [line, message] of editor.failures) {
    if (line >= from) found.push({ kind: "failure", line, text: message });
  }
  return found;
}

function FirstAtOrAfter(sorted, value) {
  return FirstWhere(sorted.length, (k) => sorted[k] >= value);
}

// Whether the editor's outline is of the text the run checked.
function OutlineIsOfRun() {
  return run !== null && run.editorText !== null && editor.text === run.editorText;
}

// Gathers the run's problems into run.allProblems: the report's, the failing line, the
// mismatches and, where the run is of the editor's text, those after the failing line.
function GatherRunProblems() {
  const fromReport = [];
  for (const i of run.problems) {
    const line = run.listingLines[i];
    for (const kind of ReportLineProblems(run.kinds[i])) {
      fromReport.push({ kind, line, reportLine: i,
        foreign: kind === "foreign" ? ForeignOf(run.foreignCharacters, line) : undefined });
    }
  }
  const withOutline = OutlineIsOfRun();
  let mismatches = [];
  if (run.printed.size > 0) {
    const checks = RunChecks();
    mismatches = Mismatches(run.printed, (line) =>
      checks.get(line)?.given ?? (withOutline && line > run.failureLine && run.failureLine > 0
        ? EditorCheck(line) : undefined));
    for (const m of mismatches) {
      const inReport = checks.get(m.line);
      m.reportLine = inReport?.reportLine ?? -1;
      if (inReport === undefined) m.text = OutcomeOf(m.line)?.record ?? "";
    }
  }
  const afterStop = withOutline && run.failureLine > 0 ? OutlineProblems(run.failureLine + 1) : [];
  run.allProblems = GatherProblems({ fromReport, failureLine: run.failureLine, mismatches, afterStop });
  run.mismatchCount = mismatches.length;
  run.mismatchAt = new Map(mismatches.filter((m) => m.reportLine >= 0).map((m) => [m.reportLine, m]));
  ChooseShownProblems();
}

// The run's problems of the kinds chosen, and the kinds' counts beside their boxes.
function ChooseShownProblems() {
  run.shownProblems = ShownProblems(run.allProblems, shownKinds);
  const counts = CountByKind(run.allProblems);
  for (const box of problemKinds.querySelectorAll("input[type=checkbox]")) {
    box.checked = shownKinds.has(box.value);
    box.parentElement.querySelector(".kind-count").textContent = `(${Count(counts[box.value])})`;
  }
}

// The editor's own problems of the kinds chosen, in listing order, with its mismatches.
function EditorProblems() {
  const { printed } = SplitPrinted(textBox.value);
  const mismatches = Mismatches(printed, EditorCheck);
  const all = GatherProblems({ mismatches, afterStop: OutlineProblems() });
  return all.filter((p) => shownKinds.has(p.kind));
}

// From the editor, F8 and Shift+F8 go to the next or previous line with a problem of the
// kinds chosen in the text as it is now, the caret to its start; the caret's line then says it.
function StepInEditor(step) {
  const found = EditorProblems();
  const caret = CaretLine();
  const lineAt = (k) => found[k].line;
  const k = StepAmong(found.length, -1, step, step > 0 ? caret + 1 : caret, lineAt);
  if (k < 0) return;
  const line = found[k].line;
  const start = LineStart(textBox.value, line);
  if (start < 0) return;
  textBox.setSelectionRange(start, start);
  editor.shownLine = line;
  ScrollEditorTo(line);
  ShowCursorLine();
  Say(cursorLine.textContent);
}
