// The page over HTTP from 127.0.0.1 and from file:// against the native programs: the data file
// it generates, its refusals, its report on each file of the cases and every export. Its files
// for the pinned seed times are left in the work folder as page-SECONDS.dat, and its look after
// inspecting a fresh file as web-check.png.
"use strict";

const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { after, before, describe } = require("node:test");
const { folders, stepLimit, session, openPage, check } = require("./browser.cjs");
const { text, attribute, bytesAt, exportBytes, generate, choose, drop } = require("./page.cjs");
const {
  exportOptions,
  exportName,
  freshName,
  lineDifference,
  sameBytes,
  nativeExpectations,
  generatorRun,
  nativeFile,
  nativeReportAt,
} = require("./native.cjs");

const pinnedSeedTimes = ["4323283200", "1700000000"];  // 2107, beyond a 32-bit time_t; 2023
const refusedSeedTimes = ["12x", " 1", "+1", "1.5", "0x10", "9223372036854775808", "\u00e9"];
const caseNames = fs.readdirSync(folders.cases).sort();

const chromium = session();
let expected;
before(() => {
  expected = nativeExpectations();
});

// A generated file's report is the native inspector's on the same bytes dated at its seed
// time (a second of the run, for the clock's), and it names the command the page offers
// beside it to make the same file again.
async function checkGeneratedReport(page, bytes, run, seedTime) {
  const report = await text(page, "#report");
  const seconds = [];
  if (seedTime) seconds.push(Number(seedTime));
  for (let second = run.first; !seedTime && second <= run.last; ++second) seconds.push(second);
  const at = seconds.find((second) => nativeReportAt(bytes, second) === report);
  assert.ok(
      at !== undefined,
      "the report is not the native inspector's for the file dated " + seconds[0] +
          (seconds.length > 1 ? " to " + seconds[seconds.length - 1] : "") + ": " +
          lineDifference(nativeReportAt(bytes, seconds[0]), report));
  const command = (await text(page, "#again-command"));
  assert.ok(
      report.includes("to write this file again: " + command + "\n") &&
          command === "SOURCE_DATE_EPOCH=" + at + " yuxplasm",
      "the page offers " + JSON.stringify(command) + " beside a report dated " + at);
}

for (const how of ["HTTP", "file://"]) {
  describe(how, () => {
    let page;
    after(async () => {
      if (page && how === "HTTP") {
        await page.screenshot({ path: path.join(folders.work, "web-check.png"), fullPage: true });
      }
      if (page) await page.close();
    });

    check("load", async (t) => {
      const url = how === "HTTP" ? chromium.served : chromium.opened;
      // The checks read the bytes behind the page's links with fetch(), which the page's own
      // Content-Security-Policy refuses them; policy.test.cjs checks the page under it.
      page = await openPage(chromium.browser, url, { bypassCSP: true });
      const ready = await page.evaluate(() => performance.now());
      t.diagnostic(
          "the page loads from " + url + ", taking input within " + ready.toFixed(0) +
          " ms of the request");
    });

    for (const seedTime of pinnedSeedTimes) {
      check("generate with seed time " + seedTime, async (t) => {
        const run = await generate(page, seedTime);
        assert.ok(run.status.includes("valid data file"), "the page says: " + run.status);
        const bytes = await bytesAt(page, "#download-data", "href");
        sameBytes(nativeFile(seedTime), bytes);
        fs.writeFileSync(path.join(folders.work, "page-" + seedTime + ".dat"), bytes);
        assert.strictEqual(
            await attribute(page, "#download-data", "download"), "YUXSPLASM.DAT",
            "the download is not named YUXSPLASM.DAT");
        await checkGeneratedReport(page, bytes, run, seedTime);
        t.diagnostic("the native bytes, in " + run.took + " ms (" + run.status + ")");
      });
    }

    check("generate from the clock", async (t) => {
      const run = await generate(page, "");
      const bytes = await bytesAt(page, "#download-data", "href");
      const seed = / from seed (\d+)\n/.exec(await text(page, "#report"));
      const seconds = [];
      for (let second = run.first; second <= run.last; ++second) seconds.push(second % 65536);
      assert.ok(
          seed && seconds.includes(Number(seed[1])),
          "the seed is not the clock's from " + run.first + " to " + run.last);
      sameBytes(nativeFile(String(run.first)).subarray(0, 43072), bytes.subarray(0, 43072));
      await checkGeneratedReport(page, bytes, run);
      t.diagnostic("seed " + seed[1] + ", in " + run.took + " ms");
    });

    check("malformed seed times", async () => {
      for (const seedTime of refusedSeedTimes) {
        const refusal = generatorRun(seedTime);
        const what = "seed time " + JSON.stringify(seedTime) + ": ";
        assert.strictEqual(refusal.status, 255, what + "the native generator did not refuse it");
        const said = (await generate(page, seedTime)).status;
        assert.strictEqual(
            said, refusal.stderr,
            what + "the page says " + JSON.stringify(said) + ", not " +
                JSON.stringify(refusal.stderr));
        assert.strictEqual(
            await attribute(page, "#download-data", "href"), null,
            what + "a refused seed time still offers a file");
      }
    });

    // A file generated first: its download must go once another file is inspected.
    check("generate before inspecting", async () => {
      await generate(page, pinnedSeedTimes[0]);
      assert.notStrictEqual(
          await attribute(page, "#download-data", "href"), null, "no generated file is offered");
    });

    for (const name of caseNames) {
      // DROPPED.DAT is dropped on the page; the others are chosen.
      check("inspect " + name, async (t) => {
        const started = Date.now();
        const status = await (name === "DROPPED.DAT" ? drop : choose)(page, name);
        const took = Date.now() - started;
        assert.strictEqual(
            await attribute(page, "#download-data", "href"), null,
            "#download-data still offers the generated file");
        const report = await text(page, "#report");
        assert.ok(
            report === expected.reports[name],
            "the report differs from the native inspector's: " +
                lineDifference(expected.reports[name], report));
        const whole = !expected.reports[name].includes("but a data file is exactly");
        assert.ok(whole || status === name + " is not a data file.", "the page says: " + status);
        for (const kind of Object.keys(exportOptions)) {
          const offered = await attribute(page, "#download-" + kind, "href") !== null;
          assert.strictEqual(
              offered, whole, "the ." + kind + " export is " + (offered ? "" : "not ") + "offered");
        }
        t.diagnostic("the native report, in " + took + " ms");
      });
    }

    check("exports of " + freshName, async () => {
      await choose(page, freshName);
      for (const kind of Object.keys(exportOptions)) {
        const name = await attribute(page, "#download-" + kind, "download");
        assert.strictEqual(
            name, exportName(kind),
            "#download-" + kind + " is named " + name + ", not " + exportName(kind));
        sameBytes(expected.exports[kind], await exportBytes(page, kind), name);
      }
      // The picture is made once its place comes into view.
      await page.$eval("#exports", (e) => e.scrollIntoView());
      await page.waitForFunction(
          () => document.getElementById("picture").complete &&
              document.getElementById("picture").hasAttribute("src"),
          { timeout: stepLimit });
      sameBytes(
          expected.exports.png, await bytesAt(page, "#picture", "src"), "the picture's bytes");
      const shown =
          await page.$eval("#picture", (e) => e.complete && e.naturalWidth + "x" + e.naturalHeight);
      assert.strictEqual(shown, "1024x248", "the picture shows as " + shown);
      await page.$eval("#seed-time", (e) => {
        e.value = "";
      });
    });
  });
}
