// The page's speed in headless Chromium (a benchmark, not a test; run by
// `sh scripts/web.sh bench`):
//   * weight: the bytes of the page's files, tavo.js among them;
//   * load: from the start of the page's navigation to the drawn menu
//     waiting for a key, over fresh loads of the page from file://, over
//     first visits from a static server on the loopback address, and over
//     reloads there that its service worker serves;
//   * echo: from a key event to the drawn screen that shows it, and to the
//     start of the frame that paints it, over 200 keys typed at the grid
//     square prompt (a letter and Backspace in turn, each waited for).
// Prints the median, the 99th percentile and the worst of each.
import fs from "node:fs";
import path from "node:path";

import { LaunchBrowser, OpenPage, PageDir, ServeFolder, Settled, Type } from "./support.mjs";

const Loads = Number(process.env.TAVO_BENCH_LOADS || 30);
const Keys = 200;

function Quantile(sorted, q) {
  return sorted[Math.min(sorted.length - 1, Math.ceil(q * sorted.length) - 1)];
}

function Report(name, values) {
  const sorted = [...values].sort((a, b) => a - b);
  const f = (v) => v.toFixed(2).padStart(8);
  console.log(
    `${name.padEnd(22)} n=${String(sorted.length).padStart(3)}  median ${f(Quantile(sorted, 0.5))} ms  p99 ${f(Quantile(sorted, 0.99))} ms  worst ${f(sorted[sorted.length - 1])} ms`,
  );
}

const files = fs.readdirSync(PageDir).map((name) => [name, fs.statSync(path.join(PageDir, name)).size]);
const bytes = (name) => files.find(([n]) => n === name)[1];
console.log(
  `page weight            ${files.reduce((sum, [, size]) => sum + size, 0)} bytes in ${files.length} files; tavo.js ${bytes("tavo.js")}, sw.js ${bytes("sw.js")}`,
);

const Menu = (page) => page.evaluate(() => window.tavoTimes.menu);
const browser = await LaunchBrowser();
const server = await ServeFolder(PageDir);
try {
  const loads = [];
  for (let i = 0; i < Loads; ++i) {
    const page = await OpenPage(browser.browser, { station: "  41.714   72.727" });
    loads.push(await Menu(page));
    await page.close();
  }
  Report("load to drawn menu", loads);

  const visits = [];
  for (let i = 0; i < Loads; ++i) {
    const page = await OpenPage(browser.browser, { station: "  41.714   72.727", url: server.base });
    visits.push(await Menu(page));
    await page.browserContext().close();
  }
  Report("first visit over HTTP", visits);

  const reloads = [];
  const context = await browser.browser.createBrowserContext();
  const kept = await OpenPage(browser.browser, { context, station: "  41.714   72.727", url: server.base });
  await kept.waitForFunction(() => navigator.serviceWorker.controller !== null);
  for (let i = 0; i < Loads; ++i) {
    await kept.reload();
    await Settled(kept);
    reloads.push(await Menu(kept));
  }
  Report("reload, service worker", reloads);
  await context.close();

  const page = await OpenPage(browser.browser, { station: "  41.714   72.727" });
  await Type(page, ["3"]);
  for (let i = 0; i < Keys; ++i) {
    const before = await page.evaluate(() => window.tavoTimes.keys.length);
    await page.keyboard.press(i % 2 === 0 ? "KeyA" : "Backspace");
    await page.waitForFunction((n) => window.tavoTimes.keys.length > n, {}, before);
  }
  await new Promise((r) => setTimeout(r, 100)); // the last key's frame
  Report("key to drawn echo", await page.evaluate((n) => window.tavoTimes.keys.slice(-n), Keys));
  Report("key to its frame", await page.evaluate((n) => window.tavoTimes.frames.slice(-n), Keys));
} finally {
  await server.close();
  await browser.close();
}
