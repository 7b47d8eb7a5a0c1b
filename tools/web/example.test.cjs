// The web example, examples/web/index.html, in Chromium over HTTP: the frame it shows at
// #frame=N must be the native preview_frame's pixel for pixel, of a fresh file and of one whose
// records leave the grid; its screenshot must be its own frame; it must play; and a missing or
// short plasma.mjs must be said to be so.
"use strict";

const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { spawnSync } = require("node:child_process");
const { after, before } = require("node:test");
const { folders, stepLimit, serve, launch, check } = require("./browser.cjs");

const exampleDir = path.join(__dirname, "..", "..", "examples", "web");
const frames = [0, 1, 69, 5000, 9999];
// Records of the frames compared whose points leave the grid: record, lead, offset.
const offGrid = [
  [1, -32768, -32768],  // both points above the grid's first row
  [69, 32767, 32767],   // both below its last
  [5000, 0, -1],        // the second point on row -1, column 319
  [9999, 31999, 0],     // row 99, column 319
];
const width = 320, height = 200;
const ppmHeader = "P6\n" + width + " " + height + "\n255\n";

function runNative(program, args) {
  const run =
      spawnSync(path.join(folders.native, program), args, { timeout: 60000, maxBuffer: 1 << 24 });
  if (run.error) assert.fail(program + " did not run: " + run.error.message);
  return run;
}

// The pixels of a binary PPM as RGB, the header checked.
function ppmPixels(ppm, what) {
  assert.strictEqual(
      ppm.subarray(0, ppmHeader.length).toString("latin1"), ppmHeader,
      what + " is not a 320 x 200 PPM");
  return ppm.subarray(ppmHeader.length);
}

// Where two RGB pictures first differ, with both colours.
function sameFrame(expected, found, what) {
  assert.strictEqual(
      found.length, expected.length, what + ": " + found.length + " bytes of pixels");
  for (let k = 0; k < expected.length; k += 3) {
    if (expected.compare(found, k, k + 3, k, k + 3) !== 0) {
      const colour = (rgb) => [...rgb.subarray(k, k + 3)].join(" ");
      assert.fail(
          what + ": pixel (" + (k / 3) % width + ", " + Math.floor(k / 3 / width) + ") is " +
          colour(found) + ", not " + colour(expected));
    }
  }
}

// A folder holding the example as a user sets it up: index.html, and plasma.mjs when a
// function gives its text.
function exampleFolder(name, module) {
  const dir = path.join(folders.work, "example-" + name);
  fs.mkdirSync(dir, { recursive: true });
  fs.copyFileSync(path.join(exampleDir, "index.html"), path.join(dir, "index.html"));
  if (module) fs.writeFileSync(path.join(dir, "plasma.mjs"), module(dir));
  return dir;
}

// The inspector's JavaScript export of a data file.
function exported(dataFile) {
  return (dir) => {
    const out = path.join(dir, "exported.mjs");
    const run = runNative("yuxplasm-inspect", ["--js", out, dataFile]);
    assert.ok(run.status === 0 || run.status === 1, "yuxplasm-inspect --js: " + run.stderr);
    return fs.readFileSync(out);
  };
}

const fresh = path.join(folders.cases, "FRESH.DAT");
const offGridFile = path.join(folders.work, "OFFGRID.DAT");
const sites = {};
let browser, page;
const troubles = [];

before(async () => {
  const bytes = fs.readFileSync(fresh);
  for (const [record, lead, offset] of offGrid) {
    bytes.writeInt16LE(lead, 4 * record);
    bytes.writeInt16LE(offset, 4 * record + 2);
  }
  fs.writeFileSync(offGridFile, bytes);
  const folderOf = {
    fresh: exampleFolder("fresh", exported(fresh)),
    offGrid: exampleFolder("off-grid", exported(offGridFile)),
    missing: exampleFolder("missing", null),
    short: exampleFolder(
        "short",
        () => "export const movement = new Int16Array(19998);\n" +
            "export const palette = new Uint8Array(3072);\n"),
  };
  for (const [name, dir] of Object.entries(folderOf)) {
    sites[name] = await serve(dir);
    sites[name].url = "http://127.0.0.1:" + sites[name].address().port + "/index.html";
  }
  browser = await launch(fs.mkdtempSync(path.join(folders.work, "profile-")));
  page = await browser.newPage();
  page.on("pageerror", (error) => troubles.push("page error: " + error.message));
  page.on("console", (message) => {
    if (message.type() === "error" || message.type() === "warn") {
      troubles.push("console " + message.type() + ": " + message.text());
    }
  });
}, { timeout: stepLimit });

after(async () => {
  if (browser) await browser.close();
  for (const site of Object.values(sites)) site.close();
});

// Frame n as the example shows it at index.html#frame=n of a site, read off its canvas as RGB.
async function shownFrame(site, n) {
  await page.goto("about:blank");
  await page.goto(sites[site].url + "#frame=" + n, { timeout: stepLimit });
  await page.waitForFunction(
      (k) => document.getElementById("screen").dataset.frame === String(k), { timeout: stepLimit },
      n);
  const rgba = Buffer.from(await page.evaluate(() => {
    const canvas = document.getElementById("screen");
    return Array.from(canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data);
  }));
  const rgb = Buffer.alloc(width * height * 3);
  for (let k = 0; k < width * height; ++k) rgba.copy(rgb, 3 * k, 4 * k, 4 * k + 3);
  return rgb;
}

function previewFrame(dataFile, n) {
  const run = runNative("preview_frame", [dataFile, String(n)]);
  assert.strictEqual(run.status, 0, "preview_frame: " + run.stderr);
  return ppmPixels(run.stdout, "preview_frame's frame " + n);
}

for (const [site, dataFile, what] of [
         ["fresh", fresh, "a fresh file"],
         ["offGrid", offGridFile, "a file whose records leave the grid"]]) {
  check("the web example's frames of " + what, async (t) => {
    for (const n of frames) {
      sameFrame(previewFrame(dataFile, n), await shownFrame(site, n), "frame " + n);
    }
    assert.deepStrictEqual(troubles, []);
    t.diagnostic("frames " + frames.join(", ") + " are the preview's pixel for pixel");
  });
}

check("the web example's screenshot", async (t) => {
  const shots = fs.readdirSync(exampleDir).filter((name) => name.endsWith(".png"));
  assert.strictEqual(shots.length, 1, "examples/web holds " + shots.length + " PNGs, not one");
  const asked = /^plasma-web-(\d+)\.png$/.exec(shots[0]);
  assert.ok(asked, shots[0] + " is not named plasma-web-N.png");
  const decoded = runNative("png_pixels", [path.join(exampleDir, shots[0])]);
  assert.strictEqual(decoded.status, 0, "png_pixels: " + decoded.stderr);
  sameFrame(
      await shownFrame("fresh", Number(asked[1])), ppmPixels(decoded.stdout, shots[0]), shots[0]);
  t.diagnostic(shots[0] + " is the example's frame " + asked[1]);
});

check("the web example plays", async (t) => {
  await page.goto(sites.fresh.url, { timeout: stepLimit });
  const shown = [];
  for (let k = 0; k < 3; ++k) {
    await page.waitForFunction((last) => {
      const frame = document.getElementById("screen").dataset.frame;
      return frame !== undefined && frame !== last;
    }, { timeout: stepLimit }, shown.at(-1));
    shown.push(await page.$eval("#screen", (canvas) => canvas.dataset.frame));
  }
  assert.ok(
      shown.every((n, k) => k === 0 || Number(n) > Number(shown[k - 1])),
      "the frames shown go " + shown.join(", "));
  await page.screenshot({ path: path.join(folders.work, "web-check-example.png") });
  assert.deepStrictEqual(troubles, []);
  t.diagnostic("frames " + shown.join(", ") + " in turn");
});

for (const [site, said] of [["missing", "plasma.mjs could not be loaded beside this page"], [
       "short",
       "plasma.mjs holds 19998 movement values and 3072 palette values, not a data " +
           "file's 20000 and 3072."
     ]]) {
  check("the web example with a " + site + " plasma.mjs", async (t) => {
    troubles.length = 0;
    await page.goto(sites[site].url, { timeout: stepLimit });
    await page.waitForSelector("#message:not([hidden])", { timeout: stepLimit });
    const message = await page.$eval("#message", (p) => p.textContent);
    assert.ok(message.startsWith(said), "the page says: " + message);
    assert.ok(await page.$eval("#screen", (canvas) => canvas.hidden), "the canvas still shows");
    t.diagnostic("it says: " + message.slice(0, 80));
  });
}
