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
// Each export's key, the native inspector's option and the name the page downloads it as.
const exportOptions = { png: "--png", gpl: "--gpl", h: "--c-header", inc: "--asm", mjs: "--js",
  animation: "--animation" };
const exportName = (kind) => kind === "animation" ? "plasma-animation.png" : "plasma." + kind;
const pinnedSeedTimes = ["4323283200", "1700000000"];  // 2107, beyond a 32-bit time_t; 2023
const refusedSeedTimes = ["12x", " 1", "+1", "1.5", "0x10", "9223372036854775808", "\u00e9"];
const freshName = "FRESH.DAT";
const stepLimit = 30000;  // ms: what a page that answers at all answers within, on a busy machine
const frameMeasure = "yuxplasm frame";  // the page's performance measure of each frame drawn
const readyMark = "yuxplasm ready";     // its performance mark once it takes input
const figures = { ready: [] };  // what the page costs, for the closing figures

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
    args.push(option, path.join(exportsDir, exportName(kind)));
  }
  const run = runNative("native exports", "yuxplasm-inspect",
    [...args, path.join(casesDir, freshName)]);
  if (run.status !== 0) fail("native exports", "status " + run.status + ": " + run.stderr);
  const exports = {};
  for (const kind of Object.keys(exportOptions)) {
    exports[kind] = fs.readFileSync(path.join(exportsDir, exportName(kind)));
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
// Drops files on the page as a user drops them from another window, inside the page's task
// that calls it (eval'd there, as pixelsOf is).
const dropOnPage = `(files) => {
  const carried = new DataTransfer();
  for (const file of files) carried.items.add(file);
  document.getElementById("drop").dispatchEvent(
    new DragEvent("drop", { dataTransfer: carried, bubbles: true, cancelable: true }));
}`;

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
  return statusAfter(page, step, () => carrier.evaluate((input, drop) => eval(drop)(input.files),
    dropOnPage));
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
    if (name !== exportName(kind)) {
      fail(step, "#download-" + kind + " is named " + name + ", not " + exportName(kind));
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

// The preview, the plots and their readouts; the damaged bytes; the page's state.

// record n as #frame-info tells it, worked out from the file's bytes here.
function recordInfo(bytes, n) {
  const lead = bytes.readInt16LE(4 * n), offset = bytes.readInt16LE(4 * n + 2);
  return "record " + n + ": lead " + lead + " (row " + Math.floor(lead / 320) + ", column " +
    (((lead % 320) + 320) % 320) + "), offset " + offset;
}

// entry e as #palette-info tells it.
function entryInfo(bytes, e) {
  const at = 40000 + 3 * e;
  return "entry " + e + ": red " + bytes[at] + ", green " + bytes[at + 1] + ", blue " +
    bytes[at + 2];
}

const setRange = (page, selector, value) => page.$eval(selector, (e, v) => {
  e.value = String(v);
  e.dispatchEvent(new Event("input", { bubbles: true }));
}, value);
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A canvas's pixels, read through a copy made for reading, which the browser does not ask to
// be made otherwise.
const pixelsOf = `(c) => {
  const copy = document.createElement("canvas");
  copy.width = c.width;
  copy.height = c.height;
  const context = copy.getContext("2d", { willReadFrequently: true });
  context.drawImage(c, 0, 0);
  return context.getImageData(0, 0, c.width, c.height).data;
}`;

// The preview's pixels, as a digest, and all of them.
const canvasDigest = (page) => page.$eval("#preview", (c, pixels) => {
  const d = eval(pixels)(c);
  let h = 0;
  for (let i = 0; i < d.length; ++i) h = (Math.imul(h, 31) + d[i]) >>> 0;
  return h;
}, pixelsOf);
const canvasPixels = (page) => page.$eval("#preview",
  (c, pixels) => Array.from(eval(pixels)(c)), pixelsOf);

async function checkPlaying(page, how) {
  const step = how + ": play and pause";
  if (await attribute(page, "#play", "aria-pressed") !== "false") fail(step, "the preview starts playing");
  const before = await canvasDigest(page);
  const frameBefore = Number(await page.$eval("#frame", (e) => e.value));
  await page.click("#play");
  const started = Date.now();
  if (await attribute(page, "#play", "aria-pressed") !== "true") {
    fail(step, "#play is not aria-pressed once clicked");
  }
  await page.evaluate((name) => performance.clearMeasures(name), frameMeasure);
  await pause(1000);
  const playedFor = Date.now() - started;
  await page.click("#play");
  const frameAfter = Number(await page.$eval("#frame", (e) => e.value));
  const stopped = await canvasDigest(page);
  if (await attribute(page, "#play", "aria-pressed") !== "false") {
    fail(step, "#play is still aria-pressed once clicked again");
  }
  if (stopped === before || frameAfter === frameBefore) {
    fail(step, "playing for " + playedFor + " ms left the preview on frame " + frameAfter);
  }
  const frameTimes = await page.evaluate((name) =>
    performance.getEntriesByName(name).map((m) => m.duration), frameMeasure);
  await pause(400);
  if (await canvasDigest(page) !== stopped ||
      Number(await page.$eval("#frame", (e) => e.value)) !== frameAfter) {
    fail(step, "the preview goes on changing once paused");
  }
  frameTimes.sort((a, b) => a - b);
  figures.frame = frameTimes.length ? frameTimes[Math.floor(frameTimes.length / 2)] : NaN;
  figures.frameMax = frameTimes.length ? frameTimes[frameTimes.length - 1] : NaN;
  passed(step, "frames " + frameBefore + " to " + frameAfter + " in " + playedFor +
    " ms at the default rate, then still; a frame took " + figures.frame.toFixed(2) +
    " ms (median of " + frameTimes.length + "), at most " + figures.frameMax.toFixed(2) + " ms");
}

// The preview's frames are the native animation's, frame for frame.
async function checkFrames(page, how) {
  const step = how + ": frames";
  const shown = [];
  for (const n of [0, 1, 2]) {
    await setRange(page, "#frame", n);
    shown.push(await canvasPixels(page));
  }
  const decoded = await page.$eval("#download-animation", async (link, count) => {
    const data = await (await fetch(link.getAttribute("href"))).arrayBuffer();
    const decoder = new ImageDecoder({ data, type: "image/png" });
    await decoder.tracks.ready;
    const frames = [];
    for (let k = 0; k < count; ++k) {
      const { image } = await decoder.decode({ frameIndex: k });
      const canvas = new OffscreenCanvas(image.displayWidth, image.displayHeight);
      const context = canvas.getContext("2d");
      context.drawImage(image, 0, 0);
      image.close();
      frames.push(Array.from(context.getImageData(0, 0, canvas.width, canvas.height).data));
    }
    return frames;
  }, shown.length);
  shown.forEach((pixels, n) => {
    const k = pixels.findIndex((v, i) => v !== decoded[n][i]);
    if (pixels.length !== decoded[n].length || k >= 0) {
      fail(step, "frame " + n + " differs from the animation's frame " + n + " at pixel " +
        Math.floor(k / 4) + " (column " + (Math.floor(k / 4) % 320) + ", row " +
        Math.floor(k / 4 / 320) + ")");
    }
  });
  passed(step, "frames 0 to " + (shown.length - 1) + " are the animation's, pixel for pixel");
}

async function checkReadouts(page, how, bytes) {
  let step = how + ": #frame-info";
  for (const n of [0, 1, 15, 4321, 9999]) {
    await setRange(page, "#frame", n);
    const said = await text(page, "#frame-info");
    if (said !== recordInfo(bytes, n)) {
      fail(step, "it reads " + JSON.stringify(said) + ", not " + JSON.stringify(recordInfo(bytes, n)));
    }
  }
  if (await text(page, "#frame-info") !== "record 9999: lead " + bytes.readInt16LE(39996) +
      " (row " + Math.floor(bytes.readInt16LE(39996) / 320) + ", column " +
      bytes.readInt16LE(39996) % 320 + "), offset " + bytes.readInt16LE(39998)) {
    fail(step, "the last record is misread");
  }
  await setRange(page, "#frame", 0);
  if (await text(page, "#frame-info") !== "record 0: lead 16119 (row 50, column 119), offset 15621") {
    fail(step, "record 0 is not lead 16119 (row 50, column 119), offset 15621");
  }
  passed(step, "records 0, 1, 15, 4321 and 9999 read as the file's bytes");

  step = how + ": #palette-info";
  for (const e of [0, 1, 511, 1023]) {
    await setRange(page, "#palette-entry", e);
    const said = await text(page, "#palette-info");
    if (said !== entryInfo(bytes, e)) {
      fail(step, "it reads " + JSON.stringify(said) + ", not " + JSON.stringify(entryInfo(bytes, e)));
    }
  }
  // Hovering over the plot picks the entry under the pointer.
  const plot = await page.$("#palette-plot");
  await plot.scrollIntoView();
  const box = await plot.boundingBox();
  await page.mouse.move(box.x + box.width * 0.7, box.y + box.height / 2);
  const entry = Number(await page.$eval("#palette-entry", (e) => e.value));
  if (entry < 600 || entry > 800 || await text(page, "#palette-info") !== entryInfo(bytes, entry)) {
    fail(step, "hovering at 70% of the plot's width shows " +
      JSON.stringify(await text(page, "#palette-info")) + ", entry " + entry);
  }
  passed(step, "entries 0, 1, 511 and 1023 read as the file's bytes, and entry " + entry +
    " under the pointer");
}

async function checkKeyboard(page, how) {
  const step = how + ": keyboard";
  await setRange(page, "#frame", 100);
  await page.focus("#preview");
  const frame = async () => Number(await page.$eval("#frame", (e) => e.value));
  for (const [key, want] of [["ArrowRight", 101], ["ArrowRight", 102], ["ArrowLeft", 101],
    ["ArrowUp", 102], ["ArrowDown", 101]]) {
    await page.keyboard.press(key);
    if (await frame() !== want) fail(step, key + " left frame " + await frame() + ", not " + want);
  }
  if (!(await text(page, "#frame-info")).startsWith("record 101:")) {
    fail(step, "#frame-info does not follow the keys");
  }
  await page.keyboard.press("Space");
  if (await attribute(page, "#play", "aria-pressed") !== "true") fail(step, "Space does not play");
  await pause(200);
  await page.keyboard.press("Space");
  if (await attribute(page, "#play", "aria-pressed") !== "false") fail(step, "Space does not pause");
  if (await frame() === 101) fail(step, "Space played no frame");
  passed(step, "the arrow keys step one frame, Space plays and pauses");
}

// The byte where two files first differ.
function firstDifferent(a, b) {
  let k = 0;
  while (k < a.length && a[k] === b[k]) ++k;
  return k;
}

// The plot where each section's wrong values are marked.
const markedPlots = { movement: "paths", palette: "palette-plot", random: "random" };

// How many pixels of each plot have the page's mark colour, by the plot's id.
async function markPixels(page) {
  return page.evaluate((ids, pixels) => {
    const mark = getComputedStyle(document.documentElement).getPropertyValue("--mark").trim();
    const want = [1, 3, 5].map((k) => parseInt(mark.slice(k, k + 2), 16));
    const counts = {};
    for (const id of ids) {
      const data = eval(pixels)(document.getElementById(id));
      let count = 0;
      for (let k = 0; k < data.length; k += 4) {
        const distance = Math.abs(data[k] - want[0]) + Math.abs(data[k + 1] - want[1]) +
          Math.abs(data[k + 2] - want[2]);
        if (data[k + 3] === 255 && distance < 24) ++count;
      }
      counts[id] = count;
    }
    return counts;
  }, Object.values(markedPlots), pixelsOf);
}

async function checkDamage(page, how, fresh, expected) {
  const unmarked = await markPixels(page);
  if (Object.values(unmarked).some((count) => count > 0)) {
    fail(how + ": plots of " + freshName, "a valid file's plots carry the damage mark: " +
      JSON.stringify(unmarked));
  }
  for (const [name, section] of [["MOVEMENT.DAT", "movement"], ["PALETTE.DAT", "palette"],
    ["RANDOM.DAT", "random"]]) {
    const step = how + ": #damage of " + name;
    const bytes = fs.readFileSync(path.join(casesDir, name));
    const planted = firstDifferent(fresh, bytes);
    await give(page, name, false);
    const seen = await page.$$eval("#damage .wrong-section", (parts) => parts.map((p) => ({
      section: p.dataset.section,
      offset: p.dataset.offset,
      marked: Array.from(p.querySelectorAll(".first")).map((s) => Number(s.dataset.offset)),
      found: Array.from(p.querySelectorAll(".first.wrong")).map((s) => [Number(s.dataset.offset),
        s.textContent]),
      right: Array.from(p.querySelectorAll(".first.right")).map((s) => [Number(s.dataset.offset),
        s.textContent]),
      text: p.textContent,
    })));
    const part = seen.find((p) => p.section === section);
    if (!part || seen.length !== 1) {
      fail(step, "#damage lists " + JSON.stringify(seen.map((p) => p.section)) + ", not the " +
        section + " section alone");
    }
    if (!part.marked.includes(planted)) {
      fail(step, "the planted byte " + planted + " is not among those marked: " + part.marked);
    }
    const hex = (v) => v.toString(16).toUpperCase().padStart(2, "0");
    // The planted byte, marked in the row of the file's bytes as found and in the row of the
    // generator's as expected.
    const shows = (row, value) => row.some(([at, shown]) => at === planted && shown === hex(value));
    if (!shows(part.found, bytes[planted]) || !shows(part.right, fresh[planted]) ||
        !part.text.includes("byte " + part.offset)) {
      fail(step, "#damage does not show the found byte " + hex(bytes[planted]) + ", the expected " +
        hex(fresh[planted]) + " and the offset");
    }
    const report = await text(page, "#report");
    if (report !== expected.reports[name]) fail(step, "the report is not the native one");
    const offsetWord = new RegExp("\\b" + part.offset + "\\b");
    const line = report.split("\n").find((l) => l.startsWith(section)) || "";
    if (!offsetWord.test(line)) {
      fail(step, "the report's " + section + " line does not give byte " + part.offset + ": " + line);
    }
    const marks = await markPixels(page);
    const plot = markedPlots[section];
    const elsewhere = Object.keys(marks).filter((id) => id !== plot && marks[id] > 0);
    if (marks[plot] === 0 || elsewhere.length > 0) {
      fail(step, "the mark is not on the " + section + " plot #" + plot + " alone: " +
        JSON.stringify(marks));
    }
    passed(step, "byte " + planted + " (" + hex(fresh[planted]) + " found as " +
      hex(bytes[planted]) + ") marked in the value at byte " + part.offset +
      ", which the report gives too, and on #" + plot + " (" + marks[plot] + " pixels)");
  }
}

// What a page shows of a file: none of it may stay once a seed time is refused.
async function leftShown(page) {
  return page.evaluate((pixels) => {
    const left = [];
    const byId = (id) => document.getElementById(id);
    for (const id of ["report", "damage", "frame-info", "palette-info", "files"]) {
      if (byId(id).textContent.trim() !== "") left.push("#" + id);
    }
    for (const link of document.querySelectorAll("a[download]")) {
      if (link.hasAttribute("href")) left.push("#" + link.id);
    }
    if (byId("picture").hasAttribute("src")) left.push("#picture");
    for (const id of ["preview", "random"]) {
      if (eval(pixels)(byId(id)).some((v) => v !== 0)) left.push("#" + id + " drawn");
    }
    if (!byId("play").disabled) left.push("#play enabled");
    return left;
  }, pixelsOf);
}

async function checkState(page, how, expected) {
  let step = how + ": a refused seed time after a file";
  await give(page, "MOVEMENT.DAT", false);
  await generate(page, "12x");
  const left = await leftShown(page);
  if (left.length > 0) fail(step, "still shown: " + left.join(", "));
  passed(step, "nothing of MOVEMENT.DAT left beside the refusal");

  step = how + ": the same file again";
  await give(page, freshName, false);
  await generate(page, "1700000000");
  await give(page, freshName, false);
  if (await text(page, "#report") !== expected.reports[freshName]) {
    fail(step, "the report after " + freshName + " was chosen again is not its own: " +
      lineDifference(expected.reports[freshName], await text(page, "#report")));
  }
  passed(step, freshName + " chosen again after a generation is inspected again");

  step = how + ": several files";
  const names = ["MOVEMENT.DAT", freshName, "notes.txt"];
  const input = await page.$("#file");
  await statusAfter(page, step, () => input.uploadFile(...names.map((n) => path.join(casesDir, n))));
  const listed = await page.$$eval("#files button", (b) => b.map((e) => e.textContent));
  if (listed.length !== names.length || !names.every((n, k) => listed[k].startsWith(n + ":"))) {
    fail(step, "#files lists " + JSON.stringify(listed));
  }
  for (const k of [1, 2, 0]) {
    const status = await statusAfter(page, step, () => page.click("#files li:nth-child(" + (k + 1) + ") button"));
    if (await text(page, "#report") !== expected.reports[names[k]]) {
      fail(step, "picking " + names[k] + " shows another report (" + status + ")");
    }
    const pressed = await page.$$eval("#files button", (b) => b.map((e) => e.getAttribute("aria-pressed")));
    if (pressed.filter((p) => p === "true").length !== 1 || pressed[k] !== "true") {
      fail(step, "picking " + names[k] + " marks " + JSON.stringify(pressed));
    }
  }
  const carrier = await page.evaluateHandle(() => {
    const e = document.createElement("input");
    e.type = "file";
    e.multiple = true;
    return e;
  });
  await carrier.uploadFile(path.join(casesDir, "PALETTE.DAT"), path.join(casesDir, freshName));
  await statusAfter(page, step, () => carrier.evaluate((e, drop) => eval(drop)(e.files),
    dropOnPage));
  const dropped = await page.$$eval("#files button", (b) => b.map((e) => e.textContent));
  if (dropped.length !== 2 || await text(page, "#report") !== expected.reports["PALETTE.DAT"]) {
    fail(step, "two files dropped list as " + JSON.stringify(dropped));
  }
  passed(step, "three chosen and two dropped, each listed by name with its report");

  // A choice or a generation while files are still being read: the last one is shown.
  step = how + ": a read overtaken";
  await carrier.uploadFile(path.join(casesDir, "PALETTE.DAT"), path.join(casesDir, "MOVEMENT.DAT"));
  const overtake = (byGenerating) => carrier.evaluate((e, generating, dropCode) => {
    const drop = eval(dropCode);
    drop(e.files);
    if (generating) document.getElementById("generate-form").requestSubmit();
    else drop([e.files[1]]);
  }, byGenerating, dropOnPage);
  await page.$eval("#seed-time", (e) => { e.value = "1700000000"; });
  await statusAfter(page, step, () => overtake(true));
  await pause(500);  // for the overtaken reads to end
  const afterGenerate = await text(page, "#status");
  if (!afterGenerate.startsWith("YUXSPLASM.DAT is a valid data file") ||
    await page.$$eval("#files button", (b) => b.length) !== 0) {
    fail(step, "a generation during a read of two files shows " + JSON.stringify(afterGenerate));
  }
  sameBytes(step, nativeFile("1700000000"), await bytesAt(page, "#download-data", "href"));
  await statusAfter(page, step, () => overtake(false));
  await pause(500);
  const listedLast = await page.$$eval("#files button", (b) => b.map((e) => e.textContent));
  if (listedLast.length !== 1 || !listedLast[0].startsWith("MOVEMENT.DAT:") ||
    await text(page, "#report") !== expected.reports["MOVEMENT.DAT"]) {
    fail(step, "a drop during a read of two files lists " + JSON.stringify(listedLast));
  }
  passed(step, "a generation or a drop during a read of two files is what the page shows");

  step = how + ": Enter in #seed-time";
  await page.$eval("#seed-time", (e) => { e.value = ""; });
  await page.focus("#seed-time");
  await page.keyboard.type("4323283200");
  const status = await statusAfter(page, step, () => page.keyboard.press("Enter"));
  if (!status.includes("valid data file")) fail(step, "the page says: " + status);
  sameBytes(step, nativeFile("4323283200"), await bytesAt(page, "#download-data", "href"));
  passed(step, "generates the native file");

  step = how + ": the link that generates again";
  const link = await attribute(page, "#again-link", "href");
  if (link !== "#seed-time=4323283200" || !(await text(page, "#again")).includes(
    "SOURCE_DATE_EPOCH=4323283200 yuxplasm")) {
    fail(step, "the page offers " + JSON.stringify(link) + " beside " +
      JSON.stringify(await text(page, "#again")));
  }
  const again = await page.browser().newPage();
  try {
    await again.setBypassCSP(true);  // as on the driver's page: its fetch() reads the link
    await again.goto(page.url().replace(/#.*$/, "") + "#seed-time=1700000000", { timeout: stepLimit });
    await again.waitForFunction(() => document.getElementById("status").textContent.includes("valid"),
      { timeout: stepLimit });
    if (await again.$eval("#seed-time", (e) => e.value) !== "1700000000") {
      fail(step, "#seed-time=1700000000 does not fill the field");
    }
    sameBytes(step, nativeFile("1700000000"), await bytesAt(again, "#download-data", "href"));
  } catch (error) {
    if (error instanceof Failure) throw error;
    fail(step, "index.html#seed-time=1700000000 did not generate: " + error.message);
  } finally {
    await again.close();
  }
  passed(step, "#seed-time=4323283200 offered beside the command; #seed-time=1700000000 " +
    "fills the field and generates the native file");
}

const phone = { width: 390, height: 844, isMobile: true, hasTouch: true };
const desktop = { width: 1280, height: 900 };

// The page loaded again at a size and in a colour scheme (a new size for a phone or from one
// reloads the page anyway), showing MOVEMENT.DAT beside FRESH.DAT.
async function showAt(page, step, viewport, scheme) {
  await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: scheme }]);
  await page.setViewport(viewport);
  await page.reload({ timeout: stepLimit });
  await page.waitForFunction(() => !document.getElementById("generate").disabled,
    { timeout: stepLimit });
  figures.ready.push(await page.evaluate((name) =>
    performance.getEntriesByName(name)[0].startTime, readyMark));
  const input = await page.$("#file");
  await statusAfter(page, step, () => input.uploadFile(
    path.join(casesDir, "MOVEMENT.DAT"), path.join(casesDir, freshName)));
}

// The page at a phone's width: no sideways scrolling, every control a 24 px target at least,
// the Inspect box speaking of choosing files on a touch screen.
async function checkPhone(page, how) {
  const step = how + ": phone";
  await showAt(page, step, phone, "light");
  const seen = await page.evaluate(() => {
    const small = [];
    for (const e of document.querySelectorAll("button, input, select, a[href], a[download]")) {
      const box = e.getBoundingClientRect();
      if (box.width === 0 && box.height === 0) continue;
      if (box.width < 24 || box.height < 24) {
        small.push((e.id || e.textContent) + " " + box.width.toFixed(0) + "x" + box.height.toFixed(0));
      }
    }
    const shown = (s) => getComputedStyle(document.querySelector(s)).display !== "none";
    const wide = [];  // what sticks out
    for (const e of document.querySelectorAll("body *")) {
      const right = e.getBoundingClientRect().right;
      if (right > 390) wide.push((e.id ? "#" + e.id : e.tagName) + " to " + right.toFixed(0));
    }
    return { width: document.documentElement.scrollWidth, small, wide,
      touch: shown(".touch-only"), pointer: shown(".pointer-only") };
  });
  if (seen.width > 390) {
    fail(step, "the page is " + seen.width + " px wide at 390: " + seen.wide.slice(0, 4).join(", "));
  }
  if (seen.small.length > 0) fail(step, "targets under 24x24 px: " + seen.small.join(", "));
  if (!seen.touch || seen.pointer) {
    fail(step, "the Inspect box speaks of dropping files on a touch screen");
  }
  passed(step, "390 px wide, no control under 24x24 px, choosing files on a touch screen");
}

// Screenshots of a damaged file shown beside a fresh one, on a desktop and a phone, light and
// dark, left in the output folder.
async function screenshots(page, how) {
  const shots = [];
  for (const [name, viewport, scheme] of [["desktop-light", desktop, "light"],
    ["desktop-dark", desktop, "dark"], ["phone-light", phone, "light"],
    ["phone-dark", phone, "dark"]]) {
    await showAt(page, how + ": screenshots", viewport, scheme);
    const file = "web-check-" + name + ".png";
    await page.screenshot({ path: path.join(outDir, file), fullPage: true });
    shots.push(file);
  }
  await page.emulateMediaFeatures([]);
  await page.setViewport({ width: 1100, height: 900 });
  await page.reload({ timeout: stepLimit });
  await page.waitForFunction(() => !document.getElementById("generate").disabled,
    { timeout: stepLimit });
  return shots;
}

async function checkViews(page, how, expected) {
  const fresh = fs.readFileSync(path.join(casesDir, freshName));
  await give(page, freshName, false);
  await checkPlaying(page, how);
  if (exportOptions.animation) await checkFrames(page, how);
  await checkReadouts(page, how, fresh);
  await checkKeyboard(page, how);
  await checkDamage(page, how, fresh, expected);
  await checkState(page, how, expected);
  await checkPhone(page, how);
  const shots = await screenshots(page, how);
  passed(how + ": screenshots", "MOVEMENT.DAT shown beside FRESH.DAT: " + shots.join(", "));
}

async function checkPage(browser, how, url, expected, screenshot, views) {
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
    const ready = await page.evaluate((name) =>
      performance.getEntriesByName(name).map((m) => m.startTime)[0], readyMark);
    passed(how + ": load", "the page loads from " + url + ", taking input " +
      (ready === undefined ? "(not marked)" : ready.toFixed(0) + " ms") + " after the request");
    await checkGenerate(page, how);
    await checkInspect(page, how, expected);
    await page.$eval("#seed-time", (e) => { e.value = ""; });
    if (screenshot) await page.screenshot({ path: screenshot, fullPage: true });
    if (views) await checkViews(page, how, expected);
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
    await checkPage(browser, "HTTP", served, expected, path.join(outDir, "web-check.png"), true);
    const opened = pathToFileURL(path.join(pageDir, "index.html")).href;
    await checkPage(browser, "file://", opened, expected, null, false);
    let size = 0;
    for (const name of fs.readdirSync(pageDir)) size += fs.statSync(path.join(pageDir, name)).size;
    const ready = figures.ready.sort((a, b) => a - b).map((t) => t.toFixed(0));
    passed("page's cost", "a frame in " + figures.frame.toFixed(2) + " ms (median), at most " +
      figures.frameMax.toFixed(2) + " ms; the page " + size + " bytes uncompressed; taking " +
      "input " + ready.join(", ") + " ms after a reload over HTTP");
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
