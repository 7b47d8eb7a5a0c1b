// What the page's checks share: the folders web-check gives them, the page's folder served over
// HTTP from 127.0.0.1, Debian's Chromium headless in a new empty profile, tabs that gather what
// goes wrong in them, and `check`, node:test's test() for checks that build on each other.
"use strict";

const assert = require("node:assert");
const fs = require("node:fs");
const http = require("node:http");
const path = require("node:path");
const { after, before, test } = require("node:test");
const { pathToFileURL } = require("node:url");
const puppeteer = require("puppeteer-core");

// The folder named by an environment variable that web-check sets.
function folder(name) {
  const value = process.env[name];
  if (!value) throw new Error(name + " is not set: tools/web-check runs these checks");
  return value;
}

// PAGE: the page as built; NATIVE: the native programs' build; CASES: the files to inspect
// (FRESH.DAT, a valid data file, among them); WORK: scratch, where the page's generated files
// and web-check.png are left; KEEP: what is worth keeping of the audits.
const folders = {
  page: folder("YUXPLASM_PAGE_DIR"),
  native: folder("YUXPLASM_NATIVE_DIR"),
  cases: folder("YUXPLASM_CASES_DIR"),
  work: folder("YUXPLASM_WORK_DIR"),
  keep: folder("YUXPLASM_KEEP_DIR"),
};

const stepLimit = 30000;    // ms: what a page that answers at all answers within, on a busy machine
const checkLimit = 180000;  // ms: what one check may take, unless it says otherwise
const phone = {
  width: 390,
  height: 844,
  isMobile: true,
  hasTouch: true,
  deviceScaleFactor: 2
};
const desktop = {
  width: 1100,
  height: 900
};

const types = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".mjs": "text/javascript",
  ".css": "text/css",
  ".png": "image/png",
  ".webmanifest": "application/manifest+json",
  ".wasm": "application/wasm",
};

// A folder over HTTP on 127.0.0.1, at a port the system picks; its root is index.html.
function serve(dir) {
  const server = http.createServer((request, response) => {
    const name = path.basename(new URL(request.url, "http://127.0.0.1").pathname) || "index.html";
    fs.readFile(path.join(dir, name), (error, body) => {
      const type = types[path.extname(name)] || "application/octet-stream";
      response.writeHead(error ? 404 : 200, { "Content-Type": type });
      response.end(error ? "" : body);
    });
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// Chromium with its profile in PROFILE_DIR.
function launch(profileDir, extraFlags = []) {
  const flags = [
    "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--user-data-dir=" + profileDir, ...extraFlags
  ];
  return puppeteer.launch({ executablePath: "/usr/bin/chromium", headless: true, args: flags });
}

// The page served and Chromium started before a file's checks, in a profile of the file's own,
// and both closed after them: a file's own after() hooks that use a page go inside a
// describe(), whose hooks run before these. The fields are set once the checks start: browser,
// served (the page's URL over HTTP) and opened (its file:// URL).
function session(extraFlags = []) {
  const running = {
    opened: pathToFileURL(path.join(folders.page, "index.html")).href,
  };
  before(async () => {
    running.server = await serve(folders.page);
    running.served = "http://127.0.0.1:" + running.server.address().port + "/index.html";
    running.browser = await launch(fs.mkdtempSync(path.join(folders.work, "profile-")), extraFlags);
  }, { timeout: stepLimit });
  after(async () => {
    if (running.browser) await running.browser.close();
    if (running.server) running.server.close();
  });
  return running;
}

// What went wrong in any tab a check opened: page errors, console errors and warnings, failed
// requests, what the page's Content-Security-Policy blocked. Any of it fails the check.
const troubles = [];

// The page at URL in a new tab, once it takes input. BYPASS_CSP lets a check read the bytes
// behind the page's links with fetch(), which the page's own policy refuses it.
async function openPage(
    browser, url, { viewport = desktop, scheme = "light", bypassCSP = false } = {}) {
  const page = await browser.newPage();
  page.on("pageerror", (error) => troubles.push("page error: " + error.message));
  page.on("console", (message) => {
    if (message.type() === "error" || message.type() === "warn") {
      troubles.push("console " + message.type() + ": " + message.text());
    }
  });
  page.on(
      "requestfailed",
      (request) => troubles.push("request failed: " + request.url().slice(0, 120)));
  // Chromium reports a blocked resource in its own log, not in the page's console.
  await page.evaluateOnNewDocument(
      () => document.addEventListener(
          "securitypolicyviolation",
          (event) => console.error(
              "blocked by the CSP (" + event.violatedDirective +
              "): " + (event.blockedURI || "inline") + " at line " + event.lineNumber)));
  await page.setViewport(viewport);
  await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: scheme }]);
  if (bypassCSP) await page.setBypassCSP(true);
  await page.goto(url, { timeout: stepLimit });
  await whenReady(page);
  return page;
}

// Waits for the page to take input: its Generate button enabled.
async function whenReady(page) {
  try {
    await page.waitForFunction(
        () => !document.getElementById("generate").disabled, { timeout: stepLimit });
  } catch (error) {
    assert.fail(
        "the page is not ready after " + stepLimit +
        " ms: " + await page.$eval("#status", (e) => e.textContent).catch(() => "no #status") +
        " " + troubles.join("; "));
  }
}

// The check that failed or never ended, after which the others of its file are skipped.
let blocked = null;

// check NAME BODY: one test, run in its turn. The checks of a file run in order and build on
// the pages the ones before them left, so once one fails the rest are skipped. Whatever goes
// wrong in a tab during a check fails it too.
function check(name, body, { timeout = checkLimit } = {}) {
  test(name, { timeout }, async (t) => {
    if (blocked) {
      t.skip("not run: " + blocked + " failed");
      return;
    }
    blocked = name;
    await body(t);
    assert.ok(troubles.length === 0, troubles.join("; "));
    blocked = null;
  });
}

module.exports = {
  folders,
  stepLimit,
  phone,
  desktop,
  serve,
  launch,
  session,
  openPage,
  whenReady,
  check,
};
