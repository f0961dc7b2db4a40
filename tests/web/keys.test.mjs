// The page's key translation (web/keys.js): each browser key event that
// tavo reads as a terminal sends it, for the key decoder that the terminal
// uses too, and every other key left to the browser.
import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { test } from "node:test";

const { KeyInput, PasteInput } = createRequire(import.meta.url)("../../web/keys.js");

function Key(key, code = "", mods = {}) {
  return { key, code, ctrlKey: false, altKey: false, shiftKey: false, metaKey: false, isComposing: false, ...mods };
}
const ctrl = { ctrlKey: true };
const alt = { altKey: true };
const shift = { shiftKey: true };

// Which keys go where: tavo's, with the terminal input each becomes, and
// the browser's (null), which the page leaves alone.
test("the keys tavo reads become terminal input, every other key is the browser's", () => {
  const tavo = [
    // Characters as they are, code page 437's beyond ASCII too.
    [Key("a", "KeyA"), { text: "a" }],
    [Key("A", "KeyA", shift), { text: "A" }],
    [Key("5", "Digit5"), { text: "5" }],
    [Key(" ", "Space"), { text: " " }],
    [Key("\u00b0", "Backquote"), { text: "\u00b0" }],
    // AltGr (Ctrl and Alt together) types its character.
    [Key("@", "KeyQ", { ...ctrl, ...alt }), { text: "@" }],
    // The editing keys a terminal sends as control characters.
    [Key("Enter", "Enter"), { text: "\r" }],
    [Key("Enter", "NumpadEnter"), { text: "\r" }],
    [Key("Enter", "Enter", ctrl), { text: "\r" }],
    [Key("Backspace", "Backspace"), { text: "\x7f" }],
    [Key("Escape", "Escape"), { text: "\x1b" }],
    // Ctrl with the letters whose control codes tavo reads: the break, the
    // line editor's erase line, erase character, recall one, recall the
    // rest, Backspace and Enter; with Shift too.
    [Key("c", "KeyC", ctrl), { text: "\x03" }],
    [Key("a", "KeyA", ctrl), { text: "\x01" }],
    [Key("s", "KeyS", ctrl), { text: "\x13" }],
    [Key("d", "KeyD", ctrl), { text: "\x04" }],
    [Key("D", "KeyD", { ...ctrl, ...shift }), { text: "\x04" }],
    [Key("f", "KeyF", ctrl), { text: "\x06" }],
    [Key("h", "KeyH", ctrl), { text: "\x08" }],
    [Key("m", "KeyM", ctrl), { text: "\r" }],
  ];
  const browser = [
    // The browser's own keys that tavo gives no meaning to.
    Key("F5", "F5"),
    Key("r", "KeyR", ctrl),
    Key("l", "KeyL", ctrl),
    Key("p", "KeyP", ctrl),
    Key("t", "KeyT", ctrl),
    Key("w", "KeyW", ctrl),
    Key("+", "Equal", ctrl),
    Key("0", "Digit0", ctrl),
    Key("Tab", "Tab"),
    Key("Tab", "Tab", shift),
    Key("Tab", "Tab", ctrl),
    // Ctrl-V pastes; Ctrl-Shift-C copies (the page takes it for a
    // selection; with none it is no break).
    Key("v", "KeyV", ctrl),
    Key("C", "KeyC", { ...ctrl, ...shift }),
    Key("I", "KeyI", { ...ctrl, ...shift }),
    // Alt with anything: the browser's menus and history.
    Key("x", "KeyX", alt),
    Key("\u2248", "KeyX", alt),
    Key("1", "Digit1", alt),
    Key("-", "Minus", alt),
    Key("[", "BracketLeft", alt),
    Key("?", "Slash", { ...alt, ...shift }),
    Key(" ", "Space", alt),
    Key("ArrowLeft", "ArrowLeft", alt),
    Key("Enter", "Enter", alt),
    // The cursor and editing keys, which the line editor ignores.
    Key("ArrowUp", "ArrowUp"),
    Key("ArrowDown", "ArrowDown"),
    Key("ArrowLeft", "ArrowLeft", ctrl),
    Key("ArrowRight", "ArrowRight"),
    Key("ArrowUp", "ArrowUp", shift),
    Key("Home", "Home"),
    Key("End", "End", ctrl),
    Key("PageUp", "PageUp"),
    Key("PageDown", "PageDown", alt),
    Key("Insert", "Insert"),
    Key("Delete", "Delete"),
    Key("Clear", "Numpad5"),
    // The function keys, with any modifier.
    Key("F1", "F1"),
    Key("F11", "F11"),
    Key("F12", "F12"),
    Key("F1", "F1", shift),
    Key("F5", "F5", ctrl),
    Key("F10", "F10", alt),
    Key("F13", "F13"),
    // Cmd, a modifier alone, a dead key, a phone keyboard's unnamed key,
    // typing being composed.
    Key("c", "KeyC", { metaKey: true }),
    Key("Shift", "ShiftLeft", shift),
    Key("Control", "ControlLeft", ctrl),
    Key("Dead", "Quote"),
    Key("Unidentified", ""),
    Key("a", "KeyA", { isComposing: true }),
  ];
  for (const [event, want] of tavo) assert.deepEqual(KeyInput(event), want, JSON.stringify(event));
  for (const event of browser) assert.equal(KeyInput(event), null, JSON.stringify(event));
});

test("a paste types its text, each line end as Enter", () => {
  const cases = [
    ["FN31PR", "FN31PR"],
    ["FN31PR\nJO01AA\n", "FN31PR\rJO01AA\r"],
    ["a\r\nb\rc", "a\rb\rc"],
    ["", ""],
  ];
  for (const [text, want] of cases) assert.deepEqual(PasteInput(text), { text: want }, JSON.stringify(text));
});
