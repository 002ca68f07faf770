// The checker's side of the page, in a Web Worker, so that a long listing
// never holds the page up: takes a listing's bytes, runs the check, and sends
// back the report with what the page shows of it.

// Its names are kept inside, apart from the module's, but for Module, which
// the module takes up as it starts.
(() => {
  // How many report lines the page shows; the saved report holds all of them.
  const kShownLines = 1000;

  // Filled by the checker's platform layer during a run.
  let run = { message: null, bell: false };

  const kSingleByte = new TextDecoder("windows-1252");

  self.Module = {
    showFailure(bytes) {
      run.message = kSingleByte.decode(bytes);
    },
    soundBell() {
      run.bell = true;
    },
    onAbort(what) {
      postMessage({ broken: String(what) });
    },
  };

  const kHash = 0x23, kQuestion = 0x3f, kCr = 0x0d;
  const kRecordTextLength = 37;

  // Counts the report's lines by kind and describes the first kShownLines. A
  // record line is its 37-character record text, its note last, then its flags;
  // where a marker of 25 "#" follows a record, its flags stand on the line after
  // the marker, which is empty when it has none.
  function Describe(report) {
    const counts = { records: 0, breaks: 0, foreign: 0, flagged: 0 };
    const shown = [];
    let lines = 0;
    let afterMarker = false;
    for (let start = 0; start < report.length; ) {
      let end = report.indexOf(kCr, start);
      if (end < 0) end = report.length;
      let line;
      if (afterMarker) {
        const flagged = end > start;
        if (flagged) {
          counts.flagged++;
          if (lines - 2 < shown.length) shown[lines - 2].flagged = true;
        }
        line = { kind: "flags", flagged, flagsAt: 0 };
        afterMarker = false;
      } else if (report[start] === kHash) {
        counts.breaks++;
        line = { kind: "break", flagsAt: -1 };
        afterMarker = true;
      } else {
        counts.records++;
        const foreign = report[start + kRecordTextLength - 1] === kQuestion;
        const flagged = end - start > kRecordTextLength;
        if (foreign) counts.foreign++;
        if (flagged) counts.flagged++;
        line = { kind: "record", foreign, flagged, flagsAt: flagged ? kRecordTextLength : -1 };
      }
      if (lines < kShownLines) {
        line.text = kSingleByte.decode(report.subarray(start, end));
        shown.push(line);
      }
      lines++;
      start = end + 2;
    }
    return { counts, lines, shown };
  }

  onmessage = (event) => {
    const listing = new Uint8Array(event.data.listing);
    run = { message: null, bell: false };
    let status;
    const at = Module._malloc(Math.max(listing.length, 1));
    if (at === 0) {
      status = 1;
      run.message = "out of memory";
    } else {
      Module.HEAPU8.set(listing, at);
      status = Module._CheckListing(at, listing.length);
      Module._free(at);
    }
    const data = Module._ReportData();
    const report = Module.HEAPU8.slice(data, data + Module._ReportSize());
    Module._ReleaseReport();
    const description = Describe(report);
    postMessage(
      { status, message: run.message, bell: run.bell, report: report.buffer, ...description },
      [report.buffer],
    );
  };
})();

// The checker itself follows, compiled to WebAssembly and set up when this script runs.
