// From the browser's key events to what a terminal sends, for tavo's key
// decoder (console/keymap.h), which makes PC key codes of it.
//
// KeyInput(event) gives one piece of input, decoded on its own:
//   {text: "..."}  characters, as a terminal sends them: DEL for
//                  Backspace, CR for Enter, Esc, control codes for Ctrl
//                  with a letter (Ctrl-C, the break, among them), and Esc
//                  before the letter, digit or punctuation for Alt with it;
//   {name: "..."}  a key by the name ncurses gives it: "KEY_UP", "kUP5"
//                  (Ctrl), "kUP3" (Alt), "KEY_F(1)" to "KEY_F(12)", plus 12
//                  with Shift, 24 with Ctrl, 48 with Alt;
//   null           a key that is the browser's, or no key (a modifier alone,
//                  a dead key, Cmd with anything, Ctrl-V that pastes).
// PasteInput(text) types a pasted text: its line ends become Enter.
// Works as a plain script in the page and as a CommonJS module in node.
(function (root) {
  "use strict";

  // The cursor and editing keys: the name alone, and the base of the names
  // with a modifier.
  const EditingNames = {
    ArrowUp: ["KEY_UP", "kUP"],
    ArrowDown: ["KEY_DOWN", "kDN"],
    ArrowLeft: ["KEY_LEFT", "kLFT"],
    ArrowRight: ["KEY_RIGHT", "kRIT"],
    Home: ["KEY_HOME", "kHOM"],
    End: ["KEY_END", "kEND"],
    PageUp: ["KEY_PPAGE", "kPRV"],
    PageDown: ["KEY_NPAGE", "kNXT"],
    Insert: ["KEY_IC", "kIC"],
    Delete: ["KEY_DC", "kDC"],
    Clear: ["KEY_B2", ""], // the keypad's 5 without Num Lock
  };

  // ncurses numbers the function keys with a modifier in blocks of 12.
  const FunctionBlock = { none: 0, shift: 12, ctrl: 24, alt: 48 };

  // The one modifier that counts: Ctrl before Alt before Shift.
  function ModifierOf(e) {
    if (e.ctrlKey) return "ctrl";
    if (e.altKey) return "alt";
    if (e.shiftKey) return "shift";
    return "none";
  }

  // The punctuation keys of a US PC keyboard, by the browser's name of the
  // key's place.
  const Punctuation = {
    Minus: "-",
    Equal: "=",
    BracketLeft: "[",
    BracketRight: "]",
    Backslash: "\\",
    Semicolon: ";",
    Quote: "'",
    Backquote: "`",
    Comma: ",",
    Period: ".",
    Slash: "/",
  };

  // The character of the key under the finger for Alt (layout-independent,
  // as a PC scan code is, and unshifted, as Shift leaves an Alt key's
  // code): "a" for KeyA, "1" for Digit1, "[" for BracketLeft.
  function AltCharacter(code) {
    if (/^Key[A-Z]$/.test(code)) return code.slice(3).toLowerCase();
    if (/^Digit[0-9]$/.test(code)) return code.slice(5);
    return Punctuation[code] || null;
  }

  function KeyInput(e) {
    if (e.metaKey || e.isComposing) return null;
    const key = e.key;
    const modifier = ModifierOf(e);
    const editing = EditingNames[key];
    if (editing) {
      if (modifier === "ctrl" || modifier === "alt") {
        if (editing[1] === "") return null;
        return { name: editing[1] + (modifier === "ctrl" ? "5" : "3") };
      }
      return { name: editing[0] };
    }
    const f = /^F([1-9]|1[0-2])$/.exec(key);
    if (f) return { name: "KEY_F(" + (Number(f[1]) + FunctionBlock[modifier]) + ")" };
    switch (key) {
      case "Enter":
        return { text: "\r" };
      case "Backspace":
        return { text: "\x7f" };
      case "Escape":
        return { text: "\x1b" };
      case "Tab":
        return e.shiftKey ? { name: "KEY_BTAB" } : { text: "\t" };
    }
    if (e.ctrlKey && !e.altKey) {
      // Ctrl-V is left to the browser, which pastes.
      if (/^Key[A-Z]$/.test(e.code) && e.code !== "KeyV") {
        return { text: String.fromCharCode(e.code.charCodeAt(3) - 64) };
      }
      return null;
    }
    if (e.altKey && !e.ctrlKey) {
      const c = AltCharacter(e.code);
      if (c !== null) return { text: "\x1b" + c };
    }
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
