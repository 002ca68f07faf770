// The page's small helpers: sizes from its style, a file to save, buttons usable or not,
// what a screen reader hears, and the question before typed work is replaced.

function Px(name, element = document.documentElement) {
  return parseFloat(getComputedStyle(element).getPropertyValue(name)) || 20;
}

function SaveFile(blob, name) {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(blob);
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

// A button that cannot be used just now keeps the focus a disabled one would lose.
function SetUsable(button, usable) {
  button.setAttribute("aria-disabled", String(!usable));
}
function Usable(button) {
  return button.getAttribute("aria-disabled") !== "true";
}

// Hands `text` to a screen reader: the same text again is still a change it reads.
function Say(text) {
  spoken.textContent = spoken.textContent === text ? `${text}\u00a0` : text;
}

// Asks before typed work is replaced; resolves to true for a yes.
function Ask(question, yes) {
  $("replace-question").textContent = question;
  $("replace-yes").textContent = yes;
  replaceDialog.returnValue = "";
  replaceDialog.showModal();
  return new Promise((resolve) => {
    replaceDialog.addEventListener("close", () => resolve(replaceDialog.returnValue === "yes"),
      { once: true });
  });
}
