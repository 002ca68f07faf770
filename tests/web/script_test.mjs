// The parts of the page's script that touch no page, under node's own test runner:
//   node --test tests/web/script_test.mjs
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";
import vm from "node:vm";

const kScriptDir = process.env.HEXCHECK_SCRIPT_DIR ??
  path.join(path.dirname(new URL(import.meta.url).pathname), "../../web/script");

// The modules `names` (one, or a list) run as the page runs them, with `globals` as the
// page's names they read.
function Load(names, globals = {}) {
  const context = vm.createContext({ ...globals });
  for (const name of [names].flat()) {
    vm.runInContext(fs.readFileSync(path.join(kScriptDir, name), "utf8"), context);
  }
  return context;
}

const Bytes = (text) => Uint8Array.from(text, (c) => c.charCodeAt(0));

test("the first place where a condition begins to hold, of any count", () => {
  const { FirstWhere } = Load("sorted.js");
  const sorted = [2, 4, 4, 7];
  const cases = [[0, 0], [2, 0], [3, 1], [4, 1], [5, 3], [7, 3], [8, 4]];
  for (const [value, first] of cases) {
    assert.equal(FirstWhere(sorted.length, (k) => sorted[k] >= value), first, `from ${value}`);
  }
  assert.equal(FirstWhere(0, () => true), 0);
});

test("messages fill their placeholders in order, by number and %%", () => {
  const { Message } = Load("messages.js", { language: "en", kCatalogues: {} });
  const cases = [
    [["%s and %s", "a", "b"], "a and b"],
    [["%2$s before %1$s", "a", "b"], "b before a"],
    [["100%% of %s", "it"], "100% of it"],
    [["%s, %s", "only"], "only, "],
  ];
  for (const [args, said] of cases) assert.equal(Message(...args), said, args[0]);
});

test("messages are translated where the catalogue has them, else English", () => {
  const kCatalogues = { de: { "%s line": "%s Zeile", "%s lines": "%s Zeilen" } };
  const page = Load("messages.js", { language: "de", kCatalogues });
  assert.equal(page.Message("%s lines", "3"), "3 Zeilen");
  assert.equal(page.Translated("Untranslated"), "Untranslated");
});

test("plurals and counts follow the language", () => {
  const cases = [
    ["en", 0, "0 lines"], ["en", 1, "1 line"], ["en", 2, "2 lines"],
    ["en", 1_000_000, "1,000,000 lines"],
    ["fr", 0, "0 line"], ["fr", 1, "1 line"], ["fr", 2, "2 lines"],
    ["de", 1_000_000, "1.000.000 lines"],
  ];
  for (const [language, count, said] of cases) {
    const { Plural } = Load("messages.js", { language, kCatalogues: {} });
    assert.equal(Plural(count, "%s line", "%s lines"), said, `${language} ${count}`);
  }
});

test("text becomes one byte a character in the single-byte character set", () => {
  const { SingleBytes } = Load("single_bytes.js");
  const cases = [
    ["0300: 01", [0x30, 0x33, 0x30, 0x30, 0x3a, 0x20, 0x30, 0x31]],
    ["\u00e9\u00ff\u00a0", [0xe9, 0xff, 0xa0]],
    ["\u20ac\u0178\u2122", [0x80, 0x9f, 0x99]],
    ["\u4e00", [0x3f]],
    ["a\ud83d\ude00b", [0x61, 0x3f, 0x62]],  // an emoji, two UTF-16 units, is one "?"
    ["\u0080", [0x3f]],  // a C1 control the character set does not have there
  ];
  for (const [text, bytes] of cases) assert.deepEqual([...SingleBytes(text)], bytes, text);
});

test("the editor's text ends every line with CR LF", () => {
  const { ListingBytes } = Load("single_bytes.js");
  const cases = [["a\nb", "a\r\nb"], ["a\r\nb\rc\n", "a\r\nb\r\nc\r\n"], ["", ""], ["\n\n", "\r\n\r\n"]];
  for (const [text, bytes] of cases) {
    assert.deepEqual([...ListingBytes(text)], [...Bytes(bytes)], JSON.stringify(text));
  }
});

test("a file's lines end with CR LF, CR or LF, the last perhaps with none", () => {
  const { CountFileLines } = Load("line_ends.js");
  const cases = [
    ["", 0], ["a", 1], ["a\r\n", 1], ["a\r\nb", 2], ["a\rb\nc", 3], ["a\n\r", 2],
    ["\r\r\n\n", 3], ["a\r\n\r\n", 2],
  ];
  for (const [text, lines] of cases) {
    assert.equal(CountFileLines(Bytes(text)), lines, JSON.stringify(text));
  }
});

test("the editor's lines are one more than its line feeds", () => {
  const { CountLines } = Load("line_ends.js");
  for (const [text, lines] of [["", 1], ["a", 1], ["a\n", 2], ["a\nb\nc", 3]]) {
    assert.equal(CountLines(text), lines, JSON.stringify(text));
  }
});

test("the kinds of line end a text holds are named", () => {
  const { LineEnds } = Load("line_ends.js");
  const cases = [
    ["a", []], ["a\r\nb", ["CR LF"]], ["a\rb", ["CR"]], ["a\nb", ["LF"]], ["\nb", ["LF"]],
    ["a\r\nb\rc\nd", ["CR LF", "CR", "LF"]], ["a\r\r\n", ["CR LF", "CR"]],
  ];
  for (const [text, kinds] of cases) assert.deepEqual([...LineEnds(text)], kinds, JSON.stringify(text));
});

test("the search finds its text in either case, forward and back", () => {
  const { Scan } = Load("search.js");
  const report = Bytes("0300 : 8B 0A\r\n0308 : 8b 0a\r\n");
  const needle = Bytes("8b 0a");
  const cases = [
    [0, 1, 7], [8, 1, 21], [22, 1, -1],
    [report.length - 1, -1, 21], [20, -1, 7], [6, -1, -1],
  ];
  for (const [from, step, at] of cases) {
    assert.equal(Scan(report, needle, from, step), at, `${from} ${step}`);
  }
  // Digits and signs match only themselves; a text running past the end is not found.
  assert.equal(Scan(report, Bytes("0308 :"), 0, 1), 14);
  assert.equal(Scan(Bytes("ab"), Bytes("abc"), 0, 1), -1);
  assert.equal(Scan(Bytes("xAbC"), Bytes("abc"), 0, 1), 1);
});

// A run as the checker describes it: a record with "?" and, after a break, one flagged;
// one with "?" and flags and a code-0 note; then the check stops at listing line 5.
function DescribedRun() {
  const lines = [
    ["0300 : 01 00 00 00 00 00 00 00 ($01) ?", 1 | 8, 1],
    ["0400 : 8B 8B 00 00 00 00 00 00 ($00)  ", 1, 2],
    ["#########################", 2, 2],
    [" {8x} {xB}", 4 | 16, 2],
    ["0408 : 8B 8B 00 00 00 00 00 00 ($00) \0 {8x}", 1 | 8 | 16, 4],
  ];
  const text = lines.map(([line]) => line + "\r\n").join("");
  const starts = [0];
  for (const [line] of lines) starts.push(starts.at(-1) + line.length + 2);
  return {
    report: Bytes(text),
    starts: Uint32Array.from(starts),
    kinds: Uint8Array.from(lines, ([, kind]) => kind),
    listingLines: Uint32Array.from(lines, ([, , listingLine]) => listingLine),
    problems: Uint32Array.from([0, 2, 3, 4]),
    failureLine: 5,
    message: "ASM.txt:5: no hex digit after the colon",
  };
}

test("each problem says where it is, what it is and its text", () => {
  const run = DescribedRun();
  const page = Load(["sorted.js", "messages.js", "report_lines.js", "foreign_names.js"], {
    language: "en", kCatalogues: {}, kSingleByte: new TextDecoder("windows-1252"), run,
  });
  const record = (i) => page.LineText(i);
  const cases = [
    [{ kind: "foreign", line: 1, reportLine: 0, foreign: [[13, 0x4f], [7, 0x61]] },
      "Line 1 \u00b7 report line 1 \u00b7 \"?\": letter O, column 13; lower-case a, column 7", record(0),
      false],
    [{ kind: "break", line: 2, reportLine: 2 }, "Line 2 \u00b7 report line 2 \u00b7 break after it",
      record(1), false],
    [{ kind: "flags", line: 2, reportLine: 3 }, "Line 2 \u00b7 report line 2 \u00b7 flags",
      record(1) + " {8x} {xB}", false],
    [{ kind: "foreign", line: 4, reportLine: 4, foreign: [] }, "Line 4 \u00b7 report line 5 \u00b7 \"?\"",
      "0408 : 8B 8B 00 00 00 00 00 00 ($00) \u00b7 {8x}", false],
    [{ kind: "mismatch", line: 1, reportLine: 0, printed: "A5", given: "01" },
      "Line 1 \u00b7 report line 1 \u00b7 check value 01, printed A5", record(0), false],
    [{ kind: "failure", line: 5, reportLine: -1 }, "Line 5 \u00b7 the check stops here", run.message, true],
    // After the failing line, each with its text as the editor works it out.
    [{ kind: "break", line: 7, reportLine: -1, after: true, text: "0400 : 01 00 00 00 00 00 00 00 ($01)\0" },
      "Line 7 \u00b7 after the stop, not in result.txt \u00b7 break after it",
      "0400 : 01 00 00 00 00 00 00 00 ($01)\u00b7", false],
    [{ kind: "failure", line: 9, reportLine: -1, after: true, text: "byte value 1A9 does not fit in a byte" },
      "Line 9 \u00b7 after the stop, not in result.txt \u00b7 the check would stop here too",
      "byte value 1A9 does not fit in a byte", false],
  ];
  for (const [problem, where, text, stop] of cases) {
    assert.deepEqual({ ...page.DescribeProblem(problem) }, { where, text, stop }, where);
  }
});

test("each report line's marks and the flagged record lines before it", () => {
  const run = DescribedRun();
  const page = Load("report_lines.js", { kSingleByte: new TextDecoder("windows-1252"), run });
  assert.deepEqual([...run.kinds].map(page.Marks), ["?", "", "#", "F", "?F"]);
  assert.deepEqual([...page.WrapsBefore(run.kinds)], [0, 0, 0, 0, 0, 1]);
  assert.equal(page.LineText(3), " {8x} {xB}");
});

test("printed values come off the ends of their lines, the listing as though none were typed", () => {
  const { SplitPrinted } = Load("printed_values.js");
  const cases = [
    ["0300: A9 00", "0300: A9 00", []],
    ["0300: A9 00 \u225fA9\n0308: 01\u225f 01 \n\u225f", "0300: A9 00\n0308: 01\n",
      [[1, "A9"], [2, "01"], [3, ""]]],
    ["TITLE\n0300: A9\t\u225fA9", "TITLE\n0300: A9\t", [[2, "A9"]]],  // a tab is the listing's
    ["0300: 01 \u225fA\u225fB", "0300: 01", [[1, "A\u225fB"]]],
  ];
  for (const [text, listing, printed] of cases) {
    const split = SplitPrinted(text);
    assert.equal(split.listing, listing, JSON.stringify(text));
    assert.deepEqual(JSON.stringify([...split.printed]), JSON.stringify(printed), JSON.stringify(text));
  }
});

test("printed values read as bytes and are compared with the checker's, line by line", () => {
  const { PrintedByte, CheckDigits, Mismatches } = Load("printed_values.js");
  const reads = [["A5", "A5"], ["a5", "A5"], ["$A5", "A5"], ["($a5)", "A5"], ["5", "05"],
    ["", null], ["A5 ", null], ["1A5", null], ["G1", null]];
  for (const [typed, byte] of reads) assert.equal(PrintedByte(typed), byte, typed);
  assert.equal(CheckDigits("($A4) "), "A4");
  assert.equal(CheckDigits("($0F)\0"), "0F");
  // Line 2 has no value of the checker's (a failing line or no colon): nothing to compare.
  const given = new Map([[1, "A4"], [3, "0F"], [4, "00"], [5, "A5"]]);
  const printed = new Map([[5, "A4"], [1, "a4"], [2, "77"], [3, "F"], [4, "zz"]]);
  assert.deepEqual(JSON.parse(JSON.stringify(Mismatches(printed, (line) => given.get(line)))), [
    { line: 4, printed: "zz", given: "00" },
    { line: 5, printed: "A4", given: "A5" },
  ]);
});

// The problems of a run that stops at listing line 6, with lines after it as the editor sees them.
function GatheredProblems(page) {
  return page.GatherProblems({
    fromReport: [{ kind: "foreign", line: 1, reportLine: 0 }, { kind: "flags", line: 1, reportLine: 0 },
      { kind: "break", line: 4, reportLine: 3 }],
    failureLine: 6,
    mismatches: [{ line: 4, printed: "A4", given: "A5" }, { line: 9, printed: "00", given: "01" }],
    afterStop: [{ kind: "flags", line: 8 }, { kind: "failure", line: 9 }, { kind: "break", line: 6 }],
  });
}

test("problems are gathered in listing order, those after the stop marked as not in result.txt", () => {
  const page = Load(["report_lines.js", "problem_kinds.js"]);
  const said = GatheredProblems(page).map((p) => `${p.line}${p.kind}${p.after ? "+" : ""}`);
  assert.deepEqual(said, ["1foreign", "1flags", "4mismatch", "4break", "6failure", "8flags+",
    "9failure+", "9mismatch+"]);
  assert.deepEqual({ ...page.CountByKind(GatheredProblems(page)) },
    { failure: 2, mismatch: 2, foreign: 1, break: 1, flags: 2 });
  const [kRecord, kMarker, kAfterMarker, kForeign, kFlagged] = [1, 2, 4, 8, 16];
  const lineKinds = [[kRecord, []], [kRecord | kForeign, ["foreign"]], [kRecord | kForeign | kFlagged,
    ["foreign", "flags"]], [kMarker, ["break"]], [kAfterMarker | kFlagged, ["flags"]],
    [kAfterMarker, []]];
  for (const [kind, problems] of lineKinds) {
    assert.deepEqual([...page.ReportLineProblems(kind)], problems, String(kind));
  }
  const kinds = Object.keys(page.CountByKind([]));
  assert.deepEqual(kinds.filter(page.IsError), ["failure", "mismatch", "foreign", "break"]);
});

test("the kinds shown choose the problems Next and Previous step through", () => {
  const page = Load(["report_lines.js", "problem_kinds.js"]);
  const problems = GatheredProblems(page);
  const errors = page.ShownProblems(problems, new Set(["failure", "mismatch", "foreign", "break"]));
  assert.deepEqual([...errors], [0, 2, 3, 4, 6, 7]);
  assert.deepEqual([...page.ShownProblems(problems, new Set(["flags"]))], [1, 5]);
  assert.deepEqual([...page.ShownProblems(problems, new Set())], []);
  const lineAt = (k) => problems[errors[k]].line;
  const steps = [
    [-1, 1, 0, 0], [-1, -1, 0, 5], [-1, 1, 5, 3], [-1, -1, 5, 2], [-1, 1, 10, 0], [-1, -1, 10, 5],
    [0, 1, 0, 1], [5, 1, 0, 0], [0, -1, 0, 5], [3, -1, 0, 2],
  ];
  for (const [current, step, fromLine, place] of steps) {
    assert.equal(page.StepAmong(errors.length, current, step, fromLine, lineAt), place,
      `${current} ${step} ${fromLine}`);
  }
  assert.equal(page.StepAmong(0, -1, 1), -1);
});

test("the characters that earn a \"?\" are named with their columns", () => {
  const page = Load(["sorted.js", "messages.js", "foreign_names.js"], { language: "en", kCatalogues: {},
    kSingleByte: new TextDecoder("windows-1252") });
  const names = [[0x61, "lower-case a"], [0x4f, "letter O"], [0x6f, "letter o"], [0x09, "tab"],
    [0x0a, "line feed"], [0x00, "control character 00"], [0x7f, "control character 7F"],
    [0x24, "character \u201c$\u201d"], [0xe9, "character \u201c\u00e9\u201d"]];
  for (const [code, name] of names) assert.equal(page.ForeignName(code), name, String(code));
  assert.equal(page.ForeignSaid([[13, 0x4f]]), "letter O, column 13");
  assert.equal(page.ForeignSaid([[7, 0x61], [11, 0x64], [14, 0x66], [1000, 0x4c], [1001, 0x4c]]),
    "lower-case a, column 7; lower-case d, column 11; lower-case f, column 14; 2 more");
  const triples = Uint32Array.from([1, 7, 0x61, 3, 2, 0x4f, 3, 9, 0x09, 8, 1, 0x78]);
  const cases = [[1, [[7, 0x61]]], [2, []], [3, [[2, 0x4f], [9, 0x09]]], [8, [[1, 0x78]]], [9, []]];
  for (const [line, pairs] of cases) {
    assert.equal(JSON.stringify(page.ForeignOf(triples, line)), JSON.stringify(pairs), String(line));
  }
});

test("the page speaks the language kept in this browser, else the browser's first it has", () => {
  const kCatalogues = { de: {}, fr: {} };
  const Refusing = { getItem() { throw new Error("refused"); } };
  const Keeping = (kept) => ({ getItem: (key) => (key === "hexcheck-web:language" ? kept : null) });
  const cases = [
    [Keeping("fr"), { languages: ["de-DE"] }, "fr"],
    [Keeping(null), { languages: ["pt-BR", "de-AT", "fr"] }, "de"],
    [Keeping(null), { languages: ["en-GB", "de"] }, "en"],
    [Keeping("xx"), { languages: ["FR-ca"] }, "fr"],
    [Refusing, { languages: ["de"] }, "de"],
    [Keeping(null), { language: "fr-FR" }, "fr"],
    [Keeping(null), { languages: ["pt", "ja"] }, "en"],
  ];
  for (const [localStorage, navigator, spoken] of cases) {
    const { ChosenLanguage } = Load("languages.js", { kCatalogues, localStorage, navigator });
    assert.equal(ChosenLanguage(), spoken, JSON.stringify(navigator));
  }
});

// What the line checker says of the listing of DescribedRun, typed into the editor: a
// record's report line is the run's, with the marker and the flags after it for a break.
function TypedOutline() {
  const lines = [
    [1, 0, "0300 : 01 00 00 00 00 00 00 00 ($01) ?\r\n"],
    [2, 2, "0400 : 8B 8B 00 00 00 00 00 00 ($00)  \r\n#########################\r\n {8x} {xB}\r\n"],
    [4, 0, "0408 : 8B 8B 00 00 00 00 00 00 ($00) \0 {8x}\r\n"],
  ];
  const starts = [0];
  for (const [, , text] of lines.slice(0, -1)) starts.push(starts.at(-1) + text.length);
  return {
    recordLines: Uint32Array.from(lines, ([line]) => line),
    recordKinds: Uint8Array.from(lines, ([, kind]) => kind),
    reportLineStarts: Uint32Array.from(starts),
    reportLines: lines.map(([, , text]) => text).join(""),
    recordTextSize: 38,
    checkAt: 31,
    failures: [
      { line: 5, message: "ASM.txt:5: no hex digit after the colon" },
      { line: 6, message: "ASM.txt:60: a message naming another line" },
    ],
  };
}

test("the editor's outline gives each line its record, marker, flags or failure", () => {
  const page = Load(["sorted.js", "report_lines.js", "editor_outline.js"]);
  const outline = page.EditorOutline(TypedOutline());
  const record = (text, flags, marker = false) =>
    ({ check: text.slice(31, 38), record: text.slice(0, 38), flags, marker });
  const cases = [
    [1, record("0300 : 01 00 00 00 00 00 00 00 ($01) ?", "")],
    [2, record("0400 : 8B 8B 00 00 00 00 00 00 ($00)  ", " {8x} {xB}", true)],
    [3, undefined],
    [4, record("0408 : 8B 8B 00 00 00 00 00 00 ($00) \0", " {8x}")],
    [5, { failure: "no hex digit after the colon" }],
    [6, { failure: "ASM.txt:60: a message naming another line" }],
    [7, undefined],
  ];
  for (const [line, outcome] of cases) {
    const given = page.LineOutcome(outline, line);
    assert.deepEqual(given === undefined ? given : { ...given }, outcome, `line ${line}`);
  }
  assert.equal(outline.stopLine, 5);
  assert.equal(page.OutcomeText(page.LineOutcome(outline, 4)), "($00) \u00b7 {8x}");
  assert.equal(page.OutcomeText({ failure: "why" }), "\u2716 why");
  const clean = page.EditorOutline({ ...TypedOutline(), failures: [] });
  assert.equal(clean.stopLine, 0);
  assert.equal(page.LineOutcome(clean, 5), undefined);
});

test("a run checked and the same listing typed give each line the same outcome on paper", () => {
  const run = { ...DescribedRun(), name: "ASM.txt", recordTextSize: 38, checkAt: 31 };
  const page = Load(["sorted.js", "messages.js", "report_lines.js", "editor_outline.js", "printing.js"], {
    language: "en", kCatalogues: {}, kSingleByte: new TextDecoder("windows-1252"), run,
  });
  const { outcomeOf, stopLine } = page.RunOutcomes();
  const outline = page.EditorOutline(TypedOutline());
  assert.equal(stopLine, outline.stopLine);
  for (let line = 1; line <= 5; line++) {
    const [fromRun, typed] = [outcomeOf(line), page.LineOutcome(outline, line)];
    assert.deepEqual(fromRun && { ...fromRun }, typed && { ...typed }, `line ${line}`);
  }
});

test("the listing on paper: marks, line numbers, values, the stop and what comes after it", () => {
  const run = { ...DescribedRun(), name: "ASM.txt", recordTextSize: 38, checkAt: 31 };
  const page = Load(["messages.js", "report_lines.js", "printing.js"], {
    language: "en", kCatalogues: {}, kSingleByte: new TextDecoder("windows-1252"), run,
  });
  const { outcomeOf } = page.RunOutcomes();
  const listing = "0300: 01\r\n0400: 8B 8B\r\nno colon\n0408: 8B 8B 00 00 00 00 00 00\rX:\n0500: 00\n";
  // The failing line is 5; line 6 has no outcome in the run, so it is printed bare.
  assert.equal(page.PrintedListing(listing, outcomeOf, 5), [
    "  ? 1  0300: 01                       ($01) ?",
    " #F 2  0400: 8B 8B                    ($00)   {8x} {xB}",
    "    3  no colon                       ",
    // A code-0 note is no "?" on paper: the mark follows the record's text.
    "  F 4  0408: 8B 8B 00 00 00 00 00 00  ($00) \u00b7 {8x}",
    "  \u2716 5  X:                             no hex digit after the colon",
    "    6  0500: 00                       ",
  ].join("\n"));
  // A record after the stop says it is not in the report.
  const after = (line) => (line === 2 ? { check: "($00) ", record: "r", flags: "", marker: false } : undefined);
  assert.equal(page.PrintedListing("a\nb", after, 1).split("\n")[1],
    "    2  b  ($00)   (after the stop: not in result.txt)");
});

test("the printed pages are numbered in the page's language", () => {
  const kCatalogues = { de: { "Page %s of %s": "Seite %s von %s" }, fr: { "Page %s of %s": "%s/%s \"p\"" } };
  const cases = [
    ["en", '"Page " counter(page) " of " counter(pages) ""'],
    ["de", '"Seite " counter(page) " von " counter(pages) ""'],
    ["fr", '"" counter(page) "/" counter(pages) " \\"p\\""'],
  ];
  for (const [language, content] of cases) {
    const { PageNumberContent } = Load(["messages.js", "printing.js"], { language, kCatalogues });
    assert.equal(PageNumberContent(), content, language);
  }
});

test("why a check stops is said without the file and line, with what the line holds", () => {
  const { FailureSaid } = Load(["messages.js", "checker_client.js"], { language: "en", kCatalogues: {} });
  const failing = [{ line: 4, text: "0400: 01" }, { line: 5, text: "0408:\0" }];
  const cases = [
    [{ failureLine: 5, message: "ASM.txt:5: no hex digit after the colon\nsecond line", failingLines: failing },
      "no hex digit after the colon. Line 5 reads \u201c0408:\u00b7\u201d."],
    [{ failureLine: 6, message: "ASM.txt:6: the line is too long.", failingLines: failing },
      "the line is too long."],
    [{ failureLine: 5, message: "other.txt:5: named otherwise", failingLines: [] },
      "other.txt:5: named otherwise."],
    [{ failureLine: 0, message: "ASM.txt: a UTF-16 listing", failingLines: [] }, "ASM.txt: a UTF-16 listing."],
    [{ failureLine: 0, message: null, failingLines: [] }, ""],
  ];
  for (const [run, said] of cases) assert.equal(FailureSaid({ name: "ASM.txt", ...run }), said, run.message);
});
