// Drives the page in Chromium, over HTTP from 127.0.0.1 and from file://, and compares what it
// makes with what the native programs make: the data file, the reports, every export.
//
// node drive.cjs PAGE_DIR NATIVE_BUILD CASES_DIR OUT_DIR
// CASES_DIR holds the files to inspect, FRESH.DAT (a valid data file) among them. The page's
// files for the pinned seed times are left in OUT_DIR as page-SECONDS.dat, its screenshot as
// web-check.png. Prints "STEP<tab>WHAT IT SAW" for each check passed; on the first failure,
// "STEP<tab>REASON" on stderr, and exits with status 1.
"use strict";

const fs = require("fs");
const path = require("path");
const { spawnSync } = require("child_process");
const { pathToFileURL } = require("url");
const { serve, launch } = require("./browser.cjs");

const [pageDir, nativeBuild, casesDir, outDir] = process.argv.slice(2);
const exportOptions = { png: "--png", gpl: "--gpl", h: "--c-header", inc: "--asm", mjs: "--js" };
const pinnedSeedTimes = ["4323283200", "1700000000"];  // 2107, beyond a 32-bit time_t; 2023
const refusedSeedTimes = ["12x", " 1", "+1", "1.5", "0x10", "9223372036854775808", "\u00e9"];
const freshName = "FRESH.DAT";
const stepLimit = 10000;  // ms: what a page that answers at all answers within

class Failure extends Error {}
// A step names a file as JSON does where the name has a control character, to stay on its line.
const plain = (step) => step.replace(/[\x00-\x1f\x7f]/g, (c) => JSON.stringify(c).slice(1, -1));
function fail(step, reason) {
  throw new Failure(plain(step) + "\t" + reason.replace(/\n/g, "\\n"));
}
function passed(step, saw) { console.log(plain(step) + "\t" + saw); }

// Runs a native program; its status and output, or a failure when it cannot run or hangs.
function runNative(step, program, args, options = {}) {
  const result = spawnSync(path.join(nativeBuild, program), args,
    { timeout: 60000, encoding: "utf8", ...options });
  if (result.error) fail(step, program + " did not run: " + result.error.message);
  return result;
}

function firstDifference(a, b) {
  const n = Math.min(a.length, b.length);
  for (let k = 0; k < n; ++k) if (a[k] !== b[k]) return "at offset " + k;
  return "in length: " + b.length + " bytes, not " + a.length;
}

// The first line where two texts differ, both ways, on one line.
function lineDifference(expected, found) {
  const a = expected.split("\n"), b = found.split("\n");
  let k = 0;
  while (k < a.length && a[k] === b[k]) ++k;
  return "line " + (k + 1) + " is " + JSON.stringify(b[k]) + ", not " + JSON.stringify(a[k]);
}

function sameBytes(step, expected, found) {
  if (!expected.equals(found)) {
    fail(step, "bytes differ from the native program's " + firstDifference(expected, found));
  }
}

// The native programs' view of the cases: each file's report, and the fresh file's exports.
function nativeExpectations() {
  const reports = {};
  for (const name of fs.readdirSync(casesDir)) {
    const run = runNative("native inspector", "yuxplasm-inspect", ["--", name], { cwd: casesDir });
    if (run.status !== 0 && run.status !== 1) {
      fail("native inspector", name + ": status " + run.status + ": " + run.stderr);
    }
    reports[name] = run.stdout;
  }
  const exportsDir = fs.mkdtempSync(path.join(outDir, "native-exports-"));
  const args = [];
  for (const [kind, option] of Object.entries(exportOptions)) {
    args.push(option, path.join(exportsDir, "plasma." + kind));
  }
  const run = runNative("native exports", "yuxplasm-inspect",
    [...args, path.join(casesDir, freshName)]);
  if (run.status !== 0) fail("native exports", "status " + run.status + ": " + run.stderr);
  const exports = {};
  for (const kind of Object.keys(exportOptions)) {
    exports[kind] = fs.readFileSync(path.join(exportsDir, "plasma." + kind));
  }
  return { reports, exports };
}

// The native generator's file for a SOURCE_DATE_EPOCH.
function nativeFile(seedTime) {
  const dir = fs.mkdtempSync(path.join(outDir, "native-run-"));
  const run = runNative("native generator", "yuxplasm", [],
    { cwd: dir, env: { ...process.env, SOURCE_DATE_EPOCH: seedTime } });
  if (run.status !== 0) fail("native generator", "status " + run.status + ": " + run.stderr);
  return fs.readFileSync(path.join(dir, "YUXSPLASM.DAT"));
}

// The native inspector's report on a file of these bytes named YUXSPLASM.DAT, at a second.
function nativeReportAt(bytes, second) {
  const dir = fs.mkdtempSync(path.join(outDir, "native-report-"));
  const file = path.join(dir, "YUXSPLASM.DAT");
  fs.writeFileSync(file, bytes);
  fs.utimesSync(file, second, second);
  return runNative("native inspector", "yuxplasm-inspect", ["YUXSPLASM.DAT"], { cwd: dir }).stdout;
}

const text = (page, selector) => page.$eval(selector, (e) => e.textContent);
const attribute = (page, selector, name) => page.$eval(selector, (e, n) => e.getAttribute(n), name);

// The bytes behind a link's or a picture's URL, read in the page.
async function bytesAt(page, selector, name) {
  const numbers = await page.$eval(selector, async (e, n) => {
    const response = await fetch(e.getAttribute(n));
    return Array.from(new Uint8Array(await response.arrayBuffer()));
  }, name);
  return Buffer.from(numbers);
}

// Waits for the status line to change after an action; its new text.
async function statusAfter(page, step, action) {
  const before = await text(page, "#status");
  await page.$eval("#status", (e) => { e.textContent = ""; });
  await action();
  try {
    await page.waitForFunction(() => {
      const status = document.getElementById("status");
      return status.textContent !== "" && status.getAttribute("aria-busy") !== "true";
    }, { timeout: stepLimit });
  } catch (error) {
    fail(step, "the page said nothing within " + stepLimit + " ms (status before: " + before + ")");
  }
  return text(page, "#status");
}

async function generate(page, seedTime) {
  await page.$eval("#seed-time", (e, v) => { e.value = v; }, seedTime);
  const clockBefore = await page.evaluate(() => Date.now());
  const started = Date.now();
  const status = await statusAfter(page, "generate " + JSON.stringify(seedTime),
    () => page.click("#generate"));
  const took = Date.now() - started;
  const clockAfter = await page.evaluate(() => Date.now());
  return {
    status, took, first: Math.floor(clockBefore / 1000), last: Math.floor(clockAfter / 1000),
  };
}

// A generated file's report is the native inspector's on the same bytes at a second of the run.
async function checkGeneratedReport(page, step, bytes, run) {
  const report = await text(page, "#report");
  for (let second = run.first; second <= run.last; ++second)
    if (nativeReportAt(bytes, second) === report) return;
  fail(step, "the report is not the native inspector's for any second from " + run.first + " to " +
    run.last + ": at " + run.first + ", " +
    lineDifference(nativeReportAt(bytes, run.first), report));
}

async function checkGenerate(page, how) {
  for (const seedTime of pinnedSeedTimes) {
    const step = how + ": generate with seed time " + seedTime;
    const run = await generate(page, seedTime);
    if (!run.status.includes("valid data file")) fail(step, "the page says: " + run.status);
    const bytes = await bytesAt(page, "#download-data", "href");
    sameBytes(step, nativeFile(seedTime), bytes);
    fs.writeFileSync(path.join(outDir, "page-" + seedTime + ".dat"), bytes);
    if (await attribute(page, "#download-data", "download") !== "YUXSPLASM.DAT") {
      fail(step, "the download is not named YUXSPLASM.DAT");
    }
    await checkGeneratedReport(page, step, bytes, run);
    passed(step, "the native bytes, in " + run.took + " ms (" + run.status + ")");
  }

  const step = how + ": generate from the clock";
  const run = await generate(page, "");
  const bytes = await bytesAt(page, "#download-data", "href");
  const seed = / from seed (\d+)\n/.exec(await text(page, "#report"));
  const seconds = [];
  for (let second = run.first; second <= run.last; ++second) seconds.push(second % 65536);
  if (!seed || !seconds.includes(Number(seed[1]))) {
    fail(step, "the seed is not the clock's from " + run.first + " to " + run.last);
  }
  sameBytes(step, nativeFile(String(run.first)).subarray(0, 43072), bytes.subarray(0, 43072));
  await checkGeneratedReport(page, step, bytes, run);
  passed(step, "seed " + seed[1] + ", in " + run.took + " ms");

  for (const seedTime of refusedSeedTimes) {
    const refusal = runNative("native generator", "yuxplasm", [], {
      cwd: outDir, env: { ...process.env, SOURCE_DATE_EPOCH: seedTime } });
    const stepRefused = how + ": seed time " + JSON.stringify(seedTime);
    if (refusal.status !== 255) fail(stepRefused, "the native generator did not refuse it");
    const said = (await generate(page, seedTime)).status;
    if (said !== refusal.stderr) {
      fail(stepRefused,
        "the page says " + JSON.stringify(said) + ", not " + JSON.stringify(refusal.stderr));
    }
    if (await attribute(page, "#download-data", "href") !== null) {
      fail(stepRefused, "a refused seed time still offers a file");
    }
  }
  passed(how + ": malformed seed times",
    refusedSeedTimes.length + " refused as the native generator refuses them");
}

// Gives the page a file through input#file, or by dropping it; the status line after.
async function give(page, name, byDrop) {
  const step = "inspect " + name + (byDrop ? " dropped" : "");
  if (!byDrop) {
    const input = await page.$("#file");
    return statusAfter(page, step, () => input.uploadFile(path.join(casesDir, name)));
  }
  // The real file goes into an input of the driver's own, outside the page's, and is dropped
  // on the page from there.
  const carrier = await page.evaluateHandle(() => {
    const input = document.createElement("input");
    input.type = "file";
    return input;
  });
  await carrier.uploadFile(path.join(casesDir, name));
  return statusAfter(page, step, () => carrier.evaluate((input) => {
    const carried = new DataTransfer();
    carried.items.add(input.files[0]);
    document.getElementById("drop").dispatchEvent(
      new DragEvent("drop", { dataTransfer: carried, bubbles: true, cancelable: true }));
  }));
}

async function checkInspect(page, how, expected) {
  // A file generated first: its download must go once another file is inspected.
  await generate(page, pinnedSeedTimes[0]);
  if (await attribute(page, "#download-data", "href") === null) {
    fail(how + ": generate before inspecting", "no generated file is offered");
  }
  for (const name of Object.keys(expected.reports).sort()) {
    const step = how + ": inspect " + name;
    const started = Date.now();
    const status = await give(page, name, name === "DROPPED.DAT");
    const took = Date.now() - started;
    if (await attribute(page, "#download-data", "href") !== null) {
      fail(step, "#download-data still offers the generated file");
    }
    const report = await text(page, "#report");
    if (report !== expected.reports[name])
      fail(step, "the report differs from the native inspector's: " +
        lineDifference(expected.reports[name], report));
    const whole = !expected.reports[name].includes("but a data file is exactly");
    if (!whole && status !== name + " is not a data file.") fail(step, "the page says: " + status);
    for (const kind of Object.keys(exportOptions)) {
      const offered = await attribute(page, "#download-" + kind, "href") !== null;
      if (offered !== whole) {
        fail(step, "the ." + kind + " export is " + (offered ? "" : "not ") + "offered");
      }
    }
    passed(step, "the native report, in " + took + " ms");
  }

  const step = how + ": exports of " + freshName;
  await give(page, freshName, false);
  for (const kind of Object.keys(exportOptions)) {
    const name = await attribute(page, "#download-" + kind, "download");
    if (name !== "plasma." + kind) {
      fail(step, "#download-" + kind + " is named " + name + ", not plasma." + kind);
    }
    sameBytes(step + ": " + name, expected.exports[kind],
      await bytesAt(page, "#download-" + kind, "href"));
  }
  sameBytes(step + ": the picture", expected.exports.png, await bytesAt(page, "#picture", "src"));
  const shown = await page.$eval("#picture",
    (e) => e.complete && e.naturalWidth + "x" + e.naturalHeight);
  if (shown !== "1024x248") fail(step, "the picture shows as " + shown);
  passed(step, "every export and the picture the native inspector's, byte for byte");
}

async function checkPage(browser, how, url, expected, screenshot) {
  const page = await browser.newPage();
  const troubles = [];
  page.on("pageerror", (error) => troubles.push("page error: " + error.message));
  page.on("console", (message) => {
    if (message.type() === "error" || message.type() === "warn") {
      troubles.push("console " + message.type() + ": " + message.text());
    }
  });
  page.on("requestfailed",
    (request) => troubles.push("request failed: " + request.url().slice(0, 120)));
  try {
    await page.setViewport({ width: 1100, height: 900 });
    // The driver reads the bytes behind the page's links with fetch(), which the page's own
    // Content-Security-Policy refuses it; audit.cjs checks the page under that policy.
    await page.setBypassCSP(true);
    await page.goto(url, { timeout: stepLimit });
    try {
      await page.waitForFunction(() => !document.getElementById("generate").disabled,
        { timeout: stepLimit });
    } catch (error) {
      fail(how + ": load", "the page is not ready after " + stepLimit + " ms: " +
        await text(page, "#status") + " " + troubles.join("; "));
    }
    passed(how + ": load", "the page loads from " + url);
    await checkGenerate(page, how);
    await checkInspect(page, how, expected);
    await page.$eval("#seed-time", (e) => { e.value = ""; });
    if (screenshot) await page.screenshot({ path: screenshot, fullPage: true });
  } finally {
    if (troubles.length > 0) fail(how, troubles.join("; "));
  }
  await page.close();
}

async function main() {
  const expected = nativeExpectations();
  const server = await serve(pageDir);
  const browser = await launch(path.join(outDir, "profile"));
  try {
    const served = "http://127.0.0.1:" + server.address().port + "/index.html";
    await checkPage(browser, "HTTP", served, expected, path.join(outDir, "web-check.png"));
    const opened = pathToFileURL(path.join(pageDir, "index.html")).href;
    await checkPage(browser, "file://", opened, expected, null);
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((error) => {
  console.error(error instanceof Failure ? error.message
    : "driver\t" + String(error.stack || error).split("\n")[0]);
  process.exit(1);
});
