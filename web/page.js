"use strict";
// The page's side: the listing from a file or the editor, handed to the
// checker in its worker; the report shown whole, line by line as it scrolls
// into view, with every problem it holds one step away; the editor's lines
// checked as they are typed, by a second worker.
(() => {
  const $ = (id) => document.getElementById(id);
  const fileInput = $("listing-file");
  const fileName = $("file-name");
  const loadFile = $("load-file");
  const textBox = $("listing-text");
  const gutterRows = $("gutter-rows");
  const outcomeRows = $("outcome-rows");
  const cursorLine = $("cursor-line");
  const storeNote = $("store-note");
  const checkText = $("check-text");
  const saveListing = $("save-listing");
  const clearListing = $("clear-listing");
  const result = $("result");
  const statusLine = $("status");
  const busyBox = $("busy");
  const progressBar = $("progress");
  const cancelButton = $("cancel");
  const failureBox = $("failure-box");
  const failure = $("failure");
  const failingLines = $("failing-lines");
  const failureNote = $("failure-note");
  const showFailure = $("show-failure");
  const counts = $("counts");
  const saveButton = $("save");
  const copyButton = $("copy");
  const problemsBox = $("problems-box");
  const problemsHeading = $("problems-heading");
  const problemList = $("problem-list");
  const reportBox = $("report-box");
  const reportView = $("report");
  const reportPlace = $("report-place");
  const searchForm = $("search");
  const searchText = $("search-text");
  const searchNote = $("search-note");
  const shownNote = $("shown-note");
  const replaceDialog = $("replace-dialog");
  const otherTabBox = $("other-tab");
  const editorNote = $("editor-note");
  const undoButton = $("undo");
  const spoken = $("spoken");

  const kSingleByte = new TextDecoder("windows-1252");
  const kStoreKey = "hexcheck-web:listing";
  const kLanguageKey = "hexcheck-web:language";

  // Every language of po/ but English, as the page is put together: for each,
  // the English text of a message and its translation.
  const kCatalogues = /*@CATALOGUES@*/ {};
  const languageChoice = $("language");

  // The language the person chose on the page, kept in this browser; else the
  // first of the browser's preferred languages the page speaks; else English.
  function SpokenLanguage(tag) {
    const primary = String(tag ?? "").toLowerCase().split("-")[0];
    return primary === "en" || Object.hasOwn(kCatalogues, primary) ? primary : null;
  }
  function ChosenLanguage() {
    let kept = null;
    try {
      kept = SpokenLanguage(localStorage.getItem(kLanguageKey));
    } catch {
      // a browser that keeps nothing still follows its own languages
    }
    if (kept !== null) return kept;
    for (const tag of navigator.languages ?? [navigator.language]) {
      const spoken = SpokenLanguage(tag);
      if (spoken !== null) return spoken;
    }
    return "en";
  }
  let language = ChosenLanguage();

  /*@MODULES@*/

  // The most lines the editor takes from a file: each keystroke in it stays quick.
  const kEditorLines = 50_000;

  const workerUrl = URL.createObjectURL(
    new Blob([$("checker").textContent], { type: "text/javascript" }));
  let checker = null;  // for the checks a person asks for
  let lineChecker = null;  // for the editor's lines as they are typed

  function StartChecker() {
    checker = new Worker(workerUrl);
    checker.onmessage = (event) => FromChecker(event.data);
    checker.onerror = (event) => ShowBroken(event.message || Translated("the checker could not start"));
  }

  function StartLineChecker() {
    lineChecker = new Worker(workerUrl);
    lineChecker.onmessage = (event) => FromLineChecker(event.data);
  }

  function Px(name, element = document.documentElement) {
    return parseFloat(getComputedStyle(element).getPropertyValue(name)) || 20;
  }

  function SaveFile(blob, name) {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  // A button that cannot be used just now keeps the focus a disabled one would lose.
  function SetUsable(button, usable) {
    button.setAttribute("aria-disabled", String(!usable));
  }
  function Usable(button) {
    return button.getAttribute("aria-disabled") !== "true";
  }

  // Hands `text` to a screen reader: the same text again is still a change it reads.
  function Say(text) {
    spoken.textContent = spoken.textContent === text ? `${text}\u00a0` : text;
  }

  // Asks before typed work is replaced; resolves to true for a yes.
  function Ask(question, yes) {
    $("replace-question").textContent = question;
    $("replace-yes").textContent = yes;
    replaceDialog.returnValue = "";
    replaceDialog.showModal();
    return new Promise((resolve) => {
      replaceDialog.addEventListener("close", () => resolve(replaceDialog.returnValue === "yes"),
        { once: true });
    });
  }

  let audio = null;
  // Made during a click or a drop: a browser lets only such a page sound.
  function PrepareBeep() {
    try {
      audio ??= new AudioContext();
      if (audio.state === "suspended") audio.resume();
    } catch {
      audio = null;  // no sound here; the run is still done
    }
  }

  function Beep() {
    if (audio === null) return;
    const start = audio.currentTime;
    const tone = audio.createOscillator();
    const volume = audio.createGain();
    tone.type = "square";
    tone.frequency.value = 880;
    volume.gain.setValueAtTime(0.08, start);
    volume.gain.exponentialRampToValueAtTime(0.0001, start + 0.15);
    tone.connect(volume).connect(audio.destination);
    tone.start(start);
    tone.stop(start + 0.15);
  }

  // Rows of one height in a scrolling box, only those in view drawn. A box
  // taller than browsers allow an element to be is scaled: its scroll bar
  // then moves through the rows faster than one pixel a pixel.
  const kMaxHeight = 8_000_000;

  function VirtualRows(scroller, draw) {
    const spacer = document.createElement("div");
    spacer.className = "spacer";
    spacer.style.position = "relative";
    scroller.replaceChildren(spacer);
    let count = 0, unit = 20, extra = null, scale = 1;
    let drawn = new Map();
    let queued = false;

    // In rows of `unit` pixels; `extra`[i] is the rows taken beyond one each before row i.
    const Top = (i) => (i + (extra !== null ? extra[i] : 0)) * unit;
    const Height = (i) => Top(i + 1) - Top(i);

    function IndexAt(y) {
      if (extra === null) return Math.max(0, Math.min(count - 1, Math.floor(y / unit)));
      let low = 0, high = count - 1;
      while (low < high) {
        const middle = (low + high + 1) >> 1;
        if (Top(middle) <= y) low = middle;
        else high = middle - 1;
      }
      return low;
    }

    function Draw() {
      queued = false;
      const view = scroller.clientHeight;
      const virtualTop = scroller.scrollTop * scale;
      const keep = new Map();
      if (count > 0) {
        const first = IndexAt(virtualTop), last = IndexAt(virtualTop + view);
        const offset = scroller.scrollTop - virtualTop;
        for (let i = first; i <= last; i++) {
          const row = drawn.get(i) ?? draw(i);
          row.style.top = `${Top(i) + offset}px`;
          keep.set(i, row);
        }
      }
      for (const [i, row] of drawn) {
        if (!keep.has(i)) row.remove();
      }
      for (const row of keep.values()) {
        if (row.parentNode !== spacer) spacer.append(row);
      }
      drawn = keep;
    }

    scroller.addEventListener("scroll", () => {
      if (!queued) {
        queued = true;
        requestAnimationFrame(Draw);
      }
    });

    return {
      Set(newCount, newUnit, newExtra = null) {
        count = newCount;
        unit = newUnit;
        extra = newExtra;
        const total = Top(count);
        const height = Math.min(total, kMaxHeight);
        spacer.style.height = `${height}px`;
        const view = scroller.clientHeight;
        scale = total > height ? (total - view) / Math.max(height - view, 1) : 1;
        this.Redraw();
      },
      Redraw() {
        for (const row of drawn.values()) row.remove();
        drawn = new Map();
        Draw();
      },
      // Scrolls row `i` into the box's view, a third down, unless it is in view.
      Reveal(i) {
        const view = scroller.clientHeight;
        const top = Top(i), now = scroller.scrollTop * scale;
        if (top < now || top + Height(i) > now + view) {
          scroller.scrollTop = Math.max(0, top - view / 3) / scale;
        }
        Draw();
        return drawn.get(i);
      },
      Each(use) {
        drawn.forEach(use);
      },
    };
  }

  // The run shown: the report's bytes and, per line, where it starts, its
  // kind and the listing line it comes from; its problems; what was checked.
  let run = null;
  let busy = false;
  let checkId = 0;
  let currentLine = -1;  // the report line chosen or found
  let currentProblem = -1;
  let hit = null;  // the text found: its line and its place in it

  const report = VirtualRows(reportView, ReportRow);
  const problems = VirtualRows(problemList, ProblemRow);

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
    if (i === currentLine) row.classList.add("current");
    row.dataset.mark = Marks(kind);
    row.dataset.line = String(i + 1);
    const mark = document.createElement("span");
    mark.className = "mark";
    mark.setAttribute("aria-hidden", "true");
    mark.dataset.text = row.dataset.mark;
    row.append(mark);
    const text = LineText(i);
    const [from, to] = hit !== null && hit.line === i ? [hit.at, hit.at + hit.size] : [-1, -1];
    const flagsAt = kind & kAfterMarker ? 0 : kind & kFlagged ? run.recordTextSize : text.length;
    AppendText(row, text.slice(0, flagsAt), 0, from, to);
    if (flagsAt < text.length) {
      const flags = document.createElement("span");
      flags.className = "flags";
      AppendText(flags, text.slice(flagsAt), flagsAt, from, to);
      row.append(flags);
    }
    return row;
  }

  // The problems: each break, flagged line and line with "?", and the failing line.
  function ProblemCount() {
    return run === null ? 0 : run.problems.length + (run.failureLine > 0 ? 1 : 0);
  }

  function ProblemRow(j) {
    const item = document.createElement("div");
    item.setAttribute("role", "listitem");
    const button = document.createElement("button");
    button.type = "button";
    button.className = "problem";
    const problem = DescribeProblem(j);
    if (problem.stop) button.classList.add("stop");
    button.setAttribute("aria-current", String(j === currentProblem));
    FillProblem(button, problem);
    if (j === ProblemCount() - 1) button.style.height = `${problemLayout.lastHeight}px`;
    button.addEventListener("click", () => GoToProblem(j));
    item.className = "problem-item";
    item.style.position = "absolute";
    item.style.left = item.style.right = "0";
    item.append(button);
    return item;
  }

  function FillProblem(button, problem) {
    const where = document.createElement("span");
    where.className = "where";
    where.textContent = problem.where;
    button.append(where, "\n", problem.text);
  }

  // Each problem is read whole, wrapped where the list is narrow: every row as
  // high as the longest a record's entry can be, the last one as its text needs.
  let problemLayout = { unit: 44, lastHeight: 44 };

  function ProblemHeight(problem) {
    const probe = document.createElement("button");
    probe.className = "problem";
    probe.style.height = "auto";
    probe.style.visibility = "hidden";
    FillProblem(probe, problem);
    problemList.append(probe);
    const height = probe.getBoundingClientRect().height;
    probe.remove();
    return Math.ceil(height);
  }

  function LayOutProblems() {
    const count = ProblemCount();
    let unit = Px("--problem-row");
    if (count > 0) {
      const most = (n) => Count(Math.max(n, 1_000_000)).replace(/\d/g, "8");
      unit = Math.max(unit, ProblemHeight({
        where: Message("Line %s \u00b7 report line %s \u00b7 %s", most(run.listingLines.at(-1) ?? 0),
          most(run.kinds.length), Message("%s and %s", '"?"', Translated("flags"))),
        text: "8888 : 88 88 88 88 88 88 88 88 ($88)? {8x} {x8} {Bx} {xB}",
      }));
    }
    const lastRows = count > 0 ? Math.max(1, Math.ceil(ProblemHeight(DescribeProblem(count - 1)) / unit)) : 1;
    problemLayout = { unit, lastHeight: lastRows * unit };
    problemList.style.setProperty("--problem-row", `${unit}px`);
    let extra = null;
    if (lastRows > 1) {
      extra = new Uint32Array(count + 1);
      extra[count] = lastRows - 1;
    }
    problems.Set(count, unit, extra);
  }

  function GoToProblem(j) {
    const total = ProblemCount();
    if (total === 0) return;
    // Focus in the list moves with the problem chosen; anywhere else it stays.
    const inList = problemList.contains(document.activeElement);
    currentProblem = (j + total) % total;
    MarkProblem();
    const row = problems.Reveal(currentProblem);
    if (inList) row?.firstChild.focus({ preventScroll: true });
    if (currentProblem >= run.problems.length) {
      GoToReportLine(run.starts.length - 2);
      failureBox.scrollIntoView({ block: "nearest" });
      RevealInEditor(run.failureLine);
      return;
    }
    const i = run.problems[currentProblem];
    GoToReportLine(i);
    RevealInEditor(run.listingLines[i]);
  }

  function MarkProblem() {
    problems.Each((row, k) => {
      row.firstChild.setAttribute("aria-current", String(k === currentProblem));
    });
  }

  function StepProblem(step) {
    if (ProblemCount() === 0) return;
    if (currentProblem < 0) {
      // From the line in view: the first problem after it, or before it.
      let j = 0;
      while (j < run.problems.length && run.problems[j] < Math.max(currentLine, 0)) j++;
      GoToProblem(step > 0 ? j : j - 1);
    } else {
      GoToProblem(currentProblem + step);
    }
  }

  function GoToReportLine(i) {
    if (i < 0) return;
    currentLine = i;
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

  function SetBusy(isBusy) {
    // Cancel goes when the check ends: the focus on it goes back to where the check was asked for.
    if (!isBusy && busyBox.contains(document.activeElement) && asked?.from?.isConnected) {
      asked.from.focus();
    }
    busy = isBusy;
    SetUsable(checkText, !isBusy);
    SetUsable(saveButton, !isBusy && run !== null && run.report !== null);
    SetUsable(copyButton, !isBusy && run !== null && run.report !== null);
    busyBox.hidden = !isBusy;
    progressBar.value = 0;
  }

  let asked = null;  // what the check under way was asked for: its name, and the editor's text

  function CheckingText() {
    return Message("Checking %s (%s)\u2026", asked.name,
      Plural(asked.size, MessageId("%s byte"), MessageId("%s bytes")));
  }

  // A check asked for while one is under way is not started; the status says why.
  function SayBusy() {
    statusLine.textContent = Message("%s Another check can start when this one ends, or after Cancel.",
      CheckingText());
  }

  function Check(bytes, name, editorText = null) {
    if (busy) {
      SayBusy();
      return;
    }
    PrepareBeep();
    asked = { name, editorText, size: bytes.length, from: document.activeElement };
    SetBusy(true);
    statusLine.textContent = CheckingText();
    checker.postMessage({ kind: "check", id: ++checkId, bytes: bytes.buffer, name: SingleBytes(name),
      language }, [bytes.buffer]);
  }

  let openedFile = null;  // the bytes and name of the file checked last

  function CheckFile(file) {
    if (file === undefined) return;
    if (busy) {
      SayBusy();
      return;
    }
    PrepareBeep();
    file.arrayBuffer().then(
      (buffer) => {
        openedFile = { name: file.name, bytes: new Uint8Array(buffer.slice(0)) };
        openedFile.lines = CountFileLines(openedFile.bytes);
        fileName.textContent = Message("Checked file: %s", file.name);
        fileName.hidden = false;
        const fits = openedFile.lines <= kEditorLines;
        loadFile.hidden = !fits;
        $("file-too-long").textContent = fits ? ""
          : Message("%s has %s, more than the editor takes (%s), where typing would slow down: " +
            "it is checked as a file, as it is, and stays out of the editor.", file.name,
            Plural(openedFile.lines, MessageId("%s line"), MessageId("%s lines")), Count(kEditorLines));
        Check(new Uint8Array(buffer), file.name);
      },
      (error) => ShowBroken(Message("%s could not be read: %s", file.name, error.message)),
    );
  }

  function FromChecker(message) {
    if (message.kind === "progress") {
      if (message.id === checkId) progressBar.value = message.done / Math.max(message.total, 1);
    } else if (message.kind === "broken") {
      ShowBroken(Message("the checker stopped: %s", message.broken));
      checker.terminate();
      StartChecker();
    } else if (message.id === checkId) {
      ShowRun(message);
    }
  }

  function ShowRun(message) {
    run = message;
    run.report = message.report === null ? null : new Uint8Array(message.report);
    run.name = asked.name;
    run.editorText = asked.editorText;
    run.file = asked.editorText === null ? openedFile : null;
    currentLine = -1;
    currentProblem = -1;
    hit = null;
    searchNote.textContent = "";
    reportPlace.textContent = "";
    const lines = run.kinds.length;
    const c = run.counts;
    const countText = [
      Plural(c.records, MessageId("%s record"), MessageId("%s records")),
      Plural(c.breaks, MessageId("%s break"), MessageId("%s breaks")),
      Plural(c.foreign, MessageId('%s line with "?"'), MessageId('%s lines with "?"')),
      Plural(c.flagged, MessageId("%s flagged line"), MessageId("%s flagged lines")),
    ].join(" \u00b7 ");
    counts.textContent = run.report === null ? "" : countText;
    const size = Plural(asked.size, MessageId("%s byte"), MessageId("%s bytes"));
    const what = `${run.name} (${size})`;
    ShowFailure();
    const why = FailureSaid();
    let said;
    if (run.status === 0) {
      said = Message("Checked %s: result.txt has %s. %s.", what,
        Plural(lines, MessageId("%s line"), MessageId("%s lines")), countText);
    } else if (run.report === null) {
      said = Message("%s is refused: hexcheck writes no result.txt for it. %s", what, why);
    } else if (lines === 0) {
      said = Message("The check of %s stops at line %s, before any record: result.txt is empty. %s",
        what, Count(run.failureLine), why);
    } else {
      said = Message("The check of %s stops at line %s: %s result.txt holds the %s before it. %s.",
        what, Count(run.failureLine), why,
        Plural(lines, MessageId("%s report line"), MessageId("%s report lines")), countText);
    }
    const problemCount = ProblemCount();
    if (run.report !== null) {
      said += " " + (problemCount === 0 ? Translated("No problems.")
        : Message("%s, listed below.",
          Plural(problemCount, MessageId("%s problem"), MessageId("%s problems"))));
    }
    statusLine.textContent = said;
    problemsHeading.textContent = Message("Problems (%s)", Count(problemCount));
    problemsBox.hidden = run.report === null || problemCount === 0;
    reportBox.hidden = run.report === null || lines === 0;
    shownNote.textContent = run.report !== null && lines === 0 && run.status === 0
      ? Translated("The report is empty: the listing has no line with a colon.")
      : "";
    SetBusy(false);
    LayOutReport();
    if (run.status !== 0 && lines > 0) GoToReportLine(lines - 1);
    (run.status !== 0 ? failureBox : result).scrollIntoView({ block: "start" });
    if (run.bell) Beep();
  }

  // Why the check stops, to be heard with its outcome: the message's first line,
  // without the file and line the outcome names, and what that line holds.
  function FailureSaid() {
    let why = (run.message ?? "").split("\n")[0];
    const prefix = `${run.name}:${run.failureLine}: `;
    if (run.failureLine > 0 && why.startsWith(prefix)) why = why.slice(prefix.length);
    if (why !== "" && !why.endsWith(".")) why += ".";
    const failing = run.failingLines.find((line) => line.line === run.failureLine);
    if (failing !== undefined) {
      const text = failing.text.replaceAll("\0", "\u00b7");
      why += " " + Message("Line %s reads \u201c%s\u201d.", Count(run.failureLine), text);
    }
    return why;
  }

  function ShowFailure() {
    failureBox.hidden = run.status === 0;
    failure.textContent = run.message ?? "";
    failingLines.replaceChildren();
    failingLines.hidden = run.failingLines.length === 0;
    const width = String(run.failureLine).length;
    for (const line of run.failingLines) {
      const text = `${line.line === run.failureLine ? "\u25b6" : " "} ` +
        `${String(line.line).padStart(width)}  ${line.text.replaceAll("\0", "\u00b7")}\n`;
      if (line.line === run.failureLine) {
        const stop = document.createElement("span");
        stop.className = "stop";
        stop.textContent = text;
        failingLines.append(stop);
      } else {
        failingLines.append(text);
      }
    }
    const lines = run.kinds.length;
    failureNote.textContent = run.status === 0 ? ""
      : run.report === null ? Translated("hexcheck writes no result.txt for a listing it refuses.")
        : lines === 0 ? Translated("result.txt is empty: no record comes before this line.")
          : Message("result.txt holds the %s before this line; the last of them is shown below.",
            Plural(lines, MessageId("%s report line"), MessageId("%s report lines")));
    showFailure.hidden = run.status === 0 || run.editorText === null || run.failureLine === 0;
  }

  function ShowBroken(text) {
    failure.textContent = text;
    failingLines.hidden = true;
    failureNote.textContent = "";
    showFailure.hidden = true;
    failureBox.hidden = false;
    statusLine.textContent = Message("The check could not be done: %s", text);
    SetBusy(false);
  }

  function Cancel() {
    if (!busy) return;
    checker.terminate();
    StartChecker();
    run = null;
    counts.textContent = "";
    failureBox.hidden = problemsBox.hidden = reportBox.hidden = true;
    SetBusy(false);
    statusLine.textContent = Message("The check of %s was cancelled: there is no report.", asked.name);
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
    const last = hit !== null && hit.text === wanted ? run.starts[hit.line] + hit.at : -1;
    const from = last >= 0 ? last + step : step > 0 ? run.starts[Math.max(currentLine, 0)] : size - 1;
    let found = Scan(run.report, needle, from, step);
    if (found < 0) found = Scan(run.report, needle, step > 0 ? 0 : size - 1, step);
    if (found < 0) {
      hit = null;
      searchNote.textContent = Message("\"%s\" is not in result.txt.", wanted);
      report.Redraw();
      return;
    }
    let low = 0, high = run.starts.length - 2;
    while (low < high) {
      const middle = (low + high + 1) >> 1;
      if (run.starts[middle] <= found) low = middle;
      else high = middle - 1;
    }
    hit = { text: wanted, line: low, at: found - run.starts[low], size: needle.length };
    currentProblem = -1;
    MarkProblem();
    GoToReportLine(low);
    searchNote.textContent = Message("Found on report line %s.", Count(low + 1));
  }

  // On paper: the listing with each line's outcome and marks, then the report,
  // made only while printing, as the editor and the report draw only the lines in view.
  function RunOutcomes() {
    const outcomes = new Map();
    const lines = run.kinds.length;
    for (let i = 0; i < lines; i++) {
      if (!(run.kinds[i] & kRecord)) continue;
      const text = LineText(i);
      const marker = i + 1 < lines && (run.kinds[i + 1] & kMarker) !== 0;
      outcomes.set(run.listingLines[i], {
        check: text.slice(run.checkAt, run.recordTextSize),
        record: text.slice(0, run.recordTextSize),
        flags: marker && i + 2 < lines ? LineText(i + 2) : text.slice(run.recordTextSize),
        marker,
      });
    }
    if (run.failureLine > 0) {
      const prefix = `${run.name}:${run.failureLine}: `;
      const message = run.message ?? "";
      outcomes.set(run.failureLine, { failure: message.startsWith(prefix) ? message.slice(prefix.length) : message });
    }
    return { outcomeOf: (line) => outcomes.get(line), stopLine: run.failureLine };
  }

  function PrintedListing(text, outcomeOf, stopLine) {
    const lines = text.replace(/\r\n?/g, "\n").split("\n");
    if (lines.at(-1) === "") lines.pop();
    const numberWidth = String(lines.length).length;
    const textWidth = Math.min(40, Math.max(0, ...lines.slice(0, 100_000).map((line) => line.length)));
    const printed = lines.map((line, k) => {
      const n = k + 1;
      const outcome = outcomeOf(n);
      let marks = "", value = "";
      if (outcome?.failure !== undefined) {
        marks = "\u2716";
        value = outcome.failure;
      } else if (outcome !== undefined) {
        marks = (outcome.marker ? "#" : "") + (outcome.record.endsWith("?") ? "?" : "") +
          (outcome.flags !== "" ? "F" : "");
        value = outcome.check + outcome.flags;
      }
      if (stopLine > 0 && n > stopLine && outcome !== undefined) {
        value += "  " + Translated("(after the stop: not in result.txt)");
      }
      return `${marks.padStart(3)} ${String(n).padStart(numberWidth)}  ${line.padEnd(textWidth)}  ${value}`;
    });
    return printed.join("\n").replaceAll("\0", "\u00b7");
  }

  function PrintedReport() {
    const lines = [];
    for (let i = 0; i < run.kinds.length; i++) {
      lines.push(`${Marks(run.kinds[i]).padStart(3)} ${LineText(i)}`);
    }
    return lines.join("\n").replaceAll("\0", "\u00b7");
  }

  function PrintedSection(title, body) {
    const section = document.createElement("section");
    const heading = document.createElement("h2");
    heading.textContent = title;
    const pre = document.createElement("pre");
    pre.textContent = body;
    section.append(heading, pre);
    return section;
  }

  let printRule = -1;
  function BeforePrint() {
    const printed = $("printed");
    const fromRun = run !== null && run.report !== null &&
      (run.file !== null || run.editorText === textBox.value);
    const name = fromRun ? run.name : "ASM.txt";
    const parts = [];
    if (fromRun) {
      const { outcomeOf, stopLine } = RunOutcomes();
      const text = run.file !== null ? kSingleByte.decode(run.file.bytes) : run.editorText;
      parts.push(PrintedSection(Message("%s, each line with what result.txt gives it", name),
        PrintedListing(text, outcomeOf, stopLine)));
      if (run.status !== 0) parts.push(PrintedSection(Translated("The check stopped"), run.message ?? ""));
      parts.push(PrintedSection(Message("result.txt (%s): %s",
        Plural(run.kinds.length, MessageId("%s line"), MessageId("%s lines")), counts.textContent),
        PrintedReport()));
    } else {
      parts.push(PrintedSection(Translated("ASM.txt, as typed, each line with what result.txt gives it"),
        PrintedListing(textBox.value, OutcomeOf, editor.stopLine)));
    }
    printed.replaceChildren(...parts);
    const sheet = document.styleSheets[0];
    const quoted = name.replace(/[\\"]/g, "\\$&").replace(/[\r\n]/g, " ");
    printRule = sheet.insertRule(`@page { @top-left { content: "${quoted}"; } ` +
      `@bottom-right { content: ${PageNumberContent()}; } }`, sheet.cssRules.length);
  }

  // "Page N of M" in the page's language, around the counters of the printed pages.
  function PageNumberContent() {
    const quote = (text) => `"${text.replace(/[\\"]/g, "\\$&")}"`;
    const [before, between = "", after = ""] = Translated("Page %s of %s").split("%s");
    return `${quote(before)} counter(page) ${quote(between)} counter(pages) ${quote(after)}`;
  }

  function AfterPrint() {
    $("printed").replaceChildren();
    if (printRule >= 0) document.styleSheets[0].deleteRule(printRule);
    printRule = -1;
  }

  // The editor: what each typed line gives, from the line checker.
  const editor = {
    // Each record's listing line and report line, and each failing line's message.
    recordLines: new Uint32Array(0),
    recordKinds: new Uint8Array(0),  // kMarker where the record's report line holds the marker
    reportLineStarts: new Uint32Array(0),
    reportLines: "",
    recordTextSize: 0,
    checkAt: 0,
    failures: new Map(),
    stopLine: 0,  // where the check stops, 0 where it goes through
    lines: 1,
    request: 0,
    inFlight: false,
    again: false,
    timer: 0,
    shownLine: 0,  // a line brought into view from the report
    undo: null,  // the text that Clear or a file replaced, until something is typed
  };

  function OutlineTyped() {
    if (editor.inFlight) {
      editor.again = true;
      return;
    }
    editor.inFlight = true;
    editor.again = false;
    const bytes = ListingBytes(textBox.value);
    lineChecker.postMessage({ kind: "outline", id: ++editor.request, bytes: bytes.buffer, language },
      [bytes.buffer]);
  }

  function FromLineChecker(message) {
    if (message.kind !== "outline") return;
    editor.inFlight = false;
    if (editor.again) {
      OutlineTyped();
      return;
    }
    editor.recordLines = message.recordLines;
    editor.recordKinds = message.recordKinds;
    editor.recordTextSize = message.recordTextSize;
    editor.checkAt = message.checkAt;
    editor.reportLineStarts = message.reportLineStarts;
    editor.reportLines = message.reportLines;
    editor.failures = new Map();
    for (const failed of message.failures) {
      const prefix = `ASM.txt:${failed.line}: `;
      editor.failures.set(failed.line,
        failed.message.startsWith(prefix) ? failed.message.slice(prefix.length) : failed.message);
    }
    editor.stopLine = message.failures.length > 0 ? message.failures[0].line : 0;
    DrawEditor();
    ShowCursorLine();
  }

  // What the report gives listing line `line`: { check, record, flags, marker },
  // { failure }, or undefined for a line without a colon.
  function OutcomeOf(line) {
    const failure = editor.failures.get(line);
    if (failure !== undefined) return { failure };
    const lines = editor.recordLines;
    let low = 0, high = lines.length;
    while (low < high) {
      const middle = (low + high) >> 1;
      if (lines[middle] < line) low = middle + 1;
      else high = middle;
    }
    if (low >= lines.length || lines[low] !== line) return undefined;
    const starts = editor.reportLineStarts;
    const end = low + 1 < starts.length ? starts[low + 1] : editor.reportLines.length;
    const text = editor.reportLines.slice(starts[low], end - 2);
    const marker = (editor.recordKinds[low] & kMarker) !== 0;
    return {
      check: text.slice(editor.checkAt, editor.recordTextSize),
      record: text.slice(0, editor.recordTextSize),
      flags: marker ? text.slice(text.lastIndexOf("\n") + 1) : text.slice(editor.recordTextSize),
      marker,
    };
  }

  function OutcomeText(outcome) {
    if (outcome.failure !== undefined) return `\u2716 ${outcome.failure}`;
    return outcome.check.replaceAll("\0", "\u00b7") + outcome.flags;
  }

  function EditorRow(className, text) {
    const row = document.createElement("div");
    row.className = `row ${className}`;
    row.textContent = text;
    return row;
  }

  function DrawEditor() {
    const unit = Px("--editor-row");
    const top = textBox.scrollTop;
    const first = Math.floor(top / unit);
    const count = Math.min(editor.lines - first, Math.ceil(textBox.clientHeight / unit) + 1);
    const numbers = [], outcomes = [];
    for (let k = 0; k < count; k++) {
      const line = first + k + 1;
      const outcome = OutcomeOf(line);
      const after = editor.stopLine > 0 && line > editor.stopLine;
      let className = line === editor.stopLine ? "stop" : after ? "after" : "";
      if (line === editor.shownLine) className += " current-line";
      numbers.push(EditorRow(className, String(line)));
      const row = EditorRow(className, "");
      if (outcome !== undefined) {
        if (outcome.marker) {
          const marker = document.createElement("span");
          marker.className = "mark-break";
          marker.textContent = "# ";
          row.append(marker);
        }
        const text = OutcomeText(outcome);
        if (outcome.failure === undefined && outcome.flags !== "") {
          row.append(outcome.check.replaceAll("\0", "\u00b7"));
          const flags = document.createElement("span");
          flags.className = "flags";
          flags.textContent = outcome.flags;
          row.append(flags);
        } else {
          row.append(text);
        }
        row.title = text;
      }
      outcomes.push(row);
    }
    // Wide enough for the number of the last line, whatever its length.
    $("editor").style.setProperty("--digits", String(Math.max(String(editor.lines).length, 3)));
    const shift = `translateY(${first * unit - top}px)`;
    gutterRows.style.transform = outcomeRows.style.transform = shift;
    gutterRows.replaceChildren(...numbers);
    outcomeRows.replaceChildren(...outcomes);
  }

  function CaretLine() {
    return CountLines(textBox.value.slice(0, textBox.selectionStart));
  }

  // The caret's line in full: its report line, or why the check stops there.
  function ShowCursorLine() {
    const line = CaretLine();
    const outcome = OutcomeOf(line);
    let text = Message("Line %s: ", line);
    if (outcome === undefined) {
      text += Translated("no colon, so nothing in result.txt");
    } else if (outcome.failure !== undefined) {
      text += line === editor.stopLine ? Message("the check stops here: %s", outcome.failure)
        : outcome.failure;
    } else {
      text += outcome.record.replaceAll("\0", "\u00b7") + outcome.flags;
      if (outcome.marker) text += "  # " + Translated("break: the address does not follow the line before");
    }
    if (editor.stopLine > 0 && line > editor.stopLine) {
      text += " " + Message("(after line %s, where the check stops: not in result.txt)", editor.stopLine);
    }
    cursorLine.textContent = text;
  }

  // Typing stays quiet: the caret's line is read only when asked for.
  function SayCursorLine() {
    ShowCursorLine();
    Say(cursorLine.textContent);
  }

  function RevealInEditor(line) {
    if (run === null || run.editorText === null || run.editorText !== textBox.value || line < 1) return;
    editor.shownLine = line;
    const unit = Px("--editor-row");
    const top = (line - 1) * unit;
    if (top < textBox.scrollTop || top + unit > textBox.scrollTop + textBox.clientHeight) {
      textBox.scrollTop = Math.max(0, top - textBox.clientHeight / 3);
    }
    DrawEditor();
    // On a small screen the editor may be far above the problem chosen: the line comes into view.
    const box = textBox.getBoundingClientRect();
    const lineTop = box.top + textBox.clientTop + parseFloat(getComputedStyle(textBox).paddingTop) +
      top - textBox.scrollTop;
    if (lineTop < 0 || lineTop + unit > innerHeight) scrollBy(0, lineTop - innerHeight / 3);
  }

  function ShowFailureInEditor() {
    const line = run.failureLine;
    const text = textBox.value;
    let start = 0;
    for (let n = 1; n < line && start >= 0; n++) {
      start = text.indexOf("\n", start);
      if (start >= 0) start++;
    }
    if (start < 0) return;
    const end = text.indexOf("\n", start);
    textBox.focus();
    textBox.setSelectionRange(start, end < 0 ? text.length : end);
    RevealInEditor(line);
  }

  const kKeptNote = MessageId("Kept in this browser as you type, until you clear it.");

  // The typed listing is kept in this browser as it is typed, until cleared;
  // never over a listing another tab kept since, until the person chooses.
  const store = {
    kept: true,  // the editor's text is what this browser keeps
    warned: false,  // the warning that it is not has been announced
    otherTab: null,  // the listing another tab kept, where it differs from this one's
  };

  function Keep() {
    if (store.otherTab !== null) {
      store.kept = false;
      storeNote.textContent = "";  // the choice above says why
      return;
    }
    try {
      if (textBox.value === "") localStorage.removeItem(kStoreKey);
      else localStorage.setItem(kStoreKey, textBox.value);
      store.kept = true;
      store.warned = false;
      storeNote.textContent = Translated(kKeptNote);
      storeNote.classList.remove("warning");
    } catch (error) {
      const full = error?.name === "QuotaExceededError";
      NotKept(full
        ? Translated("Not kept in this browser: its storage is full. What you typed stays here " +
          "until you close the page: save it as ASM.txt.")
        : Translated("Not kept in this browser: it refuses to store this page's data. What you " +
          "typed stays here until you close the page: save it as ASM.txt."));
    }
  }

  function NotKept(text) {
    store.kept = false;
    storeNote.textContent = text;
    storeNote.classList.add("warning");
    if (!store.warned) Say(text);
    store.warned = true;
  }

  // Another tab kept its listing: this one's stays, unkept, until the person chooses.
  function OtherTabKept(theirs) {
    const waiting = store.otherTab !== null;
    store.otherTab = theirs === textBox.value ? null : theirs;
    otherTabBox.hidden = store.otherTab === null;
    if (store.otherTab === null) {
      Keep();
      return;
    }
    const note = $("other-tab-note");
    note.textContent = theirs === ""
      ? Translated("Another tab of this page cleared its listing. This tab's listing is not kept " +
        "until you choose.")
      : Message("Another tab of this page kept a different listing (%s). This tab's listing is not " +
        "kept until you choose.", Plural(CountLines(theirs), MessageId("%s line"), MessageId("%s lines")));
    store.kept = false;
    storeNote.textContent = "";
    storeNote.classList.remove("warning");
    if (!waiting) Say(note.textContent);
  }

  function ChooseListing(takeTheirs) {
    const theirs = store.otherTab;
    if (theirs === null) return;
    store.otherTab = null;
    otherTabBox.hidden = true;
    if (takeTheirs) PutIntoEditor(theirs, Translated("The other tab's listing is in the editor."));
    Keep();
  }

  function Typed() {
    editor.undo = null;
    undoButton.hidden = true;
    editor.lines = CountLines(textBox.value);
    editor.shownLine = 0;
    DrawEditor();
    clearTimeout(editor.timer);
    editor.timer = setTimeout(() => {
      OutlineTyped();
      Keep();
    }, 60);
  }

  // Puts `text` into the editor; Undo, or Ctrl+Z before anything is typed,
  // brings back what it replaced. The page keeps that text itself: the
  // browser's own undo of a long text put in as an edit takes minutes.
  function PutIntoEditor(text, said) {
    const replaced = textBox.value;
    textBox.value = text;
    Typed();
    editor.undo = replaced;
    textBox.focus();
    textBox.setSelectionRange(0, 0);
    textBox.scrollTop = 0;
    editorNote.textContent = Message("%s Undo, or Ctrl+Z in the editor, brings back what was there.", said);
    undoButton.hidden = false;
  }

  function Undo() {
    if (editor.undo === null) return;
    const text = editor.undo;
    textBox.value = text;
    Typed();
    textBox.focus();
    editorNote.textContent = "";
  }

  async function LoadFile() {
    if (openedFile === null || openedFile.lines > kEditorLines) return;
    const name = openedFile.name;
    const raw = kSingleByte.decode(openedFile.bytes);
    const text = raw.replace(/\r\n?/g, "\n");
    if (textBox.value.trim() !== "" && textBox.value !== text &&
        !await Ask(Message("Replace the listing in the editor with %s? Undo brings back what you typed.",
          name), Translated("Replace it"))) {
      return;
    }
    const ends = LineEnds(raw);
    const mixed = ends.length > 1
      ? " " + Message("Its line ends were mixed (%s): here each line ends the same way, so the " +
        "listing checked from the editor is no longer %s byte for byte.", ends.join(", "), name)
      : "";
    PutIntoEditor(text, Message("%s is in the editor.", name) + mixed);
    if (mixed !== "") Say(editorNote.textContent);
  }

  async function Clear() {
    if (textBox.value === "") return;
    if (!await Ask(Translated("Clear the listing in the editor? Undo brings it back."),
      Translated("Clear it"))) {
      return;
    }
    PutIntoEditor("", Translated("The editor is cleared."));
  }

  function StartEditor() {
    try {
      const kept = localStorage.getItem(kStoreKey);
      if (kept !== null) textBox.value = kept;
      // Said from the start, so that the buttons below do not move when typing begins.
      storeNote.textContent = Translated(kKeptNote);
    } catch {
      NotKept(Translated("Not kept in this browser: it refuses to store this page's data. " +
        "What you type stays here until you close the page: save it as ASM.txt."));
    }
    editor.lines = CountLines(textBox.value);
    OutlineTyped();
    DrawEditor();
  }

  // The page's own texts, each text and label kept in English beside it, so
  // that a change of language translates the English again. The report, the
  // listing and the lines shown from it are the person's and stay as they are.
  const englishTexts = new Map();
  const kAsTheyAre = "script, pre, #editor, #report, #problem-list, #cursor-line, [translate=no]";
  function TranslatePage() {
    document.documentElement.lang = language;
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node !== null; node = walker.nextNode()) {
      if (node.parentElement.closest(kAsTheyAre) !== null || node.data.trim() === "") continue;
      if (!englishTexts.has(node)) englishTexts.set(node, node.data);
      const english = englishTexts.get(node);
      const [, before, text, after] = english.match(/^(\s*)([\s\S]*?)(\s*)$/);
      node.data = before + Translated(text.replace(/\s+/g, " ")) + after;
    }
    for (const element of document.querySelectorAll("[aria-label]")) {
      element.dataset.englishLabel ??= element.getAttribute("aria-label");
      element.setAttribute("aria-label", Translated(element.dataset.englishLabel));
    }
  }

  function ChooseLanguage() {
    language = SpokenLanguage(languageChoice.value) ?? "en";
    try {
      localStorage.setItem(kLanguageKey, language);
    } catch {
      // kept for this visit only
    }
    TranslatePage();
    ShowCursorLine();
    Typed();  // the editor's values and failures, in the new language
  }

  languageChoice.value = language;
  languageChoice.addEventListener("change", ChooseLanguage);
  TranslatePage();
  StartChecker();
  StartLineChecker();
  StartEditor();
  SetBusy(false);

  fileInput.addEventListener("change", () => CheckFile(fileInput.files[0]));
  // The same file chosen again, perhaps changed since, is checked again.
  fileInput.addEventListener("click", () => {
    fileInput.value = "";
  });
  loadFile.addEventListener("click", LoadFile);
  checkText.addEventListener("click", () => {
    Check(ListingBytes(textBox.value), "ASM.txt", textBox.value);
  });
  saveListing.addEventListener("click", () => {
    SaveFile(new Blob([ListingBytes(textBox.value)], { type: "text/plain" }), "ASM.txt");
  });
  clearListing.addEventListener("click", Clear);
  saveButton.addEventListener("click", () => {
    if (Usable(saveButton) && run?.report) SaveFile(new Blob([run.report], { type: "text/plain" }), "result.txt");
  });
  copyButton.addEventListener("click", Copy);
  cancelButton.addEventListener("click", Cancel);
  showFailure.addEventListener("click", ShowFailureInEditor);
  $("next-problem").addEventListener("click", () => StepProblem(1));
  $("previous-problem").addEventListener("click", () => StepProblem(-1));
  searchForm.addEventListener("submit", (event) => {
    event.preventDefault();
    Find(1);
  });
  $("find-previous").addEventListener("click", () => Find(-1));
  document.addEventListener("keydown", (event) => {
    if (event.key === "F8") {
      event.preventDefault();
      StepProblem(event.shiftKey ? -1 : 1);
    } else if (event.key === "F9") {
      event.preventDefault();
      SayCursorLine();
    }
  });

  textBox.addEventListener("input", Typed);
  textBox.addEventListener("keydown", (event) => {
    const undoKey = (event.ctrlKey || event.metaKey) && !event.shiftKey && !event.altKey &&
      event.key.toLowerCase() === "z";
    if (undoKey && editor.undo !== null) {
      event.preventDefault();
      Undo();
    }
  });
  textBox.addEventListener("scroll", DrawEditor);
  document.addEventListener("selectionchange", () => {
    if (document.activeElement === textBox) ShowCursorLine();
  });
  addEventListener("pagehide", Keep);
  addEventListener("beforeunload", (event) => {
    Keep();
    if (store.kept || textBox.value === "") return;
    event.preventDefault();
    event.returnValue = "";
  });
  addEventListener("storage", (event) => {
    if (event.key === kStoreKey) OtherTabKept(event.newValue ?? "");
    else if (event.key === null) OtherTabKept("");
  });
  $("take-other").addEventListener("click", () => ChooseListing(true));
  $("keep-mine").addEventListener("click", () => ChooseListing(false));
  undoButton.addEventListener("click", Undo);
  $("say-line").addEventListener("click", SayCursorLine);
  addEventListener("beforeprint", BeforePrint);
  addEventListener("afterprint", AfterPrint);
  addEventListener("resize", () => {
    LayOutReport();
    DrawEditor();
  });

  // A file dropped anywhere on the page is checked, never opened in its place;
  // text dragged into the editor is the browser's to put there.
  const HoldsFiles = (event) => Array.from(event.dataTransfer?.types ?? []).includes("Files");
  document.addEventListener("dragover", (event) => {
    if (!HoldsFiles(event)) return;
    event.preventDefault();
    document.body.classList.add("dropping");
  });
  document.addEventListener("dragleave", (event) => {
    if (event.relatedTarget === null) document.body.classList.remove("dropping");
  });
  document.addEventListener("drop", (event) => {
    document.body.classList.remove("dropping");
    if (!HoldsFiles(event)) return;
    event.preventDefault();
    CheckFile(event.dataTransfer.files[0]);
  });
})();
