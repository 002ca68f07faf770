// The checker's side of the page, in a Web Worker, so that a long listing
// never holds the page up: takes a listing, runs the check, and sends back
// the report with where each of its lines comes from in the listing. The page
// runs two: one for the checks a person asks for, one for the editor's lines.

// Its names are kept inside, apart from the module's, but for Module, which
// the module takes up as it starts.
(() => {
  // Filled by the checker's platform layer during a run.
  let run = { message: null, warning: null, bell: false };
  let progress = () => {};

  const kSingleByte = new TextDecoder("windows-1252");
  const kAsmTxt = new TextEncoder().encode("ASM.txt");

  self.Module = {
    showFailure(bytes) {
      run.message = kSingleByte.decode(bytes);
    },
    showWarning(bytes) {
      run.warning = kSingleByte.decode(bytes);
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

  function Uint8s(at, count) {
    return new Uint8Array(Module.HEAPU8.buffer, at, count).slice();
  }

  // The numbered texts of the outline: its failing lines' messages (`list` 0),
  // and the first failing line with the lines before it (`list` 1).
  function Texts(list, name) {
    const all = [];
    for (let i = 0; i < Module._OutlineTextCount(list); i++) {
      all.push({
        line: Module._OutlineTextLine(list, i),
        [name]: Text(Module._OutlineText(list, i), Module._OutlineTextSize(list, i)),
      });
    }
    return all;
  }

  // The characters that earn a "?": listing line, column (from 1) and code, three numbers each.
  function ForeignCharacters() {
    return Uint32s(Module._ForeignCharacters(), 3 * Module._ForeignCharacterCount());
  }

  // Where the page splits a report line it shows: the record text, its check value, the flags.
  function Layout() {
    return { recordTextSize: Module._RecordTextSize(), checkAt: Module._CheckTextAt() };
  }

  // The report's lines as the check described them: where each starts, its
  // kind and the listing line it comes from; its problems and counts.
  function Described() {
    const lines = Module._DescribedLines();
    const counts = Uint32s(Module._DescribedCounts(), 4);
    return {
      starts: Uint32s(Module._DescribedStarts(), lines + 1),
      kinds: Uint8s(Module._DescribedKinds(), lines),
      listingLines: Uint32s(Module._DescribedListingLines(), lines),
      counts: { records: counts[0], breaks: counts[1], foreign: counts[2], flagged: counts[3] },
      problems: Uint32s(Module._DescribedProblems(), Module._DescribedProblemCount()),
    };
  }

  function Check(request) {
    const listing = new Uint8Array(request.bytes);
    const name = request.name;
    progress = (done) => postMessage({ kind: "progress", id: request.id, done, total: listing.length });
    run = { message: null, warning: null, bell: false };
    let status = InModule(name, (nameAt, nameSize) =>
      InModule(listing, (at, size) => Module._CheckListing(at, size, nameAt, nameSize)));
    progress = () => {};
    let report = null, description, failures = [], failingLines = [];
    if (status === null) {
      status = 1;
      run.message = "out of memory";
      description = { starts: new Uint32Array(1), kinds: new Uint8Array(0),
        listingLines: new Uint32Array(0), counts: { records: 0, breaks: 0, foreign: 0, flagged: 0 },
        problems: new Uint32Array(0), foreignCharacters: new Uint32Array(0) };
    } else {
      if (Module._HasReport()) {
        const data = Module._ReportData();
        report = Module.HEAPU8.slice(data, data + Module._ReportSize());
      }
      Module._ReleaseReport();
      description = Described();
      failures = Texts(0, "message");
      failingLines = Texts(1, "text");
      description.foreignCharacters = ForeignCharacters();
      Module._ReleaseOutline();
    }
    const failure = failures[0];
    const reply = {
      kind: "run",
      id: request.id,
      status,
      message: run.message,
      warning: run.warning,
      bell: run.bell,
      report: report?.buffer ?? null,
      listingSize: listing.length,
      failureLine: status !== 0 && failure !== undefined ? failure.line : 0,
      failingLines: status !== 0 && report !== null ? failingLines : [],
      ...Layout(),
      ...description,
    };
    const moved = [description.starts.buffer, description.kinds.buffer,
      description.listingLines.buffer, description.problems.buffer,
      description.foreignCharacters.buffer];
    if (report !== null) moved.push(report.buffer);
    postMessage(reply, moved);
  }

  // The editor's text, quietly: what the report gives each line, and where it
  // stops; packed, so that a long listing costs the page no object per line.
  function Outline(request) {
    const listing = new Uint8Array(request.bytes);
    const ran = InModule(kAsmTxt, (nameAt, nameSize) =>
      InModule(listing, (at, size) => {
        Module._OutlineListing(at, size, nameAt, nameSize, 1);
        return true;
      }));
    if (ran === null) {
      postMessage({ kind: "outline", id: request.id, recordLines: new Uint32Array(0),
        recordKinds: new Uint8Array(0), reportLineStarts: new Uint32Array(0), reportLines: "",
        foreignCharacters: new Uint32Array(0), failures: [], ...Layout() });
      return;
    }
    const records = Module._OutlineRecordCount();
    const outline = {
      kind: "outline",
      id: request.id,
      recordLines: Uint32s(Module._OutlineRecordLines(), records),
      recordKinds: Uint8s(Module._OutlineRecordKinds(), records),
      reportLineStarts: Uint32s(Module._OutlineReportLineStarts(), records),
      reportLines: Text(Module._OutlineReportLines(), Module._OutlineReportLinesSize()),
      foreignCharacters: ForeignCharacters(),
      failures: Texts(0, "message"),
      ...Layout(),
    };
    Module._ReleaseOutline();
    postMessage(outline, [outline.recordLines.buffer, outline.recordKinds.buffer,
      outline.reportLineStarts.buffer, outline.foreignCharacters.buffer]);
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
