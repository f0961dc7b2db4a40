// From the browser's key events to what a terminal sends, for tavo's key
// decoder (console/keymap.h), which makes PC key codes of it; and which
// keys are the browser's.
//
// tavo reads characters and a few control keys; every key it gives no
// meaning to is left to the browser, so that F5 and Ctrl-R reload, Tab
// moves the focus, Alt-Left goes back, Ctrl-L, Ctrl-F, Ctrl-P and F12 do
// what the browser does with them.  The keys tavo reads:
//   characters         as typed (AltGr's too), with Shift or none;
//   Enter, Backspace   CR and DEL, as a terminal sends them;
//   Esc                the menu's quit, the line editor's erase;
//   Ctrl-A, Ctrl-S, Ctrl-D, Ctrl-F, Ctrl-H, Ctrl-M   the line editor's
//                      erase line, erase character, recall a character,
//                      recall the rest, Backspace and Enter (with Shift too);
//   Ctrl-C             the break (the page copies instead while a
//                      selection is shown).
// The browser's: the function keys, the cursor and editing keys (the line
// editor ignores them, the menu only redraws), Tab and Shift-Tab, Alt with
// anything, Ctrl with any other key (Ctrl-V pastes), Ctrl-Shift-C (the
// copy key of terminals, which the page takes for a selection), Cmd with
// anything, a modifier alone, a dead key, typing being composed.
//
// KeyInput(event) gives one piece of input, decoded on its own:
//   {text: "..."}  characters, as a terminal sends them;
//   null           a key that is the browser's, or no key.
// PasteInput(text) types a pasted text: its line ends become Enter.
// Works as a plain script in the page and as a CommonJS module in node.
(function (root) {
  "use strict";

  // Ctrl with these letters types the control code of the letter, which
  // tavo reads.
  const ControlLetters = new Set(["A", "C", "D", "F", "H", "M", "S"]);

  function KeyInput(e) {
    if (e.metaKey || e.isComposing) return null;
    const key = e.key;
    switch (key) {
      case "Enter":
        return e.altKey ? null : { text: "\r" };
      case "Backspace":
        return e.altKey ? null : { text: "\x7f" };
      case "Escape":
        return e.altKey || e.ctrlKey ? null : { text: "\x1b" };
    }
    if (e.ctrlKey && !e.altKey) {
      const letter = /^Key([A-Z])$/.exec(e.code);
      if (!letter || !ControlLetters.has(letter[1]) || (letter[1] === "C" && e.shiftKey)) return null;
      return { text: String.fromCharCode(letter[1].charCodeAt(0) - 64) };
    }
    if (e.altKey && !e.ctrlKey) return null;
    // A character: one code point (AltGr, Ctrl and Alt together, types one).
    if ([...key].length === 1) return { text: key };
    return null;
  }

  function PasteInput(text) {
    return { text: text.replace(/\r\n|\r|\n/g, "\r") };
  }

  const api = { KeyInput, PasteInput };
  if (typeof module === "object" && module.exports) module.exports = api;
  else root.TavoKeys = api;
})(this);
