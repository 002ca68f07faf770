// The typed listing kept in this browser, and another tab's listing kept since.
// Reads the editor's box, `textBox`, and its notes, which the page looks up.

const kStoreKey = "hexcheck-web:listing";

const kKeptNote = MessageId("Kept in this browser as you type, until you clear it.");

// The typed listing is kept in this browser as it is typed, until cleared;
// never over a listing another tab kept since, until the person chooses.
const store = {
  kept: true,  // the editor's text is what this browser keeps
  warned: false,  // the warning that it is not has been announced
  otherTab: null,  // the listing another tab kept, where it differs from this one's
};

function Keep() {
  if (store.otherTab !== null) {
    store.kept = false;
    storeNote.textContent = "";  // the choice above says why
    return;
  }
  try {
    if (textBox.value === "") localStorage.removeItem(kStoreKey);
    else localStorage.setItem(kStoreKey, textBox.value);
    store.kept = true;
    store.warned = false;
    storeNote.textContent = Translated(kKeptNote);
    storeNote.classList.remove("warning");
  } catch (error) {
    const full = error?.name === "QuotaExceededError";
    NotKept(full
      ? Translated("Not kept in this browser: its storage is full. What you typed stays here " +
        "until you close the page: save it as ASM.txt.")
      : Translated("Not kept in this browser: it refuses to store this page's data. What you " +
        "typed stays here until you close the page: save it as ASM.txt."));
  }
}

function NotKept(text) {
  store.kept = false;
  storeNote.textContent = text;
  storeNote.classList.add("warning");
  if (!store.warned) Say(text);
  store.warned = true;
}

// Another tab kept its listing: this one's stays, unkept, until the person chooses.
function OtherTabKept(theirs) {
  const waiting = store.otherTab !== null;
  store.otherTab = theirs === textBox.value ? null : theirs;
  otherTabBox.hidden = store.otherTab === null;
  if (store.otherTab === null) {
    Keep();
    return;
  }
  const note = $("other-tab-note");
  note.textContent = theirs === ""
    ? Translated("Another tab of this page cleared its listing. This tab's listing is not kept " +
      "until you choose.")
    : Message("Another tab of this page kept a different listing (%s). This tab's listing is not " +
      "kept until you choose.", Plural(CountLines(theirs), MessageId("%s line"), MessageId("%s lines")));
  store.kept = false;
  storeNote.textContent = "";
  storeNote.classList.remove("warning");
  if (!waiting) Say(note.textContent);
}

function ChooseListing(takeTheirs) {
  const theirs = store.otherTab;
  if (theirs === null) return;
  store.otherTab = null;
  otherTabBox.hidden = true;
  if (takeTheirs) PutIntoEditor(theirs, Translated("The other tab's listing is in the editor."));
  Keep();
}
