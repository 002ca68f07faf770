// The page's language: the person's choice or the browser's, and the page's own texts in it.
// Reads `kCatalogues` and `language`, which the page sets.

const kLanguageKey = "hexcheck-web:language";

// The language the person chose on the page, kept in this browser; else the
// first of the browser's preferred languages the page speaks; else English.
function SpokenLanguage(tag) {
  const primary = String(tag ?? "").toLowerCase().split("-")[0];
  return primary === "en" || Object.hasOwn(kCatalogues, primary) ? primary : null;
}
function ChosenLanguage() {
  let kept = null;
  try {
    kept = SpokenLanguage(localStorage.getItem(kLanguageKey));
  } catch {
    // a browser that keeps nothing still follows its own languages
  }
  if (kept !== null) return kept;
  for (const tag of navigator.languages ?? [navigator.language]) {
    const spoken = SpokenLanguage(tag);
    if (spoken !== null) return spoken;
  }
  return "en";
}

// The page's own texts, each text and label kept in English beside it, so
// that a change of language translates the English again. The report, the
// listing and the lines shown from it are the person's and stay as they are.
const englishTexts = new Map();
const kAsTheyAre = "script, pre, #editor, #report, #problem-list, #cursor-line, [translate=no]";
function TranslatePage() {
  document.documentElement.lang = language;
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node !== null; node = walker.nextNode()) {
    if (node.parentElement.closest(kAsTheyAre) !== null || node.data.trim() === "") continue;
    if (!englishTexts.has(node)) englishTexts.set(node, node.data);
    const english = englishTexts.get(node);
    const [, before, text, after] = english.match(/^(\s*)([\s\S]*?)(\s*)$/);
    node.data = before + Translated(text.replace(/\s+/g, " ")) + after;
  }
  for (const element of document.querySelectorAll("[aria-label]")) {
    element.dataset.englishLabel ??= element.getAttribute("aria-label");
    element.setAttribute("aria-label", Translated(element.dataset.englishLabel));
  }
}
