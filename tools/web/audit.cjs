// Audits the page in Chromium as its users meet it: under its own Content-Security-Policy over
// HTTP and from file://, offline after one visit, installable, laid out for a phone, free of
// axe-core violations in each of its states, and Lighthouse's mobile scores over three runs.
//
// node audit.cjs PAGE_DIR CASES_DIR OUT_DIR KEEP_DIR
// CASES_DIR holds FRESH.DAT (a valid data file), MOVEMENT.DAT (a damaged one) and notes.txt
// (no data file). KEEP_DIR receives what is worth keeping: the screenshots in dark mode
// (dark.png) and at a phone's width (phone.png), each Lighthouse report (lighthouse-N.json)
// and axe's findings in each state (axe.json). Prints "STEP<tab>WHAT IT SAW" for each check
// passed; on the first failure, "STEP<tab>REASON" on stderr, and exits with status 1.
"use strict";

const fs = require("fs");
const path = require("path");
const { pathToFileURL } = require("url");
const { serve, launch } = require("./browser.cjs");

const [pageDir, casesDir, outDir, keepDir] = process.argv.slice(2);
const stepLimit = 10000;  // ms: what a page that answers at all answers within
const seedTime = "1700000000";
const phone = { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };
const desktop = { width: 1100, height: 900 };
const smallestTarget = 24;  // CSS px, each way (WCAG 2.2, target size)
const lighthouseRuns = 3;
const perfectCategories = ["accessibility", "best-practices", "seo"];
const medianPerformance = 95;

class Failure extends Error {}
function fail(step, reason) {
  throw new Failure(step + "\t" + reason.replace(/\n/g, "\\n"));
}
function passed(step, saw) { console.log(step + "\t" + saw); }

// Opens the page in a new tab; what goes wrong in it (page errors, console errors and
// warnings, failed requests, what the CSP blocks) is gathered in page.troubles.
async function open(browser, url, viewport = desktop, scheme = "light") {
  const page = await browser.newPage();
  page.troubles = [];
  page.on("pageerror", (error) => page.troubles.push("page error: " + error.message));
  page.on("console", (message) => {
    if (message.type() === "error" || message.type() === "warn") {
      page.troubles.push("console " + message.type() + ": " + message.text());
    }
  });
  page.on("requestfailed",
    (request) => page.troubles.push("request failed: " + request.url().slice(0, 120)));
  // Chromium reports a blocked resource in its own log, not in the page's console.
  await page.evaluateOnNewDocument(() => document.addEventListener("securitypolicyviolation",
    (event) => console.error("blocked by the CSP (" + event.violatedDirective + "): " +
      (event.blockedURI || "inline") + " at line " + event.lineNumber)));
  await page.setViewport(viewport);
  await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: scheme }]);
  await page.goto(url, { timeout: stepLimit });
  await ready(page, "load " + url);
  return page;
}

async function ready(page, step) {
  try {
    await page.waitForFunction(() => !document.getElementById("generate").disabled,
      { timeout: stepLimit });
  } catch (error) {
    fail(step, "the page is not ready after " + stepLimit + " ms: " + page.troubles.join("; "));
  }
}

function clean(page, step) {
  if (page.troubles.length > 0) fail(step, page.troubles.join("; "));
}

// Does something and waits for the status line to say WANTED; the status line.
async function until(page, step, wanted, action) {
  await page.$eval("#status", (e) => { e.textContent = ""; });
  await action();
  try {
    await page.waitForFunction((w) => document.getElementById("status").textContent.includes(w),
      { timeout: stepLimit }, wanted);
  } catch (error) {
    fail(step, "the page did not say \"" + wanted + "\" within " + stepLimit + " ms: " +
      await page.$eval("#status", (e) => e.textContent));
  }
  return page.$eval("#status", (e) => e.textContent);
}

function generate(page, step) {
  return until(page, step + ": generate", "YUXSPLASM.DAT is a valid data file", async () => {
    await page.$eval("#seed-time", (e, v) => { e.value = v; }, seedTime);
    await page.click("#generate");
  });
}

async function inspect(page, step, name, wanted) {
  const input = await page.$("#file");
  return until(page, step + ": inspect " + name, name + " " + wanted,
    () => input.uploadFile(path.join(casesDir, name)));
}

// The page under its own policy: one that allows no inline script or style and no eval,
// through which it loads, generates and inspects with nothing blocked or logged as an error.
async function checkPolicy(browser, how, url) {
  const step = "CSP " + how;
  const page = await open(browser, url);
  const policy = await page.$eval("meta[http-equiv='Content-Security-Policy']",
    (e) => e.content).catch(() => fail(step, "the page has no Content-Security-Policy"));
  for (const allowance of ["'unsafe-inline'", "'unsafe-eval'"]) {
    if (policy.includes(allowance)) fail(step, "the policy allows " + allowance);
  }
  await generate(page, step);
  await inspect(page, step, "FRESH.DAT", "is a valid data file");
  await inspect(page, step, "MOVEMENT.DAT", "is a damaged data file");
  clean(page, step);
  passed(step, "loads, generates and inspects with 0 console errors under " + policy);
  await page.close();
}

// After one visit over HTTP, the service worker keeps the page's files in the cache named in
// sw.js; with the network off, the page loads from there, generates and inspects.
async function checkOffline(browser, url) {
  const step = "offline";
  const page = await open(browser, url);
  const worker = fs.readFileSync(path.join(pageDir, "sw.js"), "utf8");
  const named = /const cacheName = "([^"]+)"/.exec(worker);
  const listed = /const files = \[([^\]]*)\]/.exec(worker);
  if (!named || !listed) fail(step, "sw.js names no cache or no files");
  const files = JSON.parse("[" + listed[1] + "]");
  try {
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null,
      { timeout: stepLimit });
  } catch (error) {
    fail(step, "no service worker controls the page after " + stepLimit + " ms");
  }
  const caches = await page.evaluate(async () => {
    const found = {};
    for (const name of await caches.keys()) found[name] = (await (await caches.open(name)).keys()).length;
    return found;
  });
  if (JSON.stringify(caches) !== JSON.stringify({ [named[1]]: files.length })) {
    fail(step, "the caches hold " + JSON.stringify(caches) + ", not " + files.length +
      " files in " + named[1]);
  }
  await page.setOfflineMode(true);
  const response = await page.reload({ timeout: stepLimit });
  await ready(page, step + ": reload");
  if (!response || !response.fromServiceWorker()) fail(step, "the reload did not come from the service worker");
  await generate(page, step);
  await inspect(page, step, "FRESH.DAT", "is a valid data file");
  // Offline, the page's one failed request would be a file it forgot to cache.
  clean(page, step);
  passed(step, "with the network off, the page reloads from " + named[1] + " (" + files.length +
    " files), generates and inspects");
  return page;
}

// Chromium's own verdict on installing the page, given its manifest and service worker.
async function checkInstallable(page) {
  const step = "installable";
  const session = await page.createCDPSession();
  const manifest = await session.send("Page.getAppManifest");
  if (manifest.errors.length > 0) {
    fail(step, "the manifest has errors: " + manifest.errors.map((e) => e.message).join("; "));
  }
  const { installabilityErrors } = await session.send("Page.getInstallabilityErrors");
  if (installabilityErrors.length > 0) {
    fail(step, installabilityErrors.map((e) => e.errorId).join(", "));
  }
  passed(step, "no installability error, manifest " + path.basename(manifest.url));
}

// axe-core's violations in the page as it is now, kept under STATE in FINDINGS.
async function axe(page, state, findings) {
  const source = fs.readFileSync(require.resolve("axe-core/axe.min.js"), "utf8");
  if (!await page.evaluate(() => typeof window.axe !== "undefined")) await page.evaluate(source);
  const violations = await page.evaluate(async () =>
    (await window.axe.run(document, { resultTypes: ["violations"] })).violations.map((v) => ({
      id: v.id, impact: v.impact, nodes: v.nodes.map((n) => n.target.join(" ")),
    })));
  findings[state] = violations;
  const step = "axe: " + state;
  if (violations.length > 0) {
    fail(step, violations.length + " violations: " +
      violations.map((v) => v.id + " (" + v.nodes.length + ": " + v.nodes[0] + ")").join(", "));
  }
  passed(step, "0 violations");
}

// At a phone's width: no horizontal scrolling, and every button, input and link a target of
// at least 24 by 24 CSS px.
async function checkPhone(page) {
  const step = "phone layout";
  const layout = await page.evaluate(() => {
    const root = document.documentElement;
    const targets = [];
    for (const e of document.querySelectorAll("button, input, select, textarea, a")) {
      const box = e.getBoundingClientRect();
      if (box.width === 0 && box.height === 0) continue;  // not shown
      targets.push({ what: e.id ? "#" + e.id : e.tagName.toLowerCase() + " " + e.textContent,
        width: box.width, height: box.height });
    }
    return { overflow: root.scrollWidth - root.clientWidth, targets };
  });
  if (layout.overflow > 0) fail(step, "the page scrolls " + layout.overflow + " px sideways");
  if (layout.targets.length === 0) fail(step, "no control found");
  const small = layout.targets.filter((t) => t.width < smallestTarget || t.height < smallestTarget);
  if (small.length > 0) {
    fail(step, small.map((t) => t.what + " is " + t.width.toFixed(1) + "x" +
      t.height.toFixed(1)).join(", "));
  }
  const least = Math.min(...layout.targets.map((t) => Math.min(t.width, t.height)));
  passed(step, "no sideways scrolling at " + phone.width + "x" + phone.height + ", " +
    layout.targets.length + " targets, the smallest side " + least.toFixed(1) + " px");
}

// Starts the preview and waits for it to move on by a frame.
async function play(page) {
  const first = await page.$eval("#frame", (e) => e.value);
  await page.click("#play");
  try {
    await page.waitForFunction((f) => document.getElementById("play").getAttribute("aria-pressed") ===
      "true" && document.getElementById("frame").value !== f, { timeout: stepLimit }, first);
  } catch (error) {
    fail("preview", "the preview does not play: still at frame " + first + " after " + stepLimit + " ms");
  }
}

// The states a user meets, each checked by axe; the dark and phone ones are screenshot.
async function checkStates(browser, url) {
  const findings = {};
  let page = await open(browser, url);
  await axe(page, "just loaded", findings);
  await generate(page, "axe");
  await axe(page, "after Generate", findings);
  await play(page);
  await axe(page, "preview playing", findings);
  await page.click("#play");
  await inspect(page, "axe", "MOVEMENT.DAT", "is a damaged data file");
  await axe(page, "a damaged file", findings);
  await inspect(page, "axe", "notes.txt", "is not a data file");
  await axe(page, "a file that is not a data file", findings);
  clean(page, "axe");
  await page.close();

  page = await open(browser, url, desktop, "dark");
  await generate(page, "dark mode");
  await axe(page, "dark mode", findings);
  await page.screenshot({ path: path.join(keepDir, "dark.png"), fullPage: true });
  clean(page, "dark mode");
  await page.close();

  page = await open(browser, url, phone);
  await generate(page, "phone");
  await axe(page, "phone width", findings);
  await checkPhone(page);
  await page.screenshot({ path: path.join(keepDir, "phone.png"), fullPage: true });
  clean(page, "phone");
  await page.close();
  fs.writeFileSync(path.join(keepDir, "axe.json"), JSON.stringify(findings, null, 1));
}

// Lighthouse, mobile, each run in a new tab with the origin's storage cleared.
async function checkLighthouse(browser, url) {
  const { default: lighthouse } = await import(pathToFileURL(require.resolve("lighthouse")).href);
  const port = Number(new URL(browser.wsEndpoint()).port);
  const performance = [];
  const runs = [];
  for (let run = 1; run <= lighthouseRuns; ++run) {
    const step = "Lighthouse run " + run;
    const result = await lighthouse(url, { port, output: "json", logLevel: "error",
      onlyCategories: ["performance", ...perfectCategories] });
    if (!result || !result.lhr) fail(step, "Lighthouse gave no report");
    fs.writeFileSync(path.join(keepDir, "lighthouse-" + run + ".json"), result.report);
    const { categories, audits, runtimeError } = result.lhr;
    if (runtimeError) fail(step, runtimeError.code + ": " + runtimeError.message);
    const scores = {};
    for (const [id, category] of Object.entries(categories)) scores[id] = Math.round(category.score * 100);
    for (const id of perfectCategories) {
      if (scores[id] !== 100) {
        const failing = categories[id].auditRefs.filter((ref) => ref.weight > 0 &&
          audits[ref.id].score !== null && audits[ref.id].score < 1).map((ref) => ref.id);
        fail(step, id + " " + scores[id] + ", not 100: " + failing.join(", "));
      }
    }
    performance.push(scores.performance);
    runs.push(Object.entries(scores).map(([id, score]) => id + " " + score).join(", "));
    passed(step, runs[run - 1]);
  }
  const median = [...performance].sort((a, b) => a - b)[Math.floor(lighthouseRuns / 2)];
  if (median < medianPerformance) {
    fail("Lighthouse performance", "median " + median + " over " + performance.join(", ") +
      ", not " + medianPerformance + " or more");
  }
  passed("Lighthouse performance", "median " + median + " over " + performance.join(", "));
}

async function main() {
  fs.mkdirSync(keepDir, { recursive: true });
  const server = await serve(pageDir);
  const browser = await launch(path.join(outDir, "audit-profile"));
  try {
    const served = "http://127.0.0.1:" + server.address().port + "/index.html";
    await checkPolicy(browser, "over HTTP", served);
    await checkPolicy(browser, "from file://", pathToFileURL(path.join(pageDir, "index.html")).href);
    const page = await checkOffline(browser, served);
    await checkInstallable(page);
    await page.close();
    await checkStates(browser, served);
    await checkLighthouse(browser, served);
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((error) => {
  console.error(error instanceof Failure ? error.message
    : "audit\t" + String(error.stack || error).split("\n")[0]);
  process.exit(1);
});
