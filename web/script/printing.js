// On paper: the listing with each line's outcome and marks, then the report,
// made only while printing, as the editor and the report draw only the lines in view.
// Reads `run`, the run shown, and the editor's outcomes.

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
