// The page offline after one visit over HTTP, and installable: its service worker keeps its
// files, and Chromium finds nothing against installing it.
"use strict";

const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { folders, stepLimit, session, openPage, whenReady, check } = require("./browser.cjs");
const { generateValid, inspectSaying } = require("./page.cjs");

const chromium = session();
let page;

// After one visit the service worker keeps the page's files in the cache named in sw.js; with
// the network off, the page loads from there, generates and inspects.
check("offline", async (t) => {
  page = await openPage(chromium.browser, chromium.served);
  const worker = fs.readFileSync(path.join(folders.page, "sw.js"), "utf8");
  const named = /const cacheName = "([^"]+)"/.exec(worker);
  const listed = /const files = \[([^\]]*)\]/.exec(worker);
  assert.ok(named && listed, "sw.js names no cache or no files");
  const files = JSON.parse("[" + listed[1] + "]");
  await page
      .waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: stepLimit })
      .catch(() => assert.fail("no service worker controls the page after " + stepLimit + " ms"));
  const caches = await page.evaluate(async () => {
    const found = {};
    for (const name of await caches.keys()) {
      found[name] = (await (await caches.open(name)).keys()).length;
    }
    return found;
  });
  assert.ok(
      JSON.stringify(caches) === JSON.stringify({ [named[1]]: files.length }),
      "the caches hold " + JSON.stringify(caches) + ", not " + files.length + " files in " +
          named[1]);
  await page.setOfflineMode(true);
  const response = await page.reload({ timeout: stepLimit });
  await whenReady(page);
  assert.ok(
      response && response.fromServiceWorker(), "the reload did not come from the service worker");
  await generateValid(page);
  await inspectSaying(page, "FRESH.DAT", "is a valid data file");
  // Offline, the page's one failed request would be a file it forgot to cache: `check` fails
  // on it.
  t.diagnostic(
      "with the network off, the page reloads from " + named[1] + " (" + files.length +
      " files), generates and inspects");
});

// Chromium's own verdict on installing the page, given its manifest and service worker.
check("installable", async (t) => {
  const session = await page.createCDPSession();
  const manifest = await session.send("Page.getAppManifest");
  assert.ok(
      manifest.errors.length === 0,
      "the manifest has errors: " + manifest.errors.map((e) => e.message).join("; "));
  const { installabilityErrors } = await session.send("Page.getInstallabilityErrors");
  assert.ok(
      installabilityErrors.length === 0, installabilityErrors.map((e) => e.errorId).join(", "));
  await page.close();
  t.diagnostic("no installability error, manifest " + path.basename(manifest.url));
});
