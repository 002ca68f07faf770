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
  recordKinds: new Uint8Array(0),  // kMarker, kForeign, kFlagged as the record's report line says
  foreignCharacters: new Uint32Array(0),  // each character that earns a "?": line, column, code
  reportLineStarts: new Uint32Array(0),
  reportLines: "",
  recordTextSize: 0,
  checkAt: 0,
  failures: new Map(),
  stopLine: 0,  // where the check stops, 0 where it goes through
  text: null,  // the text the outline is of, printed values and all
  sent: null,  // the text of the outline asked for
  lineStarts: null,  // where each line of `text` starts, once the characters' marks need it
  printed: new Map(),  // the printed values typed, by line
  caretLine: 0,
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
  editor.sent = textBox.value;
  const bytes = ListingBytes(SplitPrinted(editor.sent).listing);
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
  editor.text = editor.sent;
  editor.lineStarts = null;
  editor.printed = SplitPrinted(editor.text).printed;
  DrawEditor();
  ShowCursorLine();
  ShowWaitingRun();
}

// The text of line `line` of the outlined text.
function OutlinedLine(line) {
  if (editor.lineStarts === null) {
    const starts = [0];
    for (let at = editor.text.indexOf("\n"); at >= 0; at = editor.text.indexOf("\n", at + 1)) {
      starts.push(at + 1);
    }
    editor.lineStarts = starts;
  }
  const start = editor.lineStarts[line - 1];
  if (start === undefined) return "";
  const end = editor.lineStarts[line] ?? editor.text.length + 1;
  return editor.text.slice(start, end - 1);
}

// Whether the caret's line holds only an address and its colon as yet: a line being typed,
// which shows no outcome until something follows the colon.
function BeingTyped(line, outcome) {
  return line === editor.caretLine && document.activeElement === textBox &&
    outcome?.record !== undefined && outcome.record.endsWith("\0");
}

// The printed value of `line` where it is not the check value the outline gives it.
function MismatchOf(line, outcome) {
  const typed = editor.printed.get(line);
  if (typed === undefined || outcome === undefined || outcome.failure !== undefined) return null;
  const given = CheckDigits(outcome.check);
  return PrintedByte(typed) === given ? null : { printed: typed, given };
}

// The characters that earn lines `first` to `last` their "?", marked where they stand in the
// text: the column the checker names is a byte of the listing, which is a character of the
// text, or two units of it for one outside the single-byte set's range of UTF-16.
function DrawCharacterMarks(first, last, unit) {
  const marks = [];
  const triples = editor.foreignCharacters;
  if (triples.length > 0 && editor.text !== null) {
    const style = getComputedStyle(textBox);
    const left = parseFloat(style.borderLeftWidth) + parseFloat(style.paddingLeft) - textBox.scrollLeft;
    const top = parseFloat(style.borderTopWidth) + parseFloat(style.paddingTop) - textBox.scrollTop;
    const width = EditorCharWidth(style);
    const tab = parseInt(style.tabSize, 10) || 8;
    for (let t = FirstTripleOf(triples, first); t < triples.length / 3 && triples[3 * t] <= last; ) {
      const line = triples[3 * t];
      const text = OutlinedLine(line);
      let unitAt = 0, byte = 1, x = 0;
      for (; t < triples.length / 3 && triples[3 * t] === line; t++) {
        const column = triples[3 * t + 1];
        for (; byte < column && unitAt < text.length; byte++) {
          const code = text.charCodeAt(unitAt);
          x = code === 9 ? (Math.floor(x / tab) + 1) * tab : x + 1;
          unitAt += code >= 0xd800 && code <= 0xdbff ? 2 : 1;
        }
        const code = text.charCodeAt(unitAt);
        const mark = document.createElement("span");
        mark.className = "char-mark";
        mark.style.left = `${left + x * width}px`;
        mark.style.top = `${top + (line - 1) * unit}px`;
        mark.style.width = `${(code === 9 ? tab - (x % tab) : 1) * width}px`;
        marks.push(mark);
      }
    }
  }
  charMarks.replaceChildren(...marks);
}

let editorCharWidth = { font: "", width: 0 };
function EditorCharWidth(style) {
  const font = `${style.fontSize} ${style.fontFamily}`;
  if (editorCharWidth.font !== font) {
    const context = document.createElement("canvas").getContext("2d");
    context.font = font;
    editorCharWidth = { font, width: context.measureText("0".repeat(40)).width / 40 };
  }
  return editorCharWidth.width;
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
    if (outcome !== undefined && !BeingTyped(line, outcome)) {
      if (outcome.marker) {
        const marker = document.createElement("span");
        marker.className = "mark-break";
        marker.textContent = "# ";
        row.append(marker);
      }
      const text = OutcomeText(outcome);
      row.title = text;
      if (outcome.failure !== undefined) {
        row.append(text.split("\n")[0]);
      } else {
        row.append(outcome.check.replaceAll("\0", "\u00b7"));
        const mismatch = MismatchOf(line, outcome);
        if (mismatch !== null) {
          const printed = document.createElement("span");
          printed.className = "mismatch";
          printed.textContent = `\u2260${mismatch.printed}`;
          row.append(printed);
          row.title += " " + Message("check value %s, printed %s", mismatch.given, mismatch.printed);
        }
        if (outcome.flags !== "") {
          const flags = document.createElement("span");
          flags.className = "flags";
          flags.textContent = outcome.flags;
          row.append(flags);
        }
      }
    }
    outcomes.push(row);
  }
  DrawCharacterMarks(first + 1, first + count, unit);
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

// The caret moved: its line's outcome is drawn again where the line it is on changed.
function CaretMoved() {
  const line = CaretLine();
  if (line !== editor.caretLine) {
    editor.caretLine = line;
    DrawEditor();
  }
  ShowCursorLine();
}

// The caret's line in full: its report line, or why the check stops there.
function ShowCursorLine() {
  const line = CaretLine();
  const outcome = OutcomeOf(line);
  let text = Message("Line %s: ", line);
  if (BeingTyped(line, outcome)) {
    text += Translated("nothing follows the colon yet");
  } else if (outcome === undefined) {
    text += Translated("no colon, so nothing in result.txt");
  } else if (outcome.failure !== undefined) {
    text += line === editor.stopLine ? Message("the check stops here: %s", outcome.failure)
      : outcome.failure;
  } else {
    text += outcome.record.replaceAll("\0", "\u00b7") + outcome.flags;
    if (outcome.marker) text += "  # " + Translated("break: the address does not follow the line before");
    const foreign = ForeignOf(editor.foreignCharacters, line);
    if (foreign.length > 0) text += `  "?": ${ForeignSaid(foreign)}`;
    const mismatch = MismatchOf(line, outcome);
    if (mismatch !== null) {
      text += "  \u2260 " + Message("check value %s, printed %s", mismatch.given, mismatch.printed);
    }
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
  ScrollEditorTo(line);
}

// Brings editor line `line` into view, in the editor and on the screen.
function ScrollEditorTo(line) {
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

// Where line `line` of `text` starts, or -1 where the text has fewer lines.
function LineStart(text, line) {
  let start = 0;
  for (let n = 1; n < line && start >= 0; n++) {
    start = text.indexOf("\n", start);
    if (start >= 0) start++;
  }
  return start;
}

function ShowFailureInEditor() {
  const line = run.failureLine;
  const text = textBox.value;
  const start = LineStart(text, line);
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
  editor.caretLine = CaretLine();
  DrawEditor();
  // A report of the editor's text is of the text as it was, until it is checked again.
  if (run !== null && run.editorText !== null) {
    const stale = run.editorText !== textBox.value;
    staleNote.hidden = !stale;
    problemsBox.classList.toggle("stale", stale);
  }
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
  const raw = file.text ?? kSingleByte.decode(file.bytes);
  const text = raw.replace(/\r\n?/g, "\n");
  if (textBox.value.trim() !== "" && textBox.value !== text &&
      !await Ask(Message("Replace the listing in the editor with %s? Undo brings back what you typed.",
        name), Translated("Replace it"))) {
    return;
  }
  const ends = file.text === null ? LineEnds(raw) : [];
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

// The file of the page's own: the editor's text with its printed values, in UTF-8.
const kPrintedFileName = "ASM-check-values.txt";

// Puts the printed value's mark at the end of the caret's line and the caret after it, for
// the value to be typed (a phone's keyboard has no "≟"); on a line that has one, selects it.
function AddPrintedMark() {
  const text = textBox.value;
  const at = textBox.selectionStart;
  const lineStart = text.lastIndexOf("\n", at - 1) + 1;
  let end = text.indexOf("\n", at);
  if (end < 0) end = text.length;
  const line = text.slice(lineStart, end);
  const mark = line.indexOf(kPrintedMark);
  textBox.focus();
  if (mark >= 0) {
    textBox.setSelectionRange(lineStart + mark + 1, end);
    return;
  }
  const insert = (line === "" || line.endsWith(" ") ? "" : " ") + kPrintedMark;
  textBox.setSelectionRange(end, end);
  // As typed, so that the browser's own undo takes it back.
  if (!document.execCommand("insertText", false, insert)) {
    textBox.setRangeText(insert, end, end, "end");
    Typed();
  }
}
