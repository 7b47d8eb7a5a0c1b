// axe-core in each state a user meets the page in, its target-size rule among the others, and
// the page at a phone's width: no sideways scrolling, the Inspect box speaking of choosing files
// on a touch screen. axe's findings are kept as axe.json, the page in dark mode and at a
// phone's width as dark.png and phone.png.
"use strict";

const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { after, describe } = require("node:test");
const { folders, stepLimit, phone, desktop, session, openPage, check } = require("./browser.cjs");
const { generateValid, choose, inspectSaying } = require("./page.cjs");

const chromium = session();
const findings = {};  // axe's violations, by state
after(
    () => fs.writeFileSync(path.join(folders.keep, "axe.json"), JSON.stringify(findings, null, 1)));

// check STATE: axe-core finds no violation in the page as it is now. target-size (each target
// 24 by 24 CSS px, or that far from the next) is off by default; it is on here.
function axe(state, page) {
  check("axe: " + state, async () => {
    const source = fs.readFileSync(require.resolve("axe-core/axe.min.js"), "utf8");
    if (!await page().evaluate(() => typeof window.axe !== "undefined")) {
      await page().evaluate(source);
    }
    const violations = await page().evaluate(
        async () => (await window.axe.run(document, {
                      resultTypes: ["violations"],
                      rules: { "target-size": { enabled: true } }
                    })).violations.map((v) => ({
                                         id: v.id,
                                         impact: v.impact,
                                         nodes: v.nodes.map((n) => n.target.join(" ")),
                                       })));
    findings[state] = violations;
    assert.ok(
        violations.length === 0,
        violations.length + " violations: " +
            violations.map((v) => v.id + " (" + v.nodes.length + ": " + v.nodes[0] + ")")
                .join(", "));
  });
}

// Keeps a screenshot of the whole page as NAME, then closes it.
async function shotAndClose(page, name) {
  await page.screenshot({ path: path.join(folders.keep, name), fullPage: true });
  await page.close();
}

describe("on a desktop", () => {
  let page;
  after(() => page && page.close());
  check("open", async () => {
    page = await openPage(chromium.browser, chromium.served, { viewport: desktop });
  });
  axe("just loaded", () => page);
  check("Generate", () => generateValid(page));
  axe("after Generate", () => page);
  // The preview playing, as it does after Generate, and moved on by a frame.
  check("play", async () => {
    const first = await page.$eval("#frame", (e) => e.value);
    if (await page.$eval("#play", (e) => e.getAttribute("aria-pressed")) !== "true") {
      await page.click("#play");
    }
    await page
        .waitForFunction(
            (f) => document.getElementById("play").getAttribute("aria-pressed") === "true" &&
                document.getElementById("frame").value !== f,
            { timeout: stepLimit }, first)
        .catch(
            () => assert.fail(
                "the preview does not play: still at frame " + first + " after " + stepLimit +
                " ms"));
  });
  axe("preview playing", () => page);
  for (const [state, name, wanted] of [
           ["a damaged file", "MOVEMENT.DAT", "is a damaged data file"],
           ["a file that is not a data file", "notes.txt", "is not a data file"]]) {
    check("inspect " + name, async () => {
      if (await page.$eval("#play", (e) => e.getAttribute("aria-pressed")) === "true") {
        await page.click("#play");
      }
      await inspectSaying(page, name, wanted);
    });
    axe(state, () => page);
  }
});

describe("in dark mode", () => {
  let page;
  after(() => page && shotAndClose(page, "dark.png"));
  check("Generate", async () => {
    page = await openPage(chromium.browser, chromium.served, { viewport: desktop, scheme: "dark" });
    await generateValid(page);
  });
  axe("dark mode", () => page);
});

// At a phone's width, with a generated file and then a damaged one beside a fresh one.
describe("on a phone", () => {
  let page;
  after(() => page && shotAndClose(page, "phone.png"));
  check("Generate and inspect", async () => {
    page = await openPage(chromium.browser, chromium.served, { viewport: phone });
    await generateValid(page);
    await choose(page, "MOVEMENT.DAT", "FRESH.DAT");
  });
  axe("phone width", () => page);
  check("no sideways scrolling", async (t) => {
    const seen = await page.evaluate((width) => {
      const root = document.documentElement;
      const shown = (s) => getComputedStyle(document.querySelector(s)).display !== "none";
      const wide = [];  // what sticks out
      for (const e of document.querySelectorAll("body *")) {
        const right = e.getBoundingClientRect().right;
        if (right > width) wide.push((e.id ? "#" + e.id : e.tagName) + " to " + right.toFixed(0));
      }
      return {
        overflow: root.scrollWidth - root.clientWidth,
        wide,
        touch: shown(".touch-only"),
        pointer: shown(".pointer-only")
      };
    }, phone.width);
    assert.ok(
        seen.overflow <= 0,
        "the page scrolls " + seen.overflow + " px sideways at " + phone.width +
            " px: " + seen.wide.slice(0, 4).join(", "));
    assert.ok(
        seen.touch && !seen.pointer, "the Inspect box speaks of dropping files on a touch screen");
    t.diagnostic(
        "no sideways scrolling at " + phone.width + "x" + phone.height +
        ", choosing files on a touch screen");
  });
});
