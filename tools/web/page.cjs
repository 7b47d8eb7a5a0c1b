// The page's controls and readouts as the checks use them: its text and links, generating,
// choosing and dropping files, and the pixels of its canvases.
"use strict";

const assert = require("node:assert");
const path = require("node:path");
const { folders, stepLimit } = require("./browser.cjs");

const text = (page, selector) => page.$eval(selector, (e) => e.textContent);
const attribute = (page, selector, name) => page.$eval(selector, (e, n) => e.getAttribute(n), name);
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const casePath = (name) => path.join(folders.cases, name);

// The bytes behind a link's or a picture's URL, read in the page.
async function bytesAt(page, selector, name) {
  const numbers = await page.$eval(selector, async (e, n) => {
    const response = await fetch(e.getAttribute(n));
    return Array.from(new Uint8Array(await response.arrayBuffer()));
  }, name);
  return Buffer.from(numbers);
}

// The browser refuses downloads once asked: a check uses a link as a user does, and reads
// what it points at instead.
const refusing = new WeakSet();
async function refuseDownloads(browser) {
  if (refusing.has(browser)) return;
  const cdp = await browser.target().createCDPSession();
  await cdp.send("Browser.setDownloadBehavior", { behavior: "deny" });
  refusing.add(browser);
}

// Uses the link of an export of the file shown, which the page makes then, and waits until
// the link holds it.
async function makeExport(page, kind) {
  const selector = "#download-" + kind;
  const made = (s) => (document.querySelector(s).getAttribute("href") || "").startsWith("blob:");
  if (!await page.evaluate(made, selector)) {
    await refuseDownloads(page.browser());
    await page.$eval(selector, (link) => link.click());
    await page.waitForFunction(made, { timeout: stepLimit }, selector);
  }
}

// The bytes of an export of the file shown, made when its link is used.
async function exportBytes(page, kind) {
  await makeExport(page, kind);
  return bytesAt(page, "#download-" + kind, "href");
}

// Waits for the status line to change after an action; its new text.
async function statusAfter(page, action) {
  const before = await text(page, "#status");
  await page.$eval("#status", (e) => {
    e.textContent = "";
  });
  await action();
  try {
    await page.waitForFunction(() => {
      const status = document.getElementById("status");
      return status.textContent !== "" && status.getAttribute("aria-busy") !== "true";
    }, { timeout: stepLimit });
  } catch (error) {
    assert.fail(
        "the page said nothing within " + stepLimit + " ms (status before: " + before + ")");
  }
  return text(page, "#status");
}

// Generates with a seed time typed in #seed-time: the status line, how long the page took, and
// the clock's seconds read in the page before and after.
async function generate(page, seedTime) {
  await page.$eval("#seed-time", (e, v) => {
    e.value = v;
  }, seedTime);
  const clockBefore = await page.evaluate(() => Date.now());
  const started = Date.now();
  const status = await statusAfter(page, () => page.click("#generate"));
  const took = Date.now() - started;
  const clockAfter = await page.evaluate(() => Date.now());
  return {
    status,
    took,
    first: Math.floor(clockBefore / 1000),
    last: Math.floor(clockAfter / 1000),
  };
}

// Generates with a seed time, and fails unless the page calls the file valid; the run.
async function generateValid(page, seedTime = "1700000000") {
  const run = await generate(page, seedTime);
  assert.ok(
      run.status.includes("YUXSPLASM.DAT is a valid data file"), "the page says: " + run.status);
  return run;
}

// Files of the cases chosen through input#file; the status line after.
async function choose(page, ...names) {
  const input = await page.$("#file");
  return statusAfter(page, () => input.uploadFile(...names.map(casePath)));
}

// Chooses a file of the cases, and fails unless the page's status line gives its VERDICT.
async function inspectSaying(page, name, verdict) {
  const status = await choose(page, name);
  assert.ok(status.includes(name + " " + verdict), "the page says: " + status);
}

// An input of the driver's own, outside the page's, holding files of the cases, from which
// they are dropped on the page.
async function carrying(page, ...names) {
  const carrier = await page.evaluateHandle(() => {
    const input = document.createElement("input");
    input.type = "file";
    input.multiple = true;
    return input;
  });
  await carrier.uploadFile(...names.map(casePath));
  return carrier;
}

// Drops files on the page as a user drops them from another window, inside the page's task
// that calls it (eval'd there, as pixelsOf is).
const dropOnPage = `(files) => {
  const carried = new DataTransfer();
  for (const file of files) carried.items.add(file);
  document.getElementById("drop").dispatchEvent(
    new DragEvent("drop", { dataTransfer: carried, bubbles: true, cancelable: true }));
}`;

// Files of the cases dropped on the page; the status line after.
async function drop(page, ...names) {
  const carrier = await carrying(page, ...names);
  return statusAfter(
      page, () => carrier.evaluate((input, code) => eval(code)(input.files), dropOnPage));
}

// A canvas's pixels, read through a copy made for reading, which the browser does not ask to
// be made otherwise; eval'd in the page.
const pixelsOf = `(c) => {
  const copy = document.createElement("canvas");
  copy.width = c.width;
  copy.height = c.height;
  const context = copy.getContext("2d", { willReadFrequently: true });
  context.drawImage(c, 0, 0);
  return context.getImageData(0, 0, c.width, c.height).data;
}`;

// Scrolls a plot into view, where the page draws it, and waits until it is drawn.
async function plotInView(page, id) {
  await page.$eval("#" + id, (e) => e.scrollIntoView({ block: "center" }));
  await page.waitForFunction(
      (i) => document.getElementById(i).getAttribute("aria-busy") === "false",
      { timeout: stepLimit }, id);
}

// Moves a range input to VALUE as a user does.
const setRange = (page, selector, value) => page.$eval(selector, (e, v) => {
  e.value = String(v);
  e.dispatchEvent(new Event("input", { bubbles: true }));
}, value);

module.exports = {
  text,
  attribute,
  pause,
  bytesAt,
  makeExport,
  exportBytes,
  statusAfter,
  generate,
  generateValid,
  choose,
  inspectSaying,
  carrying,
  dropOnPage,
  drop,
  pixelsOf,
  plotInView,
  setRange,
};
