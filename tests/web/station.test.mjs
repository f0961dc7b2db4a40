// TAVO.DAT in the page: the browser's local storage item "TAVO.DAT", which
// behaves as the file on a disk shared by every tab: read when the program
// reads the file, written only by a save, a save that storage refuses told
// as a failed save, and the stored characters kept as they are.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import {
  Enter,
  FirstDifference,
  LaunchBrowser,
  NativeScreen,
  OpenPage,
  PageScreen,
  PageUrl,
  ScreenText,
  Settled,
  Type,
} from "./support.mjs";

const Station = "  41.714   72.727"; // FN31PR
const Item = "TAVO.DAT";

// Key 7: the setup, a new point, and the save.
function SaveKeys(lat, lon) {
  return ["7", "y", String(lat), Enter, "0", Enter, "0", Enter, String(lon), Enter, "0", Enter, "0", Enter, "y"];
}

let browser;
before(async () => {
  browser = await LaunchBrowser();
});
after(async () => {
  await browser.close();
});

const Stored = (page) => page.evaluate((item) => localStorage.getItem(item), Item);

async function Expect(page, script, station, options) {
  const got = await PageScreen(page);
  assert.equal(FirstDifference(NativeScreen(script, station, options), got), null, ScreenText(got));
}

test("a tab left open does not undo a save made in another tab", async () => {
  const context = await browser.browser.createBrowserContext();
  const older = await OpenPage(browser.browser, { context, station: Station });
  await Type(older, ["7"]);
  const newer = await OpenPage(browser.browser, { context });
  await Type(newer, SaveKeys(42.5, 71.25));
  assert.equal(await Stored(newer), "  42.500   71.250");
  // The older tab goes on with the station it read, as a second terminal
  // program in the same directory does, and writes nothing.
  await older.bringToFront();
  await Type(older, ["n", "1", "JO01AA", Enter]);
  await Expect(older, ["7", "n", "1", "JO01AA", Enter], Station);
  await Type(older, [Enter, { press: "Escape" }]);
  const third = await OpenPage(browser.browser, { context });
  await Type(third, ["7"]);
  await Expect(third, ["7"], "  42.500   71.250");
  assert.equal(await Stored(third), "  42.500   71.250");
  await context.close();
});

describe("a save that storage does not keep fails as a save on disk does", () => {
  // Each case makes storage refuse in its own way before the page loads.
  const cases = [
    {
      // Site data allowed to be read but not written: as a read-only
      // TAVO.DAT, whose save the native program refuses with EACCES.
      name: "storage that refuses to write",
      station: Station,
      refuse: () => {
        Storage.prototype.setItem = function () {
          throw new DOMException("refused", "SecurityError");
        };
      },
      message: "Could not save TAVO.DAT: Permission denied",
      native: { readOnly: true },
    },
    {
      name: "site data blocked",
      station: null,
      refuse: () => {
        Object.defineProperty(window, "localStorage", {
          get() {
            throw new DOMException("blocked", "SecurityError");
          },
        });
      },
      message: "Could not save TAVO.DAT: Permission denied",
    },
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const context = await browser.browser.createBrowserContext();
      const page = await context.newPage();
      if (c.station !== null) await page.evaluateOnNewDocument((s) => localStorage.setItem("TAVO.DAT", s), c.station);
      await page.evaluateOnNewDocument(c.refuse);
      await page.goto(PageUrl);
      const script = c.station === null ? ["y", ...SaveKeys(42.5, 71.25).slice(1)] : SaveKeys(42.5, 71.25);
      await Type(page, script);
      const text = ScreenText(await PageScreen(page));
      assert.ok(text.includes(c.message), text);
      assert.ok(!/Saved/.test(text), text);
      if (c.native) await Expect(page, script, c.station, c.native);
      await context.close();
    });
  }

  // A full storage still takes a station over a stored one (17 bytes for
  // 17), so a save meets it when it stores the first station.
  test("a full storage", async () => {
    const context = await browser.browser.createBrowserContext();
    const page = await OpenPage(browser.browser, { context });
    // Fill the origin's storage to its quota with another item.
    const filled = await page.evaluate(() => {
      let text = "x".repeat(1 << 20);
      let n = 0;
      while (text.length > 0) {
        try {
          localStorage.setItem("filler" + n++, text);
        } catch (e) {
          if (e.name !== "QuotaExceededError") throw e;
          text = text.slice(0, text.length >> 1);
        }
      }
      return n;
    });
    assert.ok(filled > 1);
    await Type(page, ["y", ...SaveKeys(42.5, 71.25).slice(1)]);
    const text = ScreenText(await PageScreen(page));
    assert.ok(text.includes("Could not save TAVO.DAT: No space left on device"), text);
    assert.ok(!/Saved/.test(text), text);
    // No station, as before: a new run offers the setup again.
    await page.reload();
    await Settled(page);
    assert.match(ScreenText(await PageScreen(page)), /You need to set up your current station location/);
    assert.equal(await Stored(page), null);
    await context.close();
  });
});

test("a stored station that does not read stops with runtime error 106, and a button removes it", async () => {
  const bad = "  42.5x0   71.250";
  const context = await browser.browser.createBrowserContext();
  const page = await OpenPage(browser.browser, { context, station: bad });
  await Expect(page, [], bad);
  assert.match(await page.$eval("#ended-text", (e) => e.textContent), /status 106\): Runtime error 106 at /);
  // The stored value is not touched until the user asks.
  assert.equal(await Stored(page), bad);
  assert.equal(await page.$eval("#forget", (e) => e.hidden || getComputedStyle(e).display === "none"), false);
  await page.click("#forget");
  await page.waitForFunction(() => document.getElementById("screen").dataset.state === "waiting");
  assert.equal(await Stored(page), null);
  await Expect(page, [], null);
  // Another stop, Ctrl-C, offers no removal.
  await Type(page, ["y", { press: "KeyC", ctrl: true }]);
  assert.equal(await page.$eval("#ended-text", (e) => /status 255/.test(e.textContent)), true);
  assert.equal(await page.$eval("#forget", (e) => e.hidden), true);
  await context.close();
});

describe("the stored characters are the file's bytes, kept exactly", () => {
  // A character above 255 is read as its UTF-8 bytes, never cut to its low
  // byte (U+0137 would become 7, U+0130 a 0); the characters up to 255 are
  // the bytes themselves.
  const cases = [
    ["a character above 255 in a number", "  41.714   72.72\u0137", Buffer.from("  41.714   72.72\u0137", "utf8")],
    ["one after the numbers", "  41.714   72.727 \u0130\u{1F4E1}", Buffer.from("  41.714   72.727 \u0130\u{1F4E1}", "utf8")],
    ["bytes above 127", "  41.714   72.727\u00e9\u00ff", Buffer.from("  41.714   72.727\u00e9\u00ff", "latin1")],
  ];
  for (const [name, stored, bytes] of cases) {
    test(name, async () => {
      const context = await browser.browser.createBrowserContext();
      const page = await OpenPage(browser.browser, { context, station: stored });
      const script = (await PageScreen(page)).status === null ? ["7"] : [];
      await Type(page, script);
      await Expect(page, script, bytes);
      assert.equal(await Stored(page), stored);
      await context.close();
    });
  }
});

test("a stored station of 2 MB reads as the native program reads the file", async () => {
  const big = Station + " " + "ab ".repeat(700000);
  const context = await browser.browser.createBrowserContext();
  const page = await OpenPage(browser.browser, { context, station: big });
  await Type(page, ["7"]);
  await Expect(page, ["7"], big);
  assert.equal((await Stored(page)).length, big.length);
  assert.deepEqual(page.errors, []);
  await context.close();
});
