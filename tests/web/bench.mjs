// The page's speed in headless Chromium (a benchmark, not a test; run by
// `sh scripts/web.sh bench`):
//   * load: from the start of the page's navigation to the drawn menu
//     waiting for a key, over fresh loads of the page from file://;
//   * echo: from a key event to the drawn screen that shows it, and to the
//     start of the frame that paints it, over 200 keys typed at the grid
//     square prompt (a letter and Backspace in turn, each waited for).
// Prints the median, the 99th percentile and the worst of each.
import { LaunchBrowser, OpenPage, Type } from "./support.mjs";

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

const browser = await LaunchBrowser();
try {
  const loads = [];
  for (let i = 0; i < Loads; ++i) {
    const page = await OpenPage(browser.browser, { station: "  41.714   72.727" });
    loads.push(await page.evaluate(() => window.tavoTimes.menu));
    await page.close();
  }
  Report("load to drawn menu", loads);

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
  await browser.close();
}
