"use strict";
// The page's side: the listing from a file or the editor, handed to the
// checker in its worker; the report shown whole, line by line as it scrolls
// into view, with every problem it holds one step away; the editor's lines
// checked as they are typed, by a second worker. Here the page's elements
// are looked up, its parts (the modules put in below) joined and its events
// handled.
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
  const staleNote = $("stale-note");
  const runWarning = $("run-warning");
  const problemKinds = $("problem-kinds");
  const charMarks = $("char-marks");

  const kSingleByte = new TextDecoder("windows-1252");

  // Every language of po/ but English, as the page is put together: for each,
  // the English text of a message and its translation.
  const kCatalogues = /*@CATALOGUES@*/ {};
  const languageChoice = $("language");

  /*@MODULES@*/

  let language = ChosenLanguage();

  const workerUrl = URL.createObjectURL(
    new Blob([$("checker").textContent], { type: "text/javascript" }));

  // The report's rows and the problems', only those in view drawn.
  const report = VirtualRows(reportView, ReportRow);
  const problems = VirtualRows(problemList, ProblemRow);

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

  for (const box of problemKinds.querySelectorAll("input[type=checkbox]")) {
    box.checked = shownKinds.has(box.value);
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
  loadFile.addEventListener("click", () => LoadFile(openedFile));
  // Printed values never go into ASM.txt, checked or saved: only into the page's own file.
  checkText.addEventListener("click", () => {
    Check(ListingBytes(SplitPrinted(textBox.value).listing), "ASM.txt", textBox.value);
  });
  saveListing.addEventListener("click", () => {
    SaveFile(new Blob([ListingBytes(SplitPrinted(textBox.value).listing)], { type: "text/plain" }),
      "ASM.txt");
  });
  $("save-printed").addEventListener("click", () => {
    SaveFile(new Blob([textBox.value.replace(/\n/g, "\r\n")], { type: "text/plain;charset=utf-8" }),
      kPrintedFileName);
  });
  $("add-printed").addEventListener("click", AddPrintedMark);
  clearListing.addEventListener("click", Clear);
  saveButton.addEventListener("click", () => {
    if (Usable(saveButton) && run?.report) SaveFile(new Blob([run.report], { type: "text/plain" }), "result.txt");
  });
  copyButton.addEventListener("click", Copy);
  cancelButton.addEventListener("click", Cancel);
  showFailure.addEventListener("click", ShowFailureInEditor);
  $("next-problem").addEventListener("click", () => StepProblem(1));
  $("previous-problem").addEventListener("click", () => StepProblem(-1));
  problemKinds.addEventListener("change", (event) => {
    ShowKind(event.target.value, event.target.checked);
    if (run === null || run.allProblems === undefined) return;
    place.problem = -1;
    ChooseShownProblems();
    LayOutProblems();
  });
  searchForm.addEventListener("submit", (event) => {
    event.preventDefault();
    Find(1);
  });
  $("find-previous").addEventListener("click", () => Find(-1));
  document.addEventListener("keydown", (event) => {
    if (event.key === "F8") {
      event.preventDefault();
      // In the editor, its own text as it is now; elsewhere the list of the run shown.
      if (document.activeElement === textBox) StepInEditor(event.shiftKey ? -1 : 1);
      else StepProblem(event.shiftKey ? -1 : 1);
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
    if (document.activeElement === textBox) CaretMoved();
  });
  // The caret's line shows no outcome while an address alone is being typed, only then.
  textBox.addEventListener("focus", DrawEditor);
  textBox.addEventListener("blur", DrawEditor);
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
