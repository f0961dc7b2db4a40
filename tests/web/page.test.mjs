// tavo's page in headless Chromium: typed into as a user types, its screen
// read back from the page and compared cell by cell, attributes and cursor
// included, with the native program's screen for the same keys.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import {
  Enter,
  FirstDifference,
  LaunchBrowser,
  NativeScreen,
  OpenPage,
  PageDir,
  PageScreen,
  ScreenText,
  ServeFolder,
  Settled,
  Type,
} from "./support.mjs";

const Station = "  41.714   72.727"; // FN31PR, as TAVO.DAT holds it
const WorkedExample = ["3", "FN31PR", Enter, "JO01AA", Enter];
const SetupAndSave = ["y", "y", "42", Enter, "30", Enter, "0", Enter, "71", Enter, "15", Enter, "0", Enter, "y"];

let browser;
before(async () => {
  browser = await LaunchBrowser();
});
after(async () => {
  await browser.close();
});

async function PageAfter(script, station) {
  const page = await OpenPage(browser.browser, { station });
  await Type(page, script);
  return page;
}

async function Compare(script, station) {
  const page = await PageAfter(script, station);
  const got = await PageScreen(page);
  const want = NativeScreen(script, station);
  assert.equal(FirstDifference(want, got), null, ScreenText(got));
  assert.deepEqual(page.errors, []);
  await page.close();
  return got;
}

describe("the page shows what the native program shows for the same keys", () => {
  const cases = [
    { name: "the first-run offer", script: [], station: null },
    { name: "the menu", script: [], station: Station },
    { name: "a key the menu does not take redraws it", script: ["x", { press: "F1" }], station: Station },
    { name: "the latitude/longitude form", script: ["4"], station: Station },
    { name: "the grid square prompt, half typed", script: ["3", "fn3"], station: Station },
    // Backspace erases, Ctrl-S erases, Ctrl-A erases all; the cursor and
    // function keys and Alt with a letter or digit are the browser's, and
    // the native program, given them, shows what the page shows without.
    {
      name: "the line editor's keys",
      script: [
        "3",
        "FNX",
        { press: "Backspace" },
        "31",
        { press: "ArrowLeft" },
        { press: "ArrowUp" },
        { press: "Home" },
        { press: "Delete" },
        { press: "F10" },
        { press: "F12" },
        { press: "F1", shift: true },
        { press: "F1", ctrl: true },
        { press: "F1", alt: true },
        { press: "ArrowLeft", ctrl: true },
        { press: "KeyX", alt: true },
        { press: "Digit1", alt: true },
        { press: "BracketLeft", alt: true },
        { press: "Period", alt: true },
        "PQ",
        { press: "KeyS", ctrl: true },
        "R",
      ],
      station: Station,
    },
    { name: "Ctrl-A erases the line", script: ["3", "JO01", { press: "KeyA", ctrl: true }, "FN"], station: Station },
    { name: "the worked example FN31PR to JO01AA", script: WorkedExample, station: Station },
    { name: "a paste types its text", script: ["3", { paste: "FN31PR\nJO01AA\n" }], station: Station },
    // The line editor keeps 126 characters and drops the rest.
    { name: "a long paste", script: ["3", { paste: "JO01".repeat(5000) }], station: Station },
    { name: "key 5, latitude/longitude to grid square", script: ["5", "41.714", Enter, "0", Enter, "0", Enter, "72.727", Enter, "0", Enter, "0", Enter], station: Station },
    { name: "key 6, grid square to latitude/longitude", script: ["6", "FN31PR", Enter], station: Station },
    { name: "key 1, from the station to a square", script: ["1", "JO01AA", Enter], station: Station },
    { name: "key 7, the station setup", script: ["7"], station: Station },
    { name: "the station set up and saved on the first run", script: SetupAndSave, station: null },
    { name: "Esc ends the run", script: [{ press: "Escape" }], station: Station },
    { name: "the first-run offer declined ends the run", script: ["n"], station: null },
    // A station file that does not read ends the run with a run-time error.
    { name: "a station that does not read", script: [], station: "  42.5x0   71.250" },
  ];
  for (const c of cases) test(c.name, () => Compare(c.script, c.station));
});

// A paste is handed to the program in pieces of 64 characters, all of
// them decoded as one input: a control string in it (a clipboard's
// content that another program asked the terminal for, 20 KiB of it) is
// dropped whole across the pieces, and so is an escape sequence cut
// between two of them.  The screen is the native one for the characters
// typed around them.
describe("a paste drops control strings and sequences across its pieces", () => {
  const clipboard = "Q".repeat(20 * 1024);
  const cases = [
    { name: "an OSC 52 reply ended by BEL", paste: "FN3\x1b]52;c;" + clipboard + "\x071PR\nJO01AA\n" },
    { name: "an OSC 52 reply ended by ST", paste: "FN3\x1b]52;c;" + clipboard + "\x1b\\1PR\nJO01AA\n" },
    // Backspaces on the empty answer, then Left with its Esc the last
    // character of the first piece.
    { name: "Left cut after its Esc", paste: "\x7f".repeat(63) + "\x1b[DFN31PR\nJO01AA\n" },
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const page = await PageAfter(["3", { paste: c.paste }], Station);
      const got = await PageScreen(page);
      assert.equal(FirstDifference(NativeScreen(WorkedExample, Station), got), null, ScreenText(got));
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }
});

// Each key pressed is seen by a listener after the page's: whether the page
// took it (cancelled its default) or left it to the browser.
async function RecordKeys(page) {
  await page.evaluate(() => {
    window.keysSeen = [];
    window.addEventListener("keydown", (e) => window.keysSeen.push([e.code, e.defaultPrevented]));
  });
}

test("the keys tavo gives no meaning to are the browser's; the keys it reads reach it", async () => {
  const page = await PageAfter(["3", "FN3"], Station);
  await RecordKeys(page);
  const browsers = [
    { press: "F5" },
    { press: "KeyR", ctrl: true },
    { press: "KeyL", ctrl: true },
    { press: "KeyP", ctrl: true },
    { press: "F1" },
    { press: "F12" },
    { press: "ArrowLeft" },
    { press: "ArrowLeft", alt: true },
    { press: "Home" },
    { press: "Delete" },
    { press: "KeyX", alt: true },
  ];
  await Type(page, browsers);
  const seen = await page.evaluate(() => window.keysSeen.splice(0));
  assert.deepEqual(
    seen.filter(([code]) => !/^(Control|Alt)/.test(code)),
    browsers.map((k) => [k.press, false]),
  );
  // tavo gives them no meaning: the native program, given them all, shows
  // what it shows without them, and so does the page.
  const got = await PageScreen(page);
  assert.equal(FirstDifference(NativeScreen(["3", "FN3", ...browsers], Station), got), null, ScreenText(got));
  assert.equal(FirstDifference(NativeScreen(["3", "FN3"], Station), got), null, ScreenText(got));
  // The line editor's control keys, at the second square: recall two
  // characters and the rest of the first square, Backspace, erase a
  // character, erase the line; Enter as Ctrl-M.
  const first = ["1PR", Enter];
  await Type(page, first);
  const editing = [
    { press: "KeyD", ctrl: true },
    { press: "KeyD", ctrl: true },
    { press: "KeyF", ctrl: true },
    { press: "KeyH", ctrl: true },
    { press: "KeyS", ctrl: true },
    { press: "KeyA", ctrl: true },
    "JO01AA",
    { press: "KeyM", ctrl: true },
  ];
  await page.evaluate(() => window.keysSeen.splice(0));
  await Type(page, editing);
  const taken = await page.evaluate(() => window.keysSeen.splice(0));
  const keys = taken.filter(([code]) => !/^(Control|Shift)/.test(code));
  assert.equal(keys.length, 13);
  assert.ok(keys.every(([, prevented]) => prevented), JSON.stringify(taken));
  const report = await PageScreen(page);
  const script = ["3", "FN3", ...browsers, ...first, ...editing];
  assert.equal(FirstDifference(NativeScreen(script, Station), report), null, ScreenText(report));
  // Tab moves the browser's focus out of the page's input.
  await page.focus("#keyboard");
  await page.keyboard.press("Tab");
  assert.notEqual(await page.evaluate(() => document.activeElement.id), "keyboard");
  await page.close();
});

test("the worked example shows its figures", async () => {
  const got = await Compare(WorkedExample, Station);
  const text = ScreenText(got);
  for (const figure of ["3391.918 mi", "5458.763 km", "52.82\u00b0", "289.12\u00b0", "From grid FN31pr to grid JO01aa"]) {
    assert.ok(text.includes(figure), figure + " in\n" + text);
  }
  // The results are bright, the labels normal.
  const row = got.rows.findIndex((r) => r.includes("5458.763"));
  const column = [...got.rows[row]].join("").indexOf("5458.763");
  assert.equal(got.attrs[row].substr(column * 2, 2), "0f");
  assert.equal(got.attrs[row].substr(0, 2), "07");
});

// The box of the cell (columns and rows from 1) as painted: the left and
// right of its character, the top and bottom of its row.
async function CellBox(page, column, row) {
  return page.evaluate(
    (column, row) => {
      const line = document.querySelectorAll("#screen .row")[row - 1];
      const range = document.createRange();
      let at = 0;
      for (const span of line.children) {
        const node = span.firstChild;
        if (column - 1 < at + node.length) {
          range.setStart(node, column - 1 - at);
          range.setEnd(node, column - at);
          break;
        }
        at += node.length;
      }
      const text = range.getBoundingClientRect();
      const box = line.getBoundingClientRect();
      return { left: text.left, right: text.right, top: box.top, bottom: box.bottom };
    },
    column,
    row,
  );
}

test("what is painted: results bright white and bold, labels grey, the cursor under its cell", async () => {
  const page = await OpenPage(browser.browser, { station: Station });
  const Painted = (text) =>
    page.evaluate((text) => {
      const span = [...document.querySelectorAll("#screen .row span")].find((s) => s.textContent.includes(text));
      const style = getComputedStyle(span);
      return [style.color, style.fontWeight, style.backgroundColor];
    }, text);
  const Cursor = () =>
    page.$eval("#cursor", (e) => {
      const r = e.getBoundingClientRect();
      const style = getComputedStyle(e);
      return { left: r.left, right: r.right, top: r.top, bottom: r.bottom, shown: style.display !== "none" && style.visibility !== "hidden", colour: style.backgroundColor };
    });
  // The cursor on its cell at the menu, in a half-typed square, at the
  // second square's prompt and under the report.
  const script = [];
  for (const steps of [[], ["3", "FN3"], ["1PR", Enter], ["JO01AA", Enter]]) {
    script.push(...steps);
    await Type(page, steps);
    const want = NativeScreen(script, Station);
    const got = await PageScreen(page);
    assert.equal(FirstDifference(want, got), null, ScreenText(got));
    const cell = await CellBox(page, ...want.cursor);
    const cursor = await Cursor();
    const where = `${JSON.stringify(script)}: cursor ${JSON.stringify(cursor)}, cell ${JSON.stringify(cell)}`;
    assert.ok(Math.abs(cursor.left - cell.left) < 0.5 && Math.abs(cursor.right - cell.right) < 0.5, where);
    assert.ok(cursor.top >= cell.top - 0.5 && cursor.bottom <= cell.bottom + 0.5 && cursor.bottom > cursor.top, where);
    assert.ok(cursor.shown && cursor.colour === "rgb(170, 170, 170)", where);
  }
  // The report's figures in bright white and bold; its labels in the
  // normal grey, not bold; both on black.
  assert.deepEqual(await Painted("5458.763"), ["rgb(255, 255, 255)", "700", "rgb(0, 0, 0)"]);
  assert.deepEqual(await Painted("Distance"), ["rgb(170, 170, 170)", "400", "rgb(0, 0, 0)"]);
  await page.close();
});

test("the saved station is in local storage, 17 bytes as on disk, and there after a reload", async () => {
  const page = await PageAfter(SetupAndSave, null);
  assert.equal(await page.evaluate(() => localStorage.getItem("TAVO.DAT")), "  42.500   71.250");
  await page.reload();
  await Type(page, ["7"]);
  const got = await PageScreen(page);
  const want = NativeScreen(["7"], "  42.500   71.250");
  assert.equal(FirstDifference(want, got), null, ScreenText(got));
  assert.match(ScreenText(got), /Latitude: +42\.500\u00b0 +North/);
  await page.close();
});

test("the end of the run tells its message", async () => {
  const page = await PageAfter([], "  42.5x0   71.250");
  const want = NativeScreen([], "  42.5x0   71.250");
  assert.equal(want.status, 106);
  assert.equal(
    await page.$eval("#ended-text", (e) => e.textContent),
    `tavo has ended (status ${want.status}): ${want.message}`,
  );
  await page.close();
});

test("Ctrl-C ends the run with ^C and status 255, and the page starts again", async () => {
  const page = await PageAfter(["3", "FN", { press: "KeyC", ctrl: true }], Station);
  const got = await PageScreen(page);
  assert.equal(got.status, 255);
  assert.match(ScreenText(got), /\^C/);
  assert.match(await page.$eval("#ended-text", (e) => e.textContent), /status 255/);
  // Keys after the end reach no program.
  await page.keyboard.type("3");
  await page.click("#again");
  await page.waitForFunction(() => document.getElementById("screen").dataset.state === "waiting");
  const again = await PageScreen(page);
  assert.equal(FirstDifference(NativeScreen([], Station), again), null, ScreenText(again));
  await page.close();
});

test("the program is not run while it waits for a key", async () => {
  const page = await PageAfter(["3"], Station);
  const session = await page.createCDPSession();
  await session.send("Performance.enable");
  const Busy = async () => (await session.send("Performance.getMetrics")).metrics.find((m) => m.name === "TaskDuration").value;
  const calls = await page.evaluate(() => window.tavoTimes.calls);
  const busy = await Busy();
  await new Promise((r) => setTimeout(r, 1000));
  // Not one call from the program to the page (a program that polled would
  // call for input each time), and the browser itself nearly idle (the
  // cursor's blink is CSS).
  assert.equal(await page.evaluate(() => window.tavoTimes.calls), calls);
  const idle = (await Busy()) - busy;
  assert.ok(idle < 0.2, `busy ${(idle * 1000).toFixed(1)} ms of 1000`);
  await page.close();
});

test("the screen fills the window, small or large", async () => {
  for (const [width, height] of [
    [360, 640],
    [1920, 1080],
    [800, 250],
  ]) {
    const page = await OpenPage(browser.browser, { station: Station, width, height });
    const box = await page.$eval("#screen", (e) => {
      const r = e.getBoundingClientRect();
      return { width: r.width, height: r.height };
    });
    assert.ok(box.width <= width && box.height <= height, `${box.width}x${box.height} in ${width}x${height}`);
    assert.ok(box.width >= 0.9 * width || box.height >= 0.9 * height, `${box.width}x${box.height} in ${width}x${height}`);
    await page.close();
  }
});

test("a tap on the screen focuses the field that brings up a phone's keyboard", async () => {
  const page = await OpenPage(browser.browser, { station: Station, width: 390, height: 844, touch: true });
  await page.evaluate(() => document.activeElement.blur());
  await page.tap("#screen");
  assert.equal(await page.evaluate(() => document.activeElement.id), "keyboard");
  // Typing there as a phone's keyboard does (input events, no key codes).
  await page.evaluate(() => {
    const field = document.getElementById("keyboard");
    for (const [inputType, data] of [["insertText", "3"], ["insertText", "JO"], ["deleteContentBackward", null], ["insertText", "O01"]]) {
      field.dispatchEvent(new InputEvent("beforeinput", { inputType, data, bubbles: true, cancelable: true }));
    }
    // A keyboard that composes words hands over each at its end.
    field.dispatchEvent(new InputEvent("beforeinput", { inputType: "insertCompositionText", data: "a", bubbles: true }));
    field.value = "aa";
    field.dispatchEvent(new CompositionEvent("compositionend", { data: "aa", bubbles: true }));
  });
  await page.waitForFunction(() => document.getElementById("screen").dataset.state === "waiting");
  const got = await PageScreen(page);
  assert.equal(
    FirstDifference(NativeScreen(["3", "JO", { press: "Backspace" }, "O01", "aa"], Station), got),
    null,
    ScreenText(got),
  );
  assert.equal(await page.$eval("#keyboard", (e) => e.value), "");
  await page.close();
});

test("from a static web server, with nothing fetched after the load and the network then off", async () => {
  const server = await ServeFolder(PageDir);
  const base = server.base;
  try {
    const context = await browser.browser.createBrowserContext();
    const page = await context.newPage();
    const requests = [];
    page.on("request", (r) => requests.push(r.url()));
    await page.evaluateOnNewDocument((text) => localStorage.setItem("TAVO.DAT", text), Station);
    await page.goto(base);
    await page.waitForFunction(() => document.getElementById("screen").dataset.state === "waiting");
    // The program's WebAssembly is inside tavo.js, a data: URL.
    const fetched = () => requests.filter((url) => !url.startsWith("data:"));
    const loaded = fetched().length;
    for (const url of fetched()) assert.ok(url.startsWith(base), url);
    await page.setOfflineMode(true);
    await Type(page, WorkedExample);
    const got = await PageScreen(page);
    assert.equal(FirstDifference(NativeScreen(WorkedExample, Station), got), null, ScreenText(got));
    assert.equal(fetched().length, loaded, fetched().slice(loaded).join("\n"));
    await context.close();
  } finally {
    await server.close();
  }
});

test("served over HTTP it is an installable web app, and after one visit it opens and runs with the network off", async () => {
  const server = await ServeFolder(PageDir);
  // The profile's own context: Chromium installs no app from an incognito
  // one.  The server's port makes an origin of its own.
  const context = browser.browser.defaultBrowserContext();
  const page = await OpenPage(browser.browser, { context, url: server.base, station: Station });
  try {
    const session = await page.createCDPSession();
    const manifest = await session.send("Page.getAppManifest");
    assert.deepEqual(manifest.errors, []);
    assert.equal(JSON.parse(manifest.data).short_name, "tavo");
    // Its icons are PNG files of the sizes the manifest gives.
    for (const icon of JSON.parse(manifest.data).icons) {
      const size = await page.evaluate(async (src) => {
        const image = new Image();
        image.src = src;
        await image.decode();
        return `${image.naturalWidth}x${image.naturalHeight}`;
      }, icon.src);
      assert.equal(size, icon.sizes);
    }
    assert.deepEqual((await session.send("Page.getInstallabilityErrors")).installabilityErrors, []);
    // The service worker has kept the files and controls the page.
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 20000 });
    await page.setOfflineMode(true);
    await server.close();
    const responses = [];
    page.on("response", (r) => responses.push(r));
    await page.reload();
    await Settled(page);
    await Type(page, WorkedExample);
    const got = await PageScreen(page);
    assert.equal(FirstDifference(NativeScreen(WorkedExample, Station), got), null, ScreenText(got));
    const files = responses.filter((r) => !r.url().startsWith("data:"));
    assert.ok(files.length >= 5, files.map((r) => r.url()).join("\n"));
    for (const r of files) assert.ok(r.ok() && r.fromServiceWorker(), `${r.url()} ${r.status()}`);
    assert.deepEqual(page.errors, []);
  } finally {
    await page.close();
    await server.close();
  }
});

describe("the end of the run", () => {
  // Each way of ending, in a window where the screen fills the width and
  // one where it fills the height.
  const cases = [
    ["Esc", [{ press: "Escape" }], Station],
    ["Ctrl-C", ["3", { press: "KeyC", ctrl: true }], Station],
    ["a station that does not read", [], "  42.5x0   71.250"],
  ];
  for (const [name, script, station] of cases) {
    test(`${name}: the notice and its buttons below the screen, in the window, and no cursor`, async () => {
      for (const [width, height] of [
        [1200, 800],
        [800, 250],
      ]) {
        const page = await OpenPage(browser.browser, { station, width, height });
        await Type(page, script);
        const boxes = await page.evaluate(() => {
          const box = (e) => {
            const r = e.getBoundingClientRect();
            return { left: r.left, right: r.right, top: r.top, bottom: r.bottom };
          };
          const buttons = [...document.querySelectorAll("#ended button")].filter((b) => !b.hidden).map(box);
          const cursor = getComputedStyle(document.getElementById("cursor"));
          return {
            screen: box(document.getElementById("screen")),
            notice: box(document.getElementById("ended")),
            buttons,
            cursor: cursor.display !== "none" && cursor.visibility !== "hidden",
          };
        });
        const where = `${width}x${height} ${JSON.stringify(boxes)}`;
        assert.ok(boxes.notice.top >= boxes.screen.bottom - 0.5, where);
        for (const b of [boxes.screen, boxes.notice, ...boxes.buttons]) {
          assert.ok(b.left >= 0 && b.top >= 0 && b.right <= width && b.bottom <= height, where);
        }
        assert.ok(boxes.buttons.length >= 1, where);
        for (const b of boxes.buttons) assert.ok(b.top >= boxes.screen.bottom, where);
        assert.equal(boxes.cursor, false, where);
        await page.close();
      }
    });
  }
});

test("on a phone held upright the text is readable, and the screen scrolls to keep the cursor in view", async () => {
  const [width, height] = [390, 844];
  const page = await OpenPage(browser.browser, { station: Station, width, height, touch: true });
  const size = await page.$eval("#screen", (e) => parseFloat(getComputedStyle(e).fontSize));
  assert.ok(size >= 11, `font ${size} px`);
  assert.ok(await page.$eval("#screen", (e, w) => e.getBoundingClientRect().width > w, width));
  const InView = () =>
    page.evaluate(() => {
      const r = document.getElementById("cursor").getBoundingClientRect();
      return r.width > 0 && r.left >= 0 && r.right <= window.innerWidth && r.top >= 0 && r.bottom <= window.innerHeight;
    });
  const script = [];
  for (const step of ["3", "FN31PR", Enter, "JO01", "AA".repeat(20), "BB".repeat(15), { press: "Backspace" }, { press: "KeyA", ctrl: true }, "JO01AA", Enter]) {
    script.push(step);
    await Type(page, [step]);
    assert.ok(await InView(), `after ${JSON.stringify(script)}: ${await page.$eval("#cursor", (e) => JSON.stringify(e.getBoundingClientRect()))}`);
  }
  const got = await PageScreen(page);
  assert.equal(FirstDifference(NativeScreen(script, Station), got), null, ScreenText(got));
  await page.close();
});
