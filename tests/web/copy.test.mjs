// Copying results from the page: a drag selects cells by rows, as a
// terminal does, the selection stays shown, and copy puts its text on the
// clipboard while the run goes on.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import {
  Enter,
  FirstDifference,
  LaunchBrowser,
  NativeScreen,
  OpenPage,
  PageScreen,
  PageUrl,
  ScreenText,
  Type,
} from "./support.mjs";

const Station = "  41.714   72.727";
const WorkedExample = ["3", "FN31PR", Enter, "JO01AA", Enter];

let browser;
before(async () => {
  browser = await LaunchBrowser();
});
after(async () => {
  await browser.close();
});

// The middle of a cell (columns and rows from 1) in the window.
async function CellPoint(page, column, row) {
  const box = await page.$eval("#screen", (e) => {
    const r = e.getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
  return { x: box.left + ((column - 0.5) * box.width) / 80, y: box.top + ((row - 0.5) * box.height) / 25 };
}

async function Drag(page, [c1, r1], [c2, r2]) {
  const from = await CellPoint(page, c1, r1);
  const to = await CellPoint(page, c2, r2);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move((from.x + to.x) / 2, (from.y + to.y) / 2);
  await page.mouse.move(to.x, to.y);
  await page.mouse.up();
}

// Each copy's text as the page hands it to the clipboard.
async function RecordCopies(page) {
  await page.evaluate(() => {
    window.copies = [];
    window.addEventListener("copy", (e) => window.copies.push(e.clipboardData.getData("text/plain")));
  });
}
const Copies = (page) => page.evaluate(() => window.copies.splice(0));

// The boxes of the selection as painted, and of the cells from first to
// last (columns from 1) of a row: the text's left and right, the row's top
// and bottom.
async function PaintedBoxes(page, row, first, last) {
  return page.evaluate(
    (row, first, last) => {
      const text = document.querySelectorAll("#screen .row")[row - 1];
      const range = document.createRange();
      let at = 0;
      for (const span of text.children) {
        const node = span.firstChild;
        const n = node.length;
        if (first - 1 >= at && first - 1 < at + n) range.setStart(node, first - 1 - at);
        if (last >= at && last <= at + n) range.setEnd(node, last - at);
        at += n;
      }
      const cells = range.getBoundingClientRect();
      const line = text.getBoundingClientRect();
      const runs = [...document.querySelectorAll("#selection div")].map((d) => {
        const r = d.getBoundingClientRect();
        return { left: r.left, right: r.right, top: r.top, bottom: r.bottom, blend: getComputedStyle(d).mixBlendMode };
      });
      return { cells: { left: cells.left, right: cells.right, top: line.top, bottom: line.bottom }, runs };
    },
    row,
    first,
    last,
  );
}

test("a drag over the report's distance line selects it, shown, and each way of copying gives its text", async () => {
  const context = await browser.browser.createBrowserContext();
  await context.overridePermissions(PageUrl, ["clipboard-read", "clipboard-write", "clipboard-sanitized-write"]);
  const page = await OpenPage(browser.browser, { context, station: Station });
  await Type(page, WorkedExample);
  await RecordCopies(page);
  await Drag(page, [1, 12], [80, 12]);
  await new Promise((r) => setTimeout(r, 100));
  // Shown over exactly the cells of the row, in inverse video.
  const { cells, runs } = await PaintedBoxes(page, 12, 1, 80);
  assert.equal(runs.length, 1);
  for (const side of ["left", "right", "top", "bottom"]) {
    assert.ok(Math.abs(runs[0][side] - cells[side]) < 1, `${side}: ${JSON.stringify(runs[0])} ${JSON.stringify(cells)}`);
  }
  assert.equal(runs[0].blend, "difference");
  const line = NativeScreen(WorkedExample, Station).rows[11].trimEnd();
  assert.match(line, /^ +Distance = +3391\.918 mi, +5458\.763 km$/);
  // The browser's copy command, Ctrl-Shift-C, and Ctrl-C with the selection
  // shown.
  await page.evaluate(() => document.execCommand("copy"));
  await page.keyboard.down("Control");
  await page.keyboard.down("Shift");
  await page.keyboard.press("KeyC");
  await page.keyboard.up("Shift");
  await page.keyboard.press("KeyC");
  await page.keyboard.up("Control");
  assert.deepEqual(await Copies(page), [line, line, line]);
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), line);
  // The run goes on: not broken by the Ctrl-C, the selection still shown.
  assert.equal(await page.$eval("#screen", (e) => e.dataset.state), "waiting");
  assert.equal(await page.$$eval("#selection div", (d) => d.length), 1);
  // A key for the program clears it.
  await Type(page, [Enter]);
  const got = await PageScreen(page);
  assert.equal(FirstDifference(NativeScreen([...WorkedExample, Enter], Station), got), null, ScreenText(got));
  assert.equal(await page.$$eval("#selection div", (d) => d.length), 0);
  assert.deepEqual(page.errors, []);
  await context.close();
});

test("a selection goes by rows, each row trimmed, from either end; a double click selects a word", async () => {
  const page = await OpenPage(browser.browser, { station: Station });
  await Type(page, WorkedExample);
  await RecordCopies(page);
  // Columns from 1 of the report's texts, as the native program shows them.
  const rows = NativeScreen(WorkedExample, Station).rows;
  const At = (row, text) => rows[row - 1].indexOf(text) + 1;
  const miles = At(12, "3391.918");
  const bearing = At(13, "52.82\u00b0") + 5;
  const distance = At(12, "Distance");
  const cases = [
    // From 3391 on row 12 to the degree sign of 52.82 on row 13, and back.
    [[miles, 12], [bearing, 13], rows[11].slice(miles - 1).trimEnd() + "\n" + rows[12].slice(0, bearing), 2],
    [[bearing, 13], [miles, 12], rows[11].slice(miles - 1).trimEnd() + "\n" + rows[12].slice(0, bearing), 2],
    // Three rows: the middle one whole; a blank row stays an empty line.
    [[At(10, "From") + 1, 10], [distance, 12], "rom grid FN31pr to grid JO01aa\n\n" + " ".repeat(distance - 1) + "D", 3],
  ];
  for (const [from, to, want, rows] of cases) {
    await Drag(page, from, to);
    assert.equal(await page.$$eval("#selection div", (d) => d.length), rows);
    await page.evaluate(() => document.execCommand("copy"));
    assert.deepEqual(await Copies(page), [want], JSON.stringify([from, to]));
  }
  const word = await CellPoint(page, At(12, "5458.763") + 3, 12);
  await page.mouse.click(word.x, word.y, { clickCount: 1 });
  await page.mouse.click(word.x, word.y, { clickCount: 2 });
  await page.evaluate(() => document.execCommand("copy"));
  assert.deepEqual(await Copies(page), ["5458.763"]);
  await page.close();
});

test("a click without a drag focuses the field and clears the selection; Ctrl-C is then the break", async () => {
  const page = await OpenPage(browser.browser, { station: Station });
  await Type(page, WorkedExample);
  await Drag(page, [1, 12], [80, 12]);
  await page.evaluate(() => document.activeElement.blur());
  const point = await CellPoint(page, 40, 5);
  await page.mouse.click(point.x, point.y);
  assert.equal(await page.evaluate(() => document.activeElement.id), "keyboard");
  assert.equal(await page.$$eval("#selection div", (d) => d.length), 0);
  await Type(page, [{ press: "KeyC", ctrl: true }]);
  assert.equal((await PageScreen(page)).status, 255);
  await page.close();
});
