// Lighthouse, mobile, three runs over HTTP, each in a new tab with the origin's storage cleared:
// accessibility, best practices and SEO 100 in each, and a median performance of 95 or more.
// Each report is kept as lighthouse-N.json.
"use strict";

const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { pathToFileURL } = require("node:url");
const { folders, session, check } = require("./browser.cjs");

const runs = 3;
const perfectCategories = ["accessibility", "best-practices", "seo"];
const medianPerformance = 95;
const runLimit = 120000;  // ms, for one run on a busy machine

// The preview, which plays as the page opens, stays still: a Chromium asked for reduced motion,
// as some users ask for it. Frames drawn over Lighthouse's whole run on a four-times slowed
// CPU, on a machine that other work shares, are long tasks it counts; use.test.cjs holds each
// frame's own work under 50 ms instead.
const chromium = session(["--force-prefers-reduced-motion"]);
const performance = [];

for (let run = 1; run <= runs; ++run) {
  check("Lighthouse run " + run, async (t) => {
    const { default: lighthouse } = await import(pathToFileURL(require.resolve("lighthouse")).href);
    const port = Number(new URL(chromium.browser.wsEndpoint()).port);
    const result = await lighthouse(chromium.served, {
      port,
      output: "json",
      logLevel: "error",
      onlyCategories: ["performance", ...perfectCategories]
    });
    assert.ok(result && result.lhr, "Lighthouse gave no report");
    fs.writeFileSync(path.join(folders.keep, "lighthouse-" + run + ".json"), result.report);
    const { categories, audits, runtimeError } = result.lhr;
    assert.ok(!runtimeError, runtimeError && runtimeError.code + ": " + runtimeError.message);
    const scores = {};
    for (const [id, category] of Object.entries(categories)) {
      scores[id] = Math.round(category.score * 100);
    }
    for (const id of perfectCategories) {
      const failing = categories[id]
                          .auditRefs
                          .filter(
                              (ref) => ref.weight > 0 && audits[ref.id].score !== null &&
                                  audits[ref.id].score < 1)
                          .map((ref) => ref.id);
      assert.strictEqual(
          scores[id], 100, id + " " + scores[id] + ", not 100: " + failing.join(", "));
    }
    performance.push(scores.performance);
    t.diagnostic(Object.entries(scores).map(([id, score]) => id + " " + score).join(", "));
  }, { timeout: runLimit });
}

check("Lighthouse performance", async (t) => {
  const median = [...performance].sort((a, b) => a - b)[Math.floor(runs / 2)];
  assert.ok(
      median >= medianPerformance,
      "median " + median + " over " + performance.join(", ") + ", not " + medianPerformance +
          " or more");
  t.diagnostic("median " + median + " over " + performance.join(", "));
});
