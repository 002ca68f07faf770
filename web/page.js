"use strict";
// The page's side: takes the listing from a file or the text box, hands it
// to the checker in its worker, then shows the report, saves it and beeps.
(() => {
  const $ = (id) => document.getElementById(id);
  const fileInput = $("listing-file");
  const textBox = $("listing-text");
  const checkText = $("check-text");
  const saveButton = $("save");
  const statusLine = $("status");
  const failureBox = $("failure-box");
  const failure = $("failure");
  const counts = $("counts");
  const reportView = $("report");
  const shownNote = $("shown-note");

  let report = null;  // a Blob of the last report, byte for byte
  let busy = false;

  const checker = new Worker(
    URL.createObjectURL(new Blob([$("checker").textContent], { type: "text/javascript" })),
  );
  checker.onmessage = (event) => ShowRun(event.data);
  checker.onerror = (event) => ShowBroken(event.message || "the checker could not start");

  // The characters the system's single-byte character set has above 7F, from 80 to 9F;
  // A0 to FF are the same code points. Others become "?", as Windows makes them.
  const kHighCodes =
    "\u20ac\u0081\u201a\u0192\u201e\u2026\u2020\u2021\u02c6\u2030\u0160\u2039\u0152\u008d\u017d\u008f" +
    "\u0090\u2018\u2019\u201c\u201d\u2022\u2013\u2014\u02dc\u2122\u0161\u203a\u0153\u009d\u017e\u0178";

  // The text box's text as a file would hold it: a text box keeps only line
  // feeds, so each line end becomes CR LF.
  function TextBoxBytes(text) {
    text = text.replace(/\r\n?/g, "\n").replace(/\n/g, "\r\n");
    const bytes = new Uint8Array(text.length);
    let size = 0;
    for (let i = 0; i < text.length; i++) {
      const code = text.charCodeAt(i);
      if (code < 0x80 || (code >= 0xa0 && code <= 0xff)) {
        bytes[size++] = code;
        continue;
      }
      const high = kHighCodes.indexOf(text[i]);
      bytes[size++] = high >= 0 ? 0x80 + high : 0x3f;
      if (code >= 0xd800 && code <= 0xdbff) i++;  // one "?" for a character of two units
    }
    return bytes.subarray(0, size);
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

  function SetBusy(isBusy) {
    busy = isBusy;
    fileInput.disabled = checkText.disabled = isBusy;
    saveButton.disabled = isBusy || report === null;
  }

  let source = "";  // what the last run checked, as the status names it

  function Check(bytes, from) {
    if (busy) return;
    SetBusy(true);
    source = `${from} (${Plural(bytes.length, "byte", "bytes")})`;
    statusLine.textContent = `Checking ${source}\u2026`;
    const buffer = bytes.byteOffset === 0 && bytes.byteLength === bytes.buffer.byteLength
      ? bytes.buffer
      : bytes.slice().buffer;
    checker.postMessage({ listing: buffer }, [buffer]);
  }

  function CheckFile(file) {
    if (file === undefined || busy) return;
    PrepareBeep();
    file.arrayBuffer().then(
      (buffer) => Check(new Uint8Array(buffer), file.name),
      (error) => ShowBroken(`${file.name} could not be read: ${error.message}`),
    );
  }

  function Plural(count, one, many) {
    return `${count.toLocaleString("en")} ${count === 1 ? one : many}`;
  }

  // One report line, its text as it stands; a code-0 note shows as a dim dot.
  function LineElement(line) {
    const element = document.createElement("span");
    element.className = "line " + line.kind;
    let mark = line.kind === "break" ? "#" : "";
    if (line.foreign) {
      element.classList.add("foreign");
      mark += "?";
    }
    if (line.flagged) {
      element.classList.add("flagged");
      mark += "F";
    }
    element.dataset.mark = mark;
    const text = line.flagsAt >= 0 ? line.text.slice(0, line.flagsAt) : line.text;
    const parts = text.split("\0");
    parts.forEach((part, i) => {
      if (i > 0) {
        const nul = document.createElement("span");
        nul.className = "nul";
        nul.title = "code 0: nothing follows the colon";
        nul.textContent = "\u00b7";
        element.append(nul);
      }
      element.append(part);
    });
    if (line.flagsAt >= 0) {
      const flags = document.createElement("span");
      flags.className = "flags";
      flags.textContent = line.text.slice(line.flagsAt);
      element.append(flags);
    }
    return element;
  }

  function ShowRun(run) {
    if (run.broken !== undefined) {
      ShowBroken(`the checker stopped: ${run.broken}`);
      return;
    }
    report = new Blob([run.report], { type: "text/plain" });
    failure.textContent = run.message ?? "";
    failureBox.hidden = run.status === 0;
    const c = run.counts;
    counts.textContent = [
      Plural(c.records, "record", "records"),
      Plural(c.breaks, "break", "breaks"),
      Plural(c.foreign, 'line with "?"', 'lines with "?"'),
      Plural(c.flagged, "flagged line", "flagged lines"),
    ].join(" \u00b7 ");
    const view = document.createDocumentFragment();
    for (const line of run.shown) {
      view.append(LineElement(line), "\n");
    }
    reportView.replaceChildren(view);
    reportView.hidden = run.lines === 0;
    shownNote.textContent =
      run.lines > run.shown.length
        ? `Shown: the first ${Plural(run.shown.length, "line", "lines")} of ` +
          `${run.lines.toLocaleString("en")}. The saved result.txt holds them all.`
        : run.lines === 0 && run.status === 0
          ? "The report is empty: the listing has no line with a colon."
          : "";
    statusLine.textContent = run.status === 0
      ? `Checked ${source}: below is result.txt as hexcheck writes it.`
      : `The check of ${source} stopped at a failure: below are the lines before it.`;
    SetBusy(false);
    if (run.bell) Beep();
  }

  function ShowBroken(text) {
    failure.textContent = text;
    failureBox.hidden = false;
    statusLine.textContent = "";
    SetBusy(false);
  }

  function Save() {
    if (report === null) return;
    const link = document.createElement("a");
    link.href = URL.createObjectURL(report);
    link.download = "result.txt";
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  fileInput.addEventListener("change", () => CheckFile(fileInput.files[0]));
  // The same file chosen again, perhaps changed since, is checked again.
  fileInput.addEventListener("click", () => {
    fileInput.value = "";
  });
  checkText.addEventListener("click", () => {
    PrepareBeep();
    Check(TextBoxBytes(textBox.value), "the text");
  });
  saveButton.addEventListener("click", Save);

  // A file dropped anywhere on the page is checked, never opened in its place.
  document.addEventListener("dragover", (event) => {
    event.preventDefault();
    document.body.classList.add("dropping");
  });
  document.addEventListener("dragleave", (event) => {
    if (event.relatedTarget === null) document.body.classList.remove("dropping");
  });
  document.addEventListener("drop", (event) => {
    event.preventDefault();
    document.body.classList.remove("dropping");
    CheckFile(event.dataTransfer.files[0]);
  });
})();
