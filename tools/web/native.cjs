// The native programs' word on what the page makes: their data file for a seed time, their
// reports and exports, and where the page's differ from them.
"use strict";

const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { spawnSync } = require("node:child_process");
const { folders } = require("./browser.cjs");

// Each export's key, the native inspector's option and the name the page downloads it as.
const exportOptions = {
  png: "--png",
  gpl: "--gpl",
  h: "--c-header",
  inc: "--asm",
  mjs: "--js",
  animation: "--animation"
};
const exportName = (kind) => kind === "animation" ? "plasma-animation.png" : "plasma." + kind;
const freshName = "FRESH.DAT";

// Runs a native program; its status and output, or a failure when it cannot run or hangs.
function runNative(program, args, options = {}) {
  const result = spawnSync(
      path.join(folders.native, program), args, { timeout: 60000, encoding: "utf8", ...options });
  if (result.error) assert.fail(program + " did not run: " + result.error.message);
  return result;
}

function firstDifference(a, b) {
  const n = Math.min(a.length, b.length);
  for (let k = 0; k < n; ++k)
    if (a[k] !== b[k]) return "at offset " + k;
  return "in length: " + b.length + " bytes, not " + a.length;
}

// The first line where two texts differ, both ways, on one line.
function lineDifference(expected, found) {
  const a = expected.split("\n"), b = found.split("\n");
  let k = 0;
  while (k < a.length && a[k] === b[k]) ++k;
  return "line " + (k + 1) + " is " + JSON.stringify(b[k]) + ", not " + JSON.stringify(a[k]);
}

function sameBytes(expected, found, what = "bytes") {
  assert.ok(
      expected.equals(found),
      what + " differ from the native program's " + firstDifference(expected, found));
}

// The native programs' view of the cases: each file's report, and the fresh file's exports.
function nativeExpectations() {
  const reports = {};
  for (const name of fs.readdirSync(folders.cases)) {
    const run = runNative("yuxplasm-inspect", ["--", name], { cwd: folders.cases });
    assert.ok(
        run.status === 0 || run.status === 1,
        "the native inspector on " + name + ": status " + run.status + ": " + run.stderr);
    reports[name] = run.stdout;
  }
  const exportsDir = fs.mkdtempSync(path.join(folders.work, "native-exports-"));
  const args = [];
  for (const [kind, option] of Object.entries(exportOptions)) {
    args.push(option, path.join(exportsDir, exportName(kind)));
  }
  const run = runNative("yuxplasm-inspect", [...args, path.join(folders.cases, freshName)]);
  assert.strictEqual(run.status, 0, "the native exports: status " + run.status + ": " + run.stderr);
  const exports = {};
  for (const kind of Object.keys(exportOptions)) {
    exports[kind] = fs.readFileSync(path.join(exportsDir, exportName(kind)));
  }
  return { reports, exports };
}

// The native generator's run with SOURCE_DATE_EPOCH set to SEED_TIME, in a folder of its own.
function generatorRun(seedTime) {
  const dir = fs.mkdtempSync(path.join(folders.work, "native-run-"));
  const run =
      runNative("yuxplasm", [], { cwd: dir, env: {...process.env, SOURCE_DATE_EPOCH: seedTime } });
  run.file = path.join(dir, "YUXSPLASM.DAT");
  return run;
}

// The native generator's file for a SOURCE_DATE_EPOCH.
function nativeFile(seedTime) {
  const run = generatorRun(seedTime);
  assert.strictEqual(
      run.status, 0, "the native generator: status " + run.status + ": " + run.stderr);
  return fs.readFileSync(run.file);
}

// The native inspector's report on a file of these bytes named YUXSPLASM.DAT, at a second.
function nativeReportAt(bytes, second) {
  const dir = fs.mkdtempSync(path.join(folders.work, "native-report-"));
  const file = path.join(dir, "YUXSPLASM.DAT");
  fs.writeFileSync(file, bytes);
  fs.utimesSync(file, second, second);
  return runNative("yuxplasm-inspect", ["YUXSPLASM.DAT"], { cwd: dir }).stdout;
}

module.exports = {
  exportOptions,
  exportName,
  freshName,
  lineDifference,
  sameBytes,
  nativeExpectations,
  generatorRun,
  nativeFile,
  nativeReportAt,
};
