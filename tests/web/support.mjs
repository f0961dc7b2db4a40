// Shared by the web page's tests: the programs they compare, key scripts,
// the browser, and the screen read back from the page.
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import puppeteer from "puppeteer-core";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "../..");

// What scripts/web.sh builds: the page, the native reference and its
// WebAssembly twin for node.
export const PageDir = process.env.TAVO_PAGE_DIR || path.join(root, "build/web/page");
export const PageUrl = pathToFileURL(path.join(PageDir, "index.html")).href;
export const NativeDump = process.env.TAVO_SCREEN_DUMP || path.join(root, "build/test/tests/web/screen_dump");
export const NodeDump = process.env.TAVO_SCREEN_NODE || path.join(root, "build/web/web/tavo_screen_node.js");
export const Chromium = process.env.TAVO_CHROMIUM || "/usr/bin/chromium";

// A key script is a list of steps, each typed into the page as a user
// types it and given to the native program as the PC key codes the step
// must give:
//   "text"                 characters typed one by one;
//   {press: "Enter"}       a key by its name in the browser;
//   {press, alt|ctrl|shift: true}  with a modifier held;
//   {paste: "text"}        a paste.
// PcCodes holds the codes of the named keys the tests press: a character
// code, or 0 and the scan code of an extended key.
const PcCodes = {
  Enter: [13],
  Backspace: [8],
  Escape: [27],
  Tab: [9],
  ArrowLeft: [0, 75],
  ArrowRight: [0, 77],
  ArrowUp: [0, 72],
  ArrowDown: [0, 80],
  Home: [0, 71],
  End: [0, 79],
  Delete: [0, 83],
  F1: [0, 59],
  F10: [0, 68],
  F12: [0, 134],
  "ctrl+ArrowLeft": [0, 115],
  "alt+KeyX": [0, 45],
  "alt+Digit1": [0, 120],
  "alt+BracketLeft": [0, 26],
  "alt+Period": [0, 52],
  F5: [0, 63],
  "alt+ArrowLeft": [0, 155],
  "ctrl+KeyA": [1],
  "ctrl+KeyS": [19],
  "ctrl+KeyD": [4],
  "ctrl+KeyF": [6],
  "ctrl+KeyH": [8],
  "ctrl+KeyM": [13],
  "ctrl+KeyR": [18],
  "ctrl+KeyL": [12],
  "ctrl+KeyP": [16],
  "shift+F1": [0, 84],
  "ctrl+F1": [0, 94],
  "alt+F1": [0, 104],
};

export const Enter = { press: "Enter" };

export function PcBytes(script) {
  const bytes = [];
  for (const step of script) {
    if (typeof step === "string") {
      for (const ch of step) bytes.push(ch === "\n" ? 13 : ch.charCodeAt(0));
    } else if (step.paste !== undefined) {
      for (const ch of step.paste.replace(/\r\n|\r|\n/g, "\r")) bytes.push(ch.charCodeAt(0));
    } else {
      const name = (step.ctrl ? "ctrl+" : step.alt ? "alt+" : step.shift ? "shift+" : "") + step.press;
      if (!PcCodes[name]) throw new Error("no PC code for " + name);
      bytes.push(...PcCodes[name]);
    }
  }
  return Buffer.from(bytes);
}

// The screen of a program run: {status, message, cursor, rows, attrs}.
function Dump(command, args, cwd) {
  const run = spawnSync(command, args, { cwd, encoding: "utf8", timeout: 60000 });
  if (run.status !== 0) throw new Error(`${command} failed (${run.status}): ${run.stderr}`);
  return JSON.parse(run.stdout);
}

// The native program's screen for the script, in a fresh directory that
// holds the station file when one is given (a text, its characters taken
// as bytes, or the bytes in a Buffer), made read-only when asked.
export function NativeScreen(script, station = null, { readOnly = false } = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "tavo-web-native-"));
  try {
    if (station !== null) {
      const file = path.join(dir, "TAVO.DAT");
      fs.writeFileSync(file, typeof station === "string" ? Buffer.from(station, "latin1") : station);
      if (readOnly) fs.chmodSync(file, 0o444);
    }
    return Dump(NativeDump, [PcBytes(script).toString("hex")], dir);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

export function NodeScreen(script) {
  return Dump(process.execPath, [NodeDump, PcBytes(script).toString("hex")], os.tmpdir());
}

// A static web server of a folder on the loopback address, as any would
// serve the page (the folder's own address gives its index.html), with the
// types a service worker and a manifest need: {base, requests, close()}.
const Types = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".mjs": "text/javascript",
  ".css": "text/css",
  ".png": "image/png",
  ".webmanifest": "application/manifest+json",
};
export async function ServeFolder(dir) {
  const requests = [];
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, "http://x");
    requests.push(url.pathname);
    const name = path.join(dir, path.normalize(decodeURIComponent(url.pathname)));
    const file = name.endsWith(path.sep) ? path.join(name, "index.html") : name;
    fs.readFile(file, (error, data) => {
      response.writeHead(error ? 404 : 200, error ? {} : { "Content-Type": Types[path.extname(file)] || "application/octet-stream" });
      response.end(error ? "" : data);
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    base: `http://127.0.0.1:${server.address().port}/`,
    requests,
    close() {
      server.closeAllConnections();
      return new Promise((resolve) => server.close(resolve));
    },
  };
}

// Chromium headless as the tests run it: a fresh profile, nothing fetched
// by the browser itself.
export async function LaunchBrowser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "tavo-web-profile-"));
  const args = [
    "--headless",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    `--user-data-dir=${profile}`,
  ];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: Chromium, args, headless: true, userDataDir: profile });
  return {
    browser,
    async close() {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// A page of its own (fresh local storage), or a new tab in the given
// browser context (the storage of the pages opened there before),
// optionally with TAVO.DAT stored before it loads, optionally as on a phone
// (a touch screen); errors on the page fail the test that reads them.
export async function OpenPage(
  browser,
  { station = null, url = PageUrl, width = 1200, height = 800, touch = false, context = null } = {},
) {
  const page = await (context || (await browser.createBrowserContext())).newPage();
  page.errors = [];
  page.on("pageerror", (e) => page.errors.push(e.message));
  await page.setViewport({ width, height, hasTouch: touch, isMobile: touch });
  if (station !== null) {
    await page.evaluateOnNewDocument((text) => {
      if (!sessionStorage.getItem("tavo-test-seeded")) {
        localStorage.setItem("TAVO.DAT", text);
        sessionStorage.setItem("tavo-test-seeded", "1");
      }
    }, station);
  }
  await page.goto(url);
  await Settled(page);
  return page;
}

// Wait until the program waits for a key (or has ended) with its screen
// drawn.
export async function Settled(page) {
  await page.waitForFunction(
    () => {
      const s = document.getElementById("screen").dataset.state;
      return s === "waiting" || s === "ended";
    },
    { timeout: 20000 },
  );
}

export async function Type(page, script) {
  for (const step of script) {
    if (typeof step === "string") {
      await page.keyboard.type(step);
    } else if (step.paste !== undefined) {
      await page.evaluate((text) => {
        const data = new DataTransfer();
        data.setData("text/plain", text);
        document.getElementById("keyboard").dispatchEvent(
          new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }),
        );
      }, step.paste);
    } else {
      const held = step.ctrl ? "Control" : step.alt ? "Alt" : step.shift ? "Shift" : null;
      if (held) await page.keyboard.down(held);
      await page.keyboard.press(step.press);
      if (held) await page.keyboard.up(held);
    }
  }
  await Settled(page);
}

// The screen as the page shows it, in the form of NativeScreen's.
export async function PageScreen(page) {
  return page.evaluate(() => {
    const rows = [];
    const attrs = [];
    for (const row of document.querySelectorAll("#screen .row")) {
      let text = "";
      let hex = "";
      for (const span of row.children) {
        const cells = [...span.textContent];
        text += cells.join("");
        hex += span.dataset.a.repeat(cells.length);
      }
      rows.push(text);
      attrs.push(hex);
    }
    const cursor = document.getElementById("cursor").dataset;
    const ended = document.getElementById("ended");
    return {
      cursor: [Number(cursor.column), Number(cursor.row)],
      rows,
      attrs,
      status: ended.hidden ? null : Number(ended.dataset.status),
    };
  });
}

// The first cell where two screens differ, as a text for the failure
// message; null when every cell, its attribute and the cursor agree.
export function FirstDifference(want, got) {
  for (let r = 0; r < 25; ++r) {
    const w = [...(want.rows[r] || "")];
    const g = [...(got.rows[r] || "")];
    if (w.length !== 80 || g.length !== 80) return `row ${r + 1}: ${w.length} and ${g.length} cells`;
    for (let c = 0; c < 80; ++c) {
      const wa = want.attrs[r].substr(c * 2, 2);
      const ga = got.attrs[r].substr(c * 2, 2);
      if (w[c] !== g[c] || wa !== ga) {
        return `row ${r + 1} column ${c + 1}: want ${JSON.stringify(w[c])}/${wa}, got ${JSON.stringify(g[c])}/${ga}\nwant: ${want.rows[r]}\ngot:  ${got.rows[r]}`;
      }
    }
  }
  if (want.cursor[0] !== got.cursor[0] || want.cursor[1] !== got.cursor[1]) {
    return `cursor: want ${want.cursor}, got ${got.cursor}`;
  }
  if (want.status !== got.status) return `status: want ${want.status}, got ${got.status}`;
  return null;
}

export function ScreenText(screen) {
  return screen.rows.map((r) => r.trimEnd()).join("\n");
}
