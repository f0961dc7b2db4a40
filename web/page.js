// tavo's page: runs the program (tavo.js) and is the page's side of its
// console backend (console/web.cpp), reached from there as Module.tavoPage.
//
//  * The screen: 25 rows of monospace text in #screen, one span per run of
//    cells of one attribute (data-a: the attribute in hex, class f0..f15
//    and b0..b7: the PC colours, bright in bold), and #cursor on its cell
//    (data-column, data-row).  Drawn when the program waits for a key, or
//    at the next animation frame after it presents; scaled to fill the
//    window.  data-state of #screen: "busy", "waiting" (for a key, drawn)
//    or "ended".
//  * The keys: keys.js makes terminal input of the key events; a paste
//    types its text; a tap focuses the hidden text field, which brings up
//    a phone's or tablet's keyboard (its typing arrives as input events).
//  * Copying: a drag of the mouse over the screen selects cells as a
//    terminal does, by rows (from the cell where it starts to the cell
//    where it ends, whole rows between), a double click the word under
//    it; the selection stays shown (#selection) until a click, a new
//    selection or a key for the program.  Copy (the browser's command,
//    Ctrl-Shift-C, or Ctrl-C while a selection is shown) puts its text on
//    the clipboard, each row with its trailing blanks trimmed.  Ctrl-C
//    with no selection is the break.
//  * TAVO.DAT: local storage item "TAVO.DAT", which is to the page what the
//    file on a disk is to the terminal program: read when the program opens
//    the file to read it, written only when a save puts a new file in
//    place, a save that storage refuses failing as one on disk does (see
//    StationStorage below).
//  * The end of the run: #ended tells how it ended, "Start again" runs the
//    program anew; after a run-time error with a station stored (one that
//    does not read stops every run) "Remove the stored station and start
//    again" also removes it.
//  * Offline: served over HTTP(S), the page's service worker (sw.js) keeps
//    its files; the web app's manifest makes it installable.
//  * window.tavoTimes: the time from the page's start to the first drawn
//    screen that waits for a key, and from each key event to its drawn
//    screen and to the start of the frame that paints it (for the
//    benchmark); the count of the program's calls to the page.
(function () {
  "use strict";

  const Rows = 25;
  const Columns = 80;
  const StationItem = "TAVO.DAT";
  const StationDir = "/station";
  const StationPath = StationDir + "/TAVO.DAT";

  const screen = document.getElementById("screen");
  const cursor = document.getElementById("cursor");
  const field = document.getElementById("keyboard");
  const main = document.querySelector("main");
  const ended = document.getElementById("ended");
  const endedText = document.getElementById("ended-text");
  const again = document.getElementById("again");
  const forget = document.getElementById("forget");
  const selectionShown = document.getElementById("selection");

  // calls: how often the program has called the page (none while it waits).
  const times = (window.tavoTimes = { menu: null, keys: [], frames: [], calls: 0 });

  // Code page 437 in Unicode, as the program's own table has it.
  const Cp437 = [];
  const rowElements = [];
  for (let r = 0; r < Rows; ++r) {
    const row = document.createElement("div");
    row.className = "row";
    screen.insertBefore(row, cursor);
    rowElements.push(row);
  }

  let program = null; // the module of the run, also after it has ended
  let running = false; // whether the run takes input
  let input = []; // pieces of input not yet taken by the program
  let wake = null; // resolves the program's wait for input
  let frame = 0;
  let shown = null; // what the program presented last: {cells, column, row}
  let keyTimes = []; // key events not yet drawn

  function Storage() {
    try {
      return window.localStorage;
    } catch (e) {
      return null; // storage refused (a private window, a policy): no station kept
    }
  }

  // ------------------------------------------------------------ TAVO.DAT
  //
  // The program's file system holds TAVO.DAT in its current directory as
  // any file; two of its calls are tied to storage, as the disk is to the
  // terminal program's:
  //  * an open of TAVO.DAT for reading first makes the file what storage
  //    holds (no file when storage holds none), so that the program reads
  //    what the last save of any tab left, when it reads;
  //  * the rename that puts a save's new file in place of TAVO.DAT (the
  //    last step of the replacement, text/replace_file.h) first stores the
  //    new file's bytes; storage that refuses them (full, or site data
  //    blocked) fails the rename, with ENOSPC for a full one and EACCES
  //    otherwise, and the program tells the failed save as on disk and
  //    keeps the station it had.
  // Nothing else writes storage: a tab left open never undoes another's
  // save.
  //
  // The stored text is the file's bytes, one character each: a save stores
  // bytes 0 to 255 as the characters of those codes, and reading takes
  // them back as they are.  A character above 255 (which no save stores)
  // is read as its UTF-8 bytes, so that it never reads as the character
  // of its low byte; the stored text itself is never rewritten.
  const EACCES = 2; // emcc's C library numbers errno as WASI does
  const ENOSPC = 51;
  const O_ACCMODE = 3;
  const O_RDONLY = 0;

  function BytesOfStored(text) {
    if (!/[^\x00-\xff]/.test(text)) {
      const bytes = new Uint8Array(text.length);
      for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
      return bytes;
    }
    const bytes = [];
    const utf8 = new TextEncoder();
    for (const c of text) {
      const code = c.codePointAt(0);
      if (code < 256) bytes.push(code);
      else bytes.push(...utf8.encode(c));
    }
    return Uint8Array.from(bytes);
  }

  function StoredOfBytes(bytes) {
    // In pieces: one call with every byte as an argument overflows the
    // stack for a long file.
    let text = "";
    for (let i = 0; i < bytes.length; i += 8192) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    return text;
  }

  function StationStorage(m) {
    const fs = m.FS;
    const IsStation = (path) => typeof path === "string" && Resolved(fs, path) === StationPath;
    const open = fs.open;
    fs.open = function (path, flags, mode) {
      if (IsStation(path) && typeof flags === "number" && (flags & O_ACCMODE) === O_RDONLY) {
        const storage = Storage();
        let text = null;
        try {
          text = storage ? storage.getItem(StationItem) : null;
        } catch (e) {
          text = null; // storage refused: no station, as no file
        }
        if (text !== null) fs.writeFile(StationPath, BytesOfStored(text));
        else if (fs.analyzePath(StationPath).exists) fs.unlink(StationPath);
      }
      return open.apply(this, arguments);
    };
    const rename = fs.rename;
    fs.rename = function (from, to) {
      if (IsStation(to)) {
        const storage = Storage();
        if (!storage) throw new fs.ErrnoError(EACCES);
        try {
          storage.setItem(StationItem, StoredOfBytes(fs.readFile(from)));
        } catch (e) {
          throw new fs.ErrnoError(e && e.name === "QuotaExceededError" ? ENOSPC : EACCES);
        }
      }
      return rename.apply(this, arguments);
    };
  }

  // A path of the program's as an absolute one without . and .. parts.
  function Resolved(fs, path) {
    const parts = [];
    for (const part of (path.startsWith("/") ? path : fs.cwd() + "/" + path).split("/")) {
      if (part === "..") parts.pop();
      else if (part && part !== ".") parts.push(part);
    }
    return "/" + parts.join("/");
  }

  function StationStored() {
    try {
      const storage = Storage();
      return storage !== null && storage.getItem(StationItem) !== null;
    } catch (e) {
      return false;
    }
  }

  function Draw() {
    frame = 0;
    if (!shown || !program) return;
    const heap = program.HEAPU8;
    const base = shown.cells;
    for (let r = 0; r < Rows; ++r) {
      const row = rowElements[r];
      const spans = [];
      let text = "";
      let attr = -1;
      for (let c = 0; c < Columns; ++c) {
        const at = base + (r * Columns + c) * 2;
        const a = heap[at + 1];
        if (a !== attr) {
          if (attr >= 0) spans.push([attr, text]);
          attr = a;
          text = "";
        }
        const ch = heap[at];
        text += ch === 0 ? " " : Cp437[ch];
      }
      spans.push([attr, text]);
      const key = JSON.stringify(spans);
      if (row.dataset.key === key) continue;
      row.dataset.key = key;
      row.textContent = "";
      for (const [a, t] of spans) {
        const span = document.createElement("span");
        span.className = "f" + (a & 15) + " b" + ((a >> 4) & 7);
        span.dataset.a = a.toString(16).padStart(2, "0");
        span.textContent = t;
        row.appendChild(span);
      }
    }
    cursor.dataset.column = shown.column;
    cursor.dataset.row = shown.row;
    cursor.style.left = shown.column - 1 + "ch";
    cursor.style.top = "calc(" + (shown.row - 1) + " * var(--row))";
    if (scrolls) cursor.scrollIntoView({ block: "nearest", inline: "nearest" });
    const now = performance.now();
    if (keyTimes.length) {
      const typed = keyTimes;
      keyTimes = [];
      for (const t of typed) times.keys.push(now - t);
      // The frame that paints it begins at the next animation frame.
      requestAnimationFrame((frameStart) => {
        for (const t of typed) times.frames.push(Math.max(frameStart, now) - t);
      });
    }
    if (times.menu === null && wake !== null) {
      times.menu = now;
      KeepOffline();
    }
    screen.dataset.state = !running ? "ended" : wake !== null ? "waiting" : "busy";
  }

  function Schedule() {
    if (!frame) frame = requestAnimationFrame(Draw);
  }

  // ------------------------------------------------------------ copying

  // The selection: the cells from anchor to head in reading order, each a
  // {column, row} from 0; null when none is shown.
  let selection = null;
  let drag = null; // the cell where the mouse button went down, while it is held

  // The cell under a point of the window, clamped to the screen.
  function CellAt(x, y) {
    const box = screen.getBoundingClientRect();
    const column = Math.floor(((x - box.left) / box.width) * Columns);
    const row = Math.floor(((y - box.top) / box.height) * Rows);
    return { column: Math.min(Columns - 1, Math.max(0, column)), row: Math.min(Rows - 1, Math.max(0, row)) };
  }

  // The selected columns of each row: [row, first, last], first <= last.
  function SelectedRuns() {
    if (!selection) return [];
    let [from, to] = [selection.anchor, selection.head];
    if (to.row < from.row || (to.row === from.row && to.column < from.column)) [from, to] = [to, from];
    const runs = [];
    for (let r = from.row; r <= to.row; ++r) {
      runs.push([r, r === from.row ? from.column : 0, r === to.row ? to.column : Columns - 1]);
    }
    return runs;
  }

  function SelectedText() {
    return SelectedRuns()
      .map(([r, first, last]) => [...rowElements[r].textContent].slice(first, last + 1).join("").trimEnd())
      .join("\n");
  }

  function ShowSelection() {
    selectionShown.textContent = "";
    for (const [r, first, last] of SelectedRuns()) {
      const run = document.createElement("div");
      run.style.left = first + "ch";
      run.style.width = last - first + 1 + "ch";
      run.style.top = "calc(" + r + " * var(--row))";
      selectionShown.appendChild(run);
    }
  }

  function Select(anchor, head) {
    selection = anchor ? { anchor, head } : null;
    ShowSelection();
  }

  // Puts the selection on the clipboard through the copy command, whose
  // event (below) gives it the text; where the command is refused, through
  // the clipboard's own call.
  function CopySelection() {
    if (!selection) return;
    let copied = false;
    try {
      copied = document.execCommand("copy");
    } catch (e) {
      copied = false;
    }
    if (!copied && navigator.clipboard) navigator.clipboard.writeText(SelectedText()).catch(() => {});
  }

  // A piece of text is held as its characters and how many of them the
  // program has taken, so that a long paste is handed over in pieces
  // without being copied again for each.
  function Give(piece) {
    if (!running || !piece) return;
    if (selection) Select(null);
    input.push({ chars: Array.from(piece.text), taken: 0 });
    screen.dataset.state = "busy";
    if (wake) {
      const w = wake;
      wake = null;
      w();
    }
  }

  // The page's side of the backend; each call is counted.
  const backend = {
    present(cells, column, row) {
      shown = { cells, column, row };
      Schedule();
    },
    // more: 1 when the piece's characters go on in the next call.
    nextInput(points, capacity, more) {
      const piece = input[0];
      if (!piece) return -1;
      program.HEAP32[more >> 2] = 0;
      const n = Math.min(piece.chars.length - piece.taken, capacity);
      for (let i = 0; i < n; ++i) program.HEAP32[(points >> 2) + i] = piece.chars[piece.taken + i].codePointAt(0);
      piece.taken += n;
      if (piece.taken === piece.chars.length) input.shift();
      else program.HEAP32[more >> 2] = 1;
      return n;
    },
    discardInput() {
      input = [];
    },
    bell() {
      screen.classList.remove("bell");
      void screen.offsetWidth; // restart the flash
      screen.classList.add("bell");
    },
    awaitInput() {
      if (input.length) return Promise.resolve();
      // The screen as the program leaves it to wait, drawn now: the browser
      // paints it in its next frame.
      return new Promise((resolve) => {
        wake = resolve;
        if (frame) cancelAnimationFrame(frame);
        Draw();
      });
    },
    end(status, message) {
      Schedule();
      let text = "tavo has ended";
      if (status !== 0) text += " (status " + status + ")";
      endedText.textContent = message ? text + ": " + message : text + ".";
      ended.dataset.status = status;
      forget.hidden = !(/^Runtime error /.test(message) && StationStored());
      ended.hidden = false;
      main.classList.add("ended");
      Fit();
      running = false;
      again.focus();
    },
  };

  for (const name of Object.keys(backend)) {
    const call = backend[name];
    backend[name] = function () {
      ++times.calls;
      return call.apply(this, arguments);
    };
  }

  function Start() {
    ended.hidden = true;
    main.classList.remove("ended");
    Fit();
    input = [];
    wake = null;
    running = true;
    shown = null;
    screen.dataset.state = "busy";
    createTavo({
      tavoPage: backend,
      preRun: [
        (m) => {
          program = m;
          m.FS.mkdir(StationDir);
          m.FS.chdir(StationDir);
          StationStorage(m);
        },
      ],
      onRuntimeInitialized() {
        if (!Cp437.length) for (let i = 0; i < 256; ++i) Cp437.push(String.fromCodePoint(this._tavo_cp437(i)));
      },
      print: (t) => console.log(t),
      printErr: (t) => console.error(t),
    });
  }

  // Served over HTTP(S), the page registers its service worker (sw.js),
  // which keeps its files for use with no network; once, after the first
  // menu is drawn, so that it takes nothing from the page's start.  From
  // file:// there is none: the files are on disk.
  function KeepOffline() {
    if (!("serviceWorker" in navigator) || !/^https?:$/.test(location.protocol)) return;
    navigator.serviceWorker.register("sw.js").catch((e) => console.warn("tavo: no service worker: " + e.message));
  }

  // The window's size sets the font's: the 80x25 cells fill it, with the
  // notice of the run's end below them when it is shown.  On a touch
  // screen the text is never smaller than ReadableSize: a phone held
  // upright gets a screen wider than the window, which scrolls with the
  // cursor to keep it in view (and with a finger).
  const ReadableSize = 11;
  let scrolls = false; // whether the screen is larger than the window
  function Fit() {
    const probe = document.createElement("span");
    probe.textContent = "0".repeat(Columns);
    probe.style.fontSize = "100px";
    probe.className = "probe";
    screen.appendChild(probe);
    const width = probe.getBoundingClientRect().width / 100; // per px of font size
    screen.removeChild(probe);
    const lineHeight = 1.2;
    const height = window.innerHeight * 0.98 - (ended.hidden ? 0 : ended.offsetHeight);
    const fits = Math.min((window.innerWidth * 0.98) / width, height / (Rows * lineHeight));
    const touch = window.matchMedia("(pointer: coarse)").matches;
    const size = touch ? Math.max(ReadableSize, fits) : fits;
    scrolls = size > fits;
    screen.style.fontSize = Math.max(4, Math.floor(size * 10) / 10) + "px";
  }

  document.addEventListener("keydown", (e) => {
    if (selection && e.ctrlKey && !e.altKey && !e.metaKey && e.code === "KeyC") {
      e.preventDefault();
      CopySelection();
      return;
    }
    if (!running) return;
    const piece = TavoKeys.KeyInput(e);
    if (!piece) return;
    e.preventDefault();
    keyTimes.push(e.timeStamp || performance.now());
    Give(piece);
  });
  // A phone's keyboard sends no usable key events: its typing comes here,
  // a character at a time, or a word at a time when the keyboard composes
  // (the word is typed when its composition ends).
  field.addEventListener("beforeinput", (e) => {
    if (e.inputType === "insertCompositionText") return; // not cancelable; see compositionend
    e.preventDefault();
    if (e.inputType === "insertText" && e.data) Give({ text: e.data });
    else if (e.inputType === "insertLineBreak" || e.inputType === "insertParagraph") Give({ text: "\r" });
    else if (e.inputType === "deleteContentBackward") Give({ text: "\x7f" });
  });
  field.addEventListener("compositionend", (e) => {
    if (e.data) Give({ text: e.data });
    field.value = "";
  });
  document.addEventListener("paste", (e) => {
    const text = e.clipboardData ? e.clipboardData.getData("text/plain") : "";
    e.preventDefault();
    if (text) Give(TavoKeys.PasteInput(text));
  });
  document.addEventListener("copy", (e) => {
    if (!selection || !e.clipboardData) return;
    e.clipboardData.setData("text/plain", SelectedText());
    e.preventDefault();
  });
  // A press and release on one cell is a click: it clears the selection
  // and focuses the field; a drag selects.
  screen.addEventListener("mousedown", (e) => {
    if (e.button !== 0) return;
    e.preventDefault(); // no selection of the browser's own
    drag = CellAt(e.clientX, e.clientY);
  });
  document.addEventListener("mousemove", (e) => {
    if (!drag) return;
    const cell = CellAt(e.clientX, e.clientY);
    if (selection || cell.column !== drag.column || cell.row !== drag.row) Select(drag, cell);
  });
  document.addEventListener("mouseup", (e) => {
    if (!drag || e.button !== 0) return;
    const dragged = selection !== null && selection.anchor === drag;
    drag = null;
    if (!dragged) Select(null);
    field.focus();
  });
  screen.addEventListener("dblclick", (e) => {
    const cell = CellAt(e.clientX, e.clientY);
    const text = [...rowElements[cell.row].textContent];
    if (text[cell.column] === " ") return;
    let first = cell.column;
    let last = cell.column;
    while (first > 0 && text[first - 1] !== " ") --first;
    while (last < Columns - 1 && text[last + 1] !== " ") ++last;
    Select({ column: first, row: cell.row }, { column: last, row: cell.row });
  });
  screen.addEventListener("click", () => field.focus());
  again.addEventListener("click", () => {
    Start();
    field.focus();
  });
  forget.addEventListener("click", () => {
    try {
      Storage().removeItem(StationItem);
    } catch (e) {
      // storage refused: there is nothing stored to remove
    }
    Start();
    field.focus();
  });
  window.addEventListener("resize", Fit);
  // exit() of the program ends its run by throwing; that is no error here.
  window.addEventListener("unhandledrejection", (e) => {
    if (e.reason && e.reason.name === "ExitStatus") e.preventDefault();
  });
  window.addEventListener("error", (e) => {
    if (e.error && e.error.name === "ExitStatus") e.preventDefault();
  });

  field.focus();
  Start();
})();
