// The README's picture of the page: the worked example FN31PR to JO01AA in
// headless Chromium, saved as a PNG (default doc/web.png).
//   node tests/web/screenshot.mjs [file.png]
import path from "node:path";
import { fileURLToPath } from "node:url";

import { Enter, LaunchBrowser, OpenPage, Type } from "./support.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const file = process.argv[2] || path.resolve(here, "../../doc/web.png");
const browser = await LaunchBrowser();
try {
  const page = await OpenPage(browser.browser, { station: "  41.714   72.727", width: 960, height: 540 });
  await Type(page, ["3", "FN31PR", Enter, "JO01AA", Enter]);
  // The cursor shown, whatever the phase of its blink.
  await page.addStyleTag({ content: "#cursor { animation: none; }" });
  await page.screenshot({ path: file });
  console.log("screenshot.mjs: wrote " + file);
} finally {
  await browser.close();
}
