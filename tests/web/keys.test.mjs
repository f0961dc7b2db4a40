// The page's key translation (web/keys.js): each browser key event as a
// terminal sends it, for the key decoder that the terminal uses too.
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

test("key events become terminal input", () => {
  const cases = [
    // Characters as they are, code page 437's beyond ASCII too.
    [Key("a", "KeyA"), { text: "a" }],
    [Key("A", "KeyA", shift), { text: "A" }],
    [Key("5", "Digit5"), { text: "5" }],
    [Key(" ", "Space"), { text: " " }],
    [Key("\u00b0", "Backquote"), { text: "\u00b0" }],
    // The editing keys a terminal sends as control characters.
    [Key("Enter", "Enter"), { text: "\r" }],
    [Key("Enter", "NumpadEnter"), { text: "\r" }],
    [Key("Backspace", "Backspace"), { text: "\x7f" }],
    [Key("Escape", "Escape"), { text: "\x1b" }],
    [Key("Tab", "Tab"), { text: "\t" }],
    [Key("Tab", "Tab", shift), { name: "KEY_BTAB" }],
    // Ctrl with a letter: its control code; Ctrl-C is the break.
    [Key("c", "KeyC", ctrl), { text: "\x03" }],
    [Key("a", "KeyA", ctrl), { text: "\x01" }],
    [Key("s", "KeyS", ctrl), { text: "\x13" }],
    [Key("D", "KeyD", { ...ctrl, ...shift }), { text: "\x04" }],
    // Alt with a letter or digit: Esc first, the key under the finger
    // whatever the layout makes of it.
    [Key("x", "KeyX", alt), { text: "\x1bx" }],
    [Key("\u2248", "KeyX", alt), { text: "\x1bx" }],
    [Key("1", "Digit1", alt), { text: "\x1b1" }],
    [Key("-", "Minus", alt), { text: "\x1b-" }],
    [Key("=", "Equal", alt), { text: "\x1b=" }],
    [Key("[", "BracketLeft", alt), { text: "\x1b[" }],
    [Key("?", "Slash", { ...alt, ...shift }), { text: "\x1b/" }],
    [Key("\\", "Backslash", alt), { text: "\x1b\\" }],
    [Key(" ", "Space", alt), { text: " " }],
    // AltGr (Ctrl and Alt together) types its character.
    [Key("@", "KeyQ", { ...ctrl, ...alt }), { text: "@" }],
    // Cursor and editing keys by their ncurses names, Ctrl (5) and Alt (3)
    // told apart; Shift moves them as they are.
    [Key("ArrowUp", "ArrowUp"), { name: "KEY_UP" }],
    [Key("ArrowDown", "ArrowDown"), { name: "KEY_DOWN" }],
    [Key("ArrowLeft", "ArrowLeft", ctrl), { name: "kLFT5" }],
    [Key("ArrowRight", "ArrowRight", alt), { name: "kRIT3" }],
    [Key("ArrowUp", "ArrowUp", shift), { name: "KEY_UP" }],
    [Key("Home", "Home"), { name: "KEY_HOME" }],
    [Key("End", "End", ctrl), { name: "kEND5" }],
    [Key("PageUp", "PageUp"), { name: "KEY_PPAGE" }],
    [Key("PageDown", "PageDown", alt), { name: "kNXT3" }],
    [Key("Insert", "Insert"), { name: "KEY_IC" }],
    [Key("Delete", "Delete", ctrl), { name: "kDC5" }],
    [Key("Clear", "Numpad5"), { name: "KEY_B2" }],
    [Key("Clear", "Numpad5", ctrl), null],
    // Function keys: ncurses' numbers, in blocks of 12 per modifier.
    [Key("F1", "F1"), { name: "KEY_F(1)" }],
    [Key("F12", "F12"), { name: "KEY_F(12)" }],
    [Key("F1", "F1", shift), { name: "KEY_F(13)" }],
    [Key("F5", "F5", ctrl), { name: "KEY_F(29)" }],
    [Key("F10", "F10", alt), { name: "KEY_F(58)" }],
    // The browser's own: Cmd, Ctrl-V (paste), a modifier alone, a dead key,
    // a phone keyboard's unnamed key, typing being composed.
    [Key("c", "KeyC", { metaKey: true }), null],
    [Key("v", "KeyV", ctrl), null],
    [Key("Shift", "ShiftLeft", shift), null],
    [Key("Dead", "Quote"), null],
    [Key("Unidentified", ""), null],
    [Key("a", "KeyA", { isComposing: true }), null],
    [Key("F13", "F13"), null],
  ];
  for (const [event, want] of cases) {
    assert.deepEqual(KeyInput(event), want, JSON.stringify(event));
  }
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
