// A new build of the page, served by the README's `python3 -m http.server` after an earlier
// one: its service worker must fetch the new files past the browser's HTTP cache, the page
// must say that the new build is ready, and after the reload it offers the new build runs
// and the earlier build's cache is gone.
"use strict";

const assert = require("node:assert");
const { execFileSync, spawn } = require("node:child_process");
const fs = require("node:fs");
const path = require("node:path");
const { after } = require("node:test");
const { folders, stepLimit, launch, openPage, whenReady, check } = require("./browser.cjs");

const root = path.join(__dirname, "..", "..");
const work = path.join(folders.work, "update");
const site = path.join(work, "site");
const later = path.join(work, "later");
const dayAgo = new Date(Date.now() - 24 * 3600 * 1000);
const mark = "later build";

let server, browser;
after(async () => {
  if (browser) await browser.close();
  if (server) server.kill();
});

// The cache name and the files of a build's sw.js.
function workerOf(dir) {
  const worker = fs.readFileSync(path.join(dir, "sw.js"), "utf8");
  const named = /const cacheName = "yuxplasm-(.+)-[0-9a-f]{16}"/.exec(worker);
  const listed = /const files = \[([^\]]*)\]/.exec(worker);
  assert.ok(named && listed, dir + "/sw.js names no cache or no files");
  return {
    name: /const cacheName = "([^"]+)"/.exec(worker)[1],
    version: named[1],
    files: JSON.parse("[" + listed[1] + "]"),
  };
}

// The page as built, copied to DIR, its files dated DATE.
function copyPage(dir, date) {
  fs.rmSync(dir, { recursive: true, force: true });
  fs.cpSync(folders.page, dir, { recursive: true });
  for (const name of fs.readdirSync(dir)) fs.utimesSync(path.join(dir, name), date, date);
}

// The later build: page.js marks the page, and its worker is written again as a build writes
// it, under the cache name its new content gives.
function makeLaterBuild() {
  copyPage(later, new Date());
  fs.appendFileSync(
      path.join(later, "page.js"),
      "\ndocument.documentElement.dataset.build = " + JSON.stringify(mark) + ";\n");
  const built = workerOf(later);
  execFileSync("cmake", [
    "-DDIR=" + later, "-DVERSION=" + built.version, "-DFILES=" + built.files.join(","),
    "-DTEMPLATE=" + path.join(root, "web", "sw.js.in"), "-DOUTPUT=" + path.join(later, "sw.js"),
    "-P", path.join(root, "web", "worker.cmake")
  ]);
  return workerOf(later);
}

// The README's server on SITE, at a port the system picks; its URL.
function serveWithPython() {
  server = spawn(
      "python3", ["-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", site],
      { stdio: ["ignore", "pipe", "ignore"] });
  return new Promise((resolve, reject) => {
    let said = "";
    server.stdout.on("data", (chunk) => {
      said += chunk;
      const port = /port (\d+)/.exec(said);
      if (port) resolve("http://127.0.0.1:" + port[1] + "/");
    });
    server.on("exit", (status) => reject(new Error("python3 -m http.server exited: " + status)));
  });
}

const build = (page) => page.evaluate(() => document.documentElement.dataset.build || "");
const cached = (page) => page.evaluate(async () => {
  const found = {};
  for (const name of await caches.keys()) {
    const pageScript = await (await caches.open(name)).match("page.js");
    found[name] = pageScript ? await pageScript.text() : "";
  }
  return found;
});

check("update", async (t) => {
  const first = workerOf(folders.page);
  const second = makeLaterBuild();
  assert.notStrictEqual(
      second.name, first.name, "the later build's cache has the earlier one's name");
  copyPage(site, dayAgo);
  const url = await serveWithPython();
  browser = await launch(fs.mkdtempSync(path.join(folders.work, "profile-")));
  const page = await openPage(browser, url);
  await page
      .waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: stepLimit })
      .catch(() => assert.fail("no service worker controls the page after " + stepLimit + " ms"));

  // The later build replaces the earlier one's files, which the browser keeps from its visit.
  for (const name of fs.readdirSync(later))
    fs.copyFileSync(path.join(later, name), path.join(site, name));
  await page.reload({ timeout: stepLimit });
  await whenReady(page);
  await page.waitForSelector("#update button", { timeout: stepLimit })
      .catch(
          () => assert.fail(
              "the page does not say that a new build is ready after " + stepLimit + " ms"));
  const said = await page.$eval("#update", (e) => e.textContent);
  assert.strictEqual(await build(page), "", "the later build ran before the page offered it");

  await Promise.all([page.waitForNavigation({ timeout: stepLimit }), page.click("#update button")]);
  await whenReady(page);
  assert.strictEqual(await build(page), mark, "after the reload the page runs the earlier build");
  const caches = await cached(page);
  assert.deepStrictEqual(
      Object.keys(caches), [second.name],
      "the caches are " + Object.keys(caches).join(", ") + ", not the later build's " +
          second.name + " alone");
  assert.ok(
      caches[second.name].includes(mark),
      "the later build's cache holds the earlier build's page.js");
  t.diagnostic(
      "over python3 -m http.server, with the earlier build's files a day old: \"" + said +
      "\", then the later build runs from " + second.name + " alone");
});
