// The checker's side of the page, in a Web Worker, so that a long listing
// never holds the page up: takes a listing, runs the check, and sends back
// the report with where each of its lines comes from in the listing. The page
// runs two: one for the checks a person asks for, one for the editor's lines.

// Its names are kept inside, apart from the module's, but for Module, which
// the module takes up as it starts.
(() => {
  // Filled by the checker's platform layer during a run.
  let run = { message: null, bell: false };
  let progress = () => {};

  const kSingleByte = new TextDecoder("windows-1252");
  const kAsmTxt = new TextEncoder().encode("ASM.txt");

  self.Module = {
    showFailure(bytes) {
      run.message = kSingleByte.decode(bytes);
    },
    soundBell() {
      run.bell = true;
    },
    progress(done, total) {
      progress(done, total);
    },
    onAbort(what) {
      postMessage({ kind: "broken", broken: String(what) });
    },
  };

  // Copies `bytes` into the module's memory for `use`, then frees them.
  function InModule(bytes, use) {
    const at = Module._malloc(Math.max(bytes.length, 1));
    if (at === 0) return null;
    try {
      Module.HEAPU8.set(bytes, at);
      return use(at, bytes.length);
    } finally {
      Module._free(at);
    }
  }

  function Text(at, size) {
    return kSingleByte.decode(Module.HEAPU8.subarray(at, at + size));
  }

  function Uint32s(at, count) {
    return new Uint32Array(Module.HEAPU8.buffer, at, count).slice();
  }

  // The check line by line: each record's listing line, its report line when
  // asked for, and every failing line.
  function OutlineOf(listing, name, keepReportLines) {
    const ran = InModule(name, (nameAt, nameSize) =>
      InModule(listing, (at, size) => {
        Module._OutlineListing(at, size, nameAt, nameSize, keepReportLines ? 1 : 0);
        return true;
      }));
    if (ran === null) return null;
    const records = Module._OutlineRecordCount();
    const outline = {
      recordLines: Uint32s(Module._OutlineRecordLines(), records),
    };
    if (keepReportLines) {
      outline.reportLineStarts = Uint32s(Module._OutlineReportLineStarts(), records);
      outline.reportLines = Text(Module._OutlineReportLines(), Module._OutlineReportLinesSize());
    }
    const texts = (list, name) => {
      const all = [];
      for (let i = 0; i < Module._OutlineTextCount(list); i++) {
        all.push({
          line: Module._OutlineTextLine(list, i),
          [name]: Text(Module._OutlineText(list, i), Module._OutlineTextSize(list, i)),
        });
      }
      return all;
    };
    outline.failures = texts(0, "message");
    outline.failingLines = texts(1, "text");
    Module._ReleaseOutline();
    return outline;
  }

  // The kinds of report line, as bits of one byte per line.
  const kRecord = 1, kMarker = 2, kAfterMarker = 4, kForeign = 8, kFlagged = 16;
  const kHash = 0x23, kQuestion = 0x3f, kCr = 0x0d;
  const kRecordTextLength = 37;

  // The report's lines: where each starts, its kind and the listing line it
  // comes from. A record line is its 37-character record text, its note last,
  // then its flags; where a marker of 25 "#" follows a record, the record's
  // flags stand on the line after the marker, which is empty when it has none.
  function Describe(report, recordLines) {
    let lines = 0;
    for (let at = report.indexOf(kCr); at >= 0; at = report.indexOf(kCr, at + 2)) lines++;
    const starts = new Uint32Array(lines + 1);
    const kinds = new Uint8Array(lines);
    const listingLines = new Uint32Array(lines);
    const counts = { records: 0, breaks: 0, foreign: 0, flagged: 0 };
    const problems = [];
    let record = 0, listingLine = 0, afterMarker = false;
    for (let i = 0, start = 0; i < lines; i++) {
      const end = report.indexOf(kCr, start);
      starts[i] = start;
      let kind;
      if (afterMarker) {
        kind = kAfterMarker;
        if (end > start) {
          kind |= kFlagged;
          counts.flagged++;
          problems.push(i);
        }
        afterMarker = false;
      } else if (report[start] === kHash) {
        kind = kMarker;
        counts.breaks++;
        problems.push(i);
        afterMarker = true;
      } else {
        kind = kRecord;
        listingLine = recordLines[record++] ?? 0;
        counts.records++;
        if (report[start + kRecordTextLength - 1] === kQuestion) {
          kind |= kForeign;
          counts.foreign++;
        }
        if (end - start > kRecordTextLength) {
          kind |= kFlagged;
          counts.flagged++;
        }
        if (kind !== kRecord) problems.push(i);
      }
      kinds[i] = kind;
      listingLines[i] = listingLine;
      start = end + 2;
    }
    starts[lines] = report.length;
    return { starts, kinds, listingLines, counts, problems: Uint32Array.from(problems) };
  }

  function Check(request) {
    const listing = new Uint8Array(request.bytes);
    const name = request.name;
    const total = 2 * listing.length;
    let phase = 0;
    progress = (done) => postMessage({ kind: "progress", id: request.id, done: phase + done, total });
    run = { message: null, bell: false };
    let status = InModule(name, (nameAt, nameSize) =>
      InModule(listing, (at, size) => Module._CheckListing(at, size, nameAt, nameSize)));
    if (status === null) {
      status = 1;
      run.message = "out of memory";
    }
    let report = null;
    if (Module._HasReport()) {
      const data = Module._ReportData();
      report = Module.HEAPU8.slice(data, data + Module._ReportSize());
    }
    Module._ReleaseReport();
    phase = listing.length;
    const outline = status === 0 || report !== null ? OutlineOf(listing, name, false) : null;
    progress = () => {};
    const description = Describe(report ?? new Uint8Array(0), outline?.recordLines ?? []);
    const failure = outline?.failures[0];
    const reply = {
      kind: "run",
      id: request.id,
      status,
      message: run.message,
      bell: run.bell,
      report: report?.buffer ?? null,
      listingSize: listing.length,
      failureLine: status !== 0 && failure !== undefined ? failure.line : 0,
      failingLines: status !== 0 ? outline?.failingLines ?? [] : [],
      ...description,
    };
    const moved = [description.starts.buffer, description.kinds.buffer,
      description.listingLines.buffer, description.problems.buffer];
    if (report !== null) moved.push(report.buffer);
    postMessage(reply, moved);
  }

  // The editor's text, quietly: what the report gives each line, and where it
  // stops; packed, so that a long listing costs the page no object per line.
  function Outline(request) {
    const outline = OutlineOf(new Uint8Array(request.bytes), kAsmTxt, true);
    if (outline === null) {
      postMessage({ kind: "outline", id: request.id, recordLines: new Uint32Array(0),
        reportLineStarts: new Uint32Array(0), reportLines: "", failures: [] });
      return;
    }
    postMessage({ kind: "outline", id: request.id, recordLines: outline.recordLines,
      reportLineStarts: outline.reportLineStarts, reportLines: outline.reportLines,
      failures: outline.failures },
    [outline.recordLines.buffer, outline.reportLineStarts.buffer]);
  }

  // The language of the checker's messages, as the page names it ("en", "de").
  function SpeakLanguage(language) {
    InModule(new TextEncoder().encode(language ?? "en"), (at, size) => {
      Module._SetMessageLanguage(at, size);
    });
  }

  onmessage = (event) => {
    SpeakLanguage(event.data.language);
    if (event.data.kind === "outline") Outline(event.data);
    else Check(event.data);
  };
})();

// The checker itself follows, compiled to WebAssembly and set up when this script runs.
