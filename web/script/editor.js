// The editor: each typed line's outcome from the line checker beside it, the caret's line,
// the failing line shown, and what Clear or a file put in replaced, for Undo.
// Reads `textBox` and the editor's rows and notes, which the page looks up, and the run shown
// (`run`).

// The most lines the editor takes from a file: each keystroke in it stays quick.
const kEditorLines = 50_000;

let lineChecker = null;  // for the editor's lines as they are typed

function StartLineChecker() {
  lineChecker = new Worker(workerUrl);
  lineChecker.onmessage = (event) => FromLineChecker(event.data);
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
  Object.assign(editor, EditorOutline(message));
  DrawEditor();
  ShowCursorLine();
}

// What the report gives listing line `line`, as the line checker said last.
function OutcomeOf(line) {
  return LineOutcome(editor, line);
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

// Puts `file`, the bytes and name of a file checked, into the editor, asking before it
// replaces typed work.
async function LoadFile(file) {
  if (file === null || file.lines > kEditorLines) return;
  const name = file.name;
  const raw = kSingleByte.decode(file.bytes);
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
