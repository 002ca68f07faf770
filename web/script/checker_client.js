// The check a person asks for, in the checker's worker: the file or the editor's text
// handed over, its progress, Cancel, and the run it gives shown with what it says.
// Reads `workerUrl`, which the page makes, and `place`, where the person is in the run shown.

// The run shown: the report's bytes and, per line, where it starts, its
// kind and the listing line it comes from; its problems; what was checked.
let run = null;

let checker = null;  // for the checks a person asks for

function StartChecker() {
  checker = new Worker(workerUrl);
  checker.onmessage = (event) => FromChecker(event.data);
  checker.onerror = (event) => ShowBroken(event.message || Translated("the checker could not start"));
}

let busy = false;
let checkId = 0;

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
      // A file of this page's own holds the listing with its printed values: what is checked
      // is the listing alone, as ASM.txt would hold it.
      openedFile.text = PageOwnText(openedFile.bytes);
      if (openedFile.text !== null) buffer = ListingBytes(SplitPrinted(openedFile.text).listing).buffer;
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

// The text of a file the page saved with printed values, or null for any other file.
function PageOwnText(bytes) {
  if (bytes.indexOf(0xe2) < 0) return null;
  let text;
  try {
    text = new TextDecoder("utf-8", { fatal: true }).decode(bytes);
  } catch {
    return null;
  }
  return text.includes(kPrintedMark) ? text.replace(/\r\n?/g, "\n") : null;
}

function FromChecker(message) {
  if (message.kind === "progress") {
    if (message.id === checkId) progressBar.value = message.done / Math.max(message.total, 1);
  } else if (message.kind === "broken") {
    ShowBroken(Message("the checker stopped: %s", message.broken));
    checker.terminate();
    StartChecker();
  } else if (message.id === checkId) {
    // A run of the editor's text waits for the editor's outline of that text, which gives
    // the lines after a failing line: the line checker is never far behind.
    if (asked.editorText !== null && (editor.text !== asked.editorText || editor.inFlight)) {
      waitingRun = message;
      if (!editor.inFlight) OutlineTyped();
    } else {
      ShowRun(message);
    }
  }
}

let waitingRun = null;  // a run of the editor's text, until the outline of that text is in

// The editor has its outline: a run waiting for it is shown.
function ShowWaitingRun() {
  if (waitingRun === null) return;
  const message = waitingRun;
  waitingRun = null;
  ShowRun(message);
}

function ShowRun(message) {
  run = message;
  run.report = message.report === null ? null : new Uint8Array(message.report);
  run.name = asked.name;
  run.editorText = asked.editorText;
  run.file = asked.editorText === null ? openedFile : null;
  const printedFrom = run.editorText ?? run.file?.text ?? null;
  run.printed = printedFrom === null ? new Map() : SplitPrinted(printedFrom).printed;
  place.line = -1;
  place.problem = -1;
  place.hit = null;
  searchNote.textContent = "";
  reportPlace.textContent = "";
  const lines = run.kinds.length;
  GatherRunProblems();
  const c = run.counts;
  const countParts = [
    Plural(c.records, MessageId("%s record"), MessageId("%s records")),
    Plural(c.breaks, MessageId("%s break"), MessageId("%s breaks")),
    Plural(c.foreign, MessageId('%s line with "?"'), MessageId('%s lines with "?"')),
    Plural(c.flagged, MessageId("%s flagged line"), MessageId("%s flagged lines")),
  ];
  if (run.printed.size > 0) {
    countParts.push(Plural(run.mismatchCount, MessageId("%s check value not as printed"),
      MessageId("%s check values not as printed")));
  }
  const countText = countParts.join(" \u00b7 ");
  counts.textContent = run.report === null ? "" : countText;
  const size = Plural(asked.size, MessageId("%s byte"), MessageId("%s bytes"));
  const what = `${run.name} (${size})`;
  ShowFailure();
  const why = FailureSaid(run);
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
  staleNote.hidden = true;
  // What the checker warns of in a run that went through, such as mixed line ends.
  runWarning.textContent = run.warning ?? "";
  runWarning.hidden = !run.warning;
  const problemCount = run.allProblems.length;
  if (run.report !== null) {
    said += " " + (problemCount === 0 ? Translated("No problems.")
      : Message("%s, listed below.",
        Plural(problemCount, MessageId("%s problem"), MessageId("%s problems"))));
  }
  statusLine.textContent = said;
  problemsHeading.textContent = Message("Problems (%s)", Count(problemCount));
  problemsBox.classList.toggle("stale", false);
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
function FailureSaid(run) {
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
  ShowMessage(run.message ?? "");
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

// The checker's message as it writes it: its first line wrapped where the box is narrow, the
// lines after it (the failing line, and a caret under its value) kept whole, column for column,
// scrolling sideways on a narrow screen.
function ShowMessage(message) {
  const cut = message.indexOf("\n");
  const first = document.createElement("span");
  first.className = "failure-first";
  first.textContent = cut < 0 ? message : message.slice(0, cut + 1);
  failure.replaceChildren(first);
  if (cut < 0) return;
  const source = document.createElement("span");
  source.className = "failure-source";
  source.textContent = message.slice(cut + 1);
  source.tabIndex = 0;  // it may scroll: a keyboard can scroll it too
  failure.append(source);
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
  waitingRun = null;
  checker.terminate();
  StartChecker();
  run = null;
  counts.textContent = "";
  staleNote.hidden = true;
  runWarning.hidden = true;
  failureBox.hidden = problemsBox.hidden = reportBox.hidden = true;
  SetBusy(false);
  statusLine.textContent = Message("The check of %s was cancelled: there is no report.", asked.name);
}
