// The page as a user feels it, over HTTP: no task that blocks it for long after any action,
// the report at once, the preview playing in the first screen, playback that keeps time or
// shows every record, the palette's cursor under the pointer, exports made when asked for
// (the animation in short tasks, saying how far it is), the command that makes the file shown
// again as its report gives it, links whose seed time the programs refuse, names quoted as the
// report quotes them, and verdicts in colour and in words.
"use strict";

const assert = require("node:assert");
const fs = require("node:fs");
const { folders, stepLimit, phone, session, openPage, whenReady, check } = require("./browser.cjs");
const {
  text,
  attribute,
  pause,
  statusAfter,
  generate,
  choose,
  pixelsOf,
  plotInView,
  makeExport,
  exportBytes
} = require("./page.cjs");
const { exportOptions, freshName, sameBytes, nativeExpectations, generatorRun } =
    require("./native.cjs");

const taskLimit = 50;                  // ms: the longest main-thread task a user does not feel
const reportLimit = 100;               // ms: from an action to its report
const openingSeedTime = "1700000000";  // the file the page plays as it opens
const bidiName = "a\u202Etad.DAT";     // a valid file, named with a right-to-left override
const screens = {
  desktop: { width: 1280, height: 800 },
  phone: {...phone, height: 844 }
};

const chromium = session();
let page, expected;

// The longest task of the page's main thread while ACTION runs and for SETTLE ms after, from
// a DevTools trace: its thread time, the page's own work, which other programs on a busy
// machine do not lengthen as they lengthen its wall time; both in ms.
async function longestTask(action, settle = 400) {
  await page.tracing.start({ categories: ["disabled-by-default-devtools.timeline"] });
  await action();
  await pause(settle);
  const events = JSON.parse(Buffer.from(await page.tracing.stop()).toString()).traceEvents;
  // The page's renderer: the process of its frames as the trace starts and as it navigates.
  const started = events.find((e) => e.name === "TracingStartedInBrowser");
  const pids = new Set(started.args.data.frames.map((f) => f.processId));
  for (const e of events)
    if (e.name === "FrameCommittedInBrowser") pids.add(e.args.data.processId);
  const main = new Set(events
                           .filter(
                               (e) => e.name === "thread_name" && pids.has(e.pid) &&
                                   e.args.name === "CrRendererMain")
                           .map((e) => e.pid + ":" + e.tid));
  const tasks =
      events.filter((e) => e.name === "RunTask" && e.ph === "X" && main.has(e.pid + ":" + e.tid));
  assert.ok(tasks.length > 0, "the trace holds no task of the page's main thread");
  const thread = Math.max(...tasks.map((e) => (e.tdur || 0) / 1000));
  const wall = Math.max(...tasks.map((e) => e.dur / 1000));
  return { thread, said: thread.toFixed(0) + " (" + wall.toFixed(0) + " wall)" };
}

// The tab the checks share, opened by the first; each check starts here.
async function opened() {
  if (page) return;
  expected = nativeExpectations();
  page = await openPage(chromium.browser, chromium.served, { bypassCSP: true });
}

async function reload(viewport = screens.desktop, motion = "no-preference") {
  await page.emulateMediaFeatures([{ name: "prefers-reduced-motion", value: motion }]);
  await page.setViewport(viewport);
  await page.reload({ timeout: stepLimit });
  await whenReady(page);
  await page.waitForFunction(
      () => document.getElementById("status").getAttribute("aria-busy") === "false",
      { timeout: stepLimit });
}

const frameShown = () => page.$eval("#frame", (e) => Number(e.value));

check("the longest task while the page loads and plays", async (t) => {
  await opened();
  const load = await longestTask(() => reload());
  const play = await longestTask(() => pause(500), 500);
  t.diagnostic("longest task loading " + load.said + " ms, playing " + play.said + " ms");
  assert.ok(load.thread <= taskLimit, "loading took a task of " + load.thread.toFixed(0) + " ms");
  assert.ok(play.thread <= taskLimit, "playing took a task of " + play.thread.toFixed(0) + " ms");
});

check("the longest task after Generate, after one file and after ten", async (t) => {
  await opened();
  const generated = await longestTask(() => generate(page, ""));
  const one = await longestTask(() => choose(page, freshName));
  const names = fs.readdirSync(folders.cases).filter((n) => n.endsWith(".DAT")).sort().slice(0, 10);
  assert.strictEqual(names.length, 10, "ten data files among the cases");
  const ten = await longestTask(() => choose(page, ...names));
  t.diagnostic(
      "longest task after Generate " + generated.said + " ms, after one file " + one.said +
      " ms, after ten " + ten.said + " ms");
  for (const [what, measured] of [["Generate", generated], ["one file", one], ["ten files", ten]]) {
    assert.ok(
        measured.thread <= taskLimit,
        "after " + what + " a task of " + measured.thread.toFixed(0) + " ms");
  }
});

check("the report within 100 ms of the action", async (t) => {
  await opened();
  const took = [];
  for (let k = 0; k < 3; ++k) {
    took.push(await page.evaluate(
        () => new Promise((resolve) => {
          const report = document.getElementById("report");
          const started = performance.now();
          new MutationObserver((changes, observer) => {
            if (!report.textContent.endsWith("valid data file\n")) return;
            observer.disconnect();
            resolve(performance.now() - started);
          }).observe(report, { childList: true, characterData: true, subtree: true });
          document.getElementById("seed-time").value =
              String(1700000000 + Math.floor(Math.random() * 1e6));
          document.getElementById("generate-form").requestSubmit();
        })));
  }
  t.diagnostic("the report " + took.map((ms) => ms.toFixed(0)).join(", ") + " ms after Generate");
  // The best of three: what other work on a shared machine adds, it adds to some runs only.
  const best = Math.min(...took);
  assert.ok(
      best <= reportLimit,
      "the report came " + best.toFixed(0) + " ms after Generate " +
          "at best of three");
});

// Each export made when its link is used, the native inspector's bytes.
check("exports made when their link is used", async () => {
  await opened();
  await choose(page, freshName);
  for (const kind of Object.keys(exportOptions)) {
    const before = await attribute(page, "#download-" + kind, "href");
    assert.ok(
        before !== null && !before.startsWith("blob:"),
        "the ." + kind + " export is made before its link is used: " + before);
  }
  const { exports } = expected;
  for (const kind of Object.keys(exportOptions)) {
    sameBytes(exports[kind], await exportBytes(page, kind), "the ." + kind + " export's bytes");
  }
});

// The animation, the largest export, made in tasks the page takes between others, saying how
// far it is; its bytes the native inspector's.
check("the longest task while the animation is made, and its progress in words", async (t) => {
  await opened();
  await choose(page, freshName);
  await page.$eval("#export-progress", (e) => {
    window.progressSeen = [];
    new MutationObserver(() => window.progressSeen.push(e.textContent))
        .observe(e, { childList: true, characterData: true, subtree: true });
  });
  const made = await longestTask(() => makeExport(page, "animation"), 200);
  const seen = await page.evaluate(() => window.progressSeen);
  t.diagnostic(
      "longest task while the animation is made " + made.said + " ms, in " + seen.length +
      " steps of progress");
  assert.ok(
      made.thread <= taskLimit,
      "making the animation took a task of " + made.thread.toFixed(0) + " ms");
  assert.ok(
      seen.some((said) => /^making the animation: frame [0-9]+ of 70$/.test(said)),
      "the page does not say how far the animation is: " + JSON.stringify(seen.slice(0, 3)));
  sameBytes(
      expected.exports.animation, await exportBytes(page, "animation"), "the animation's bytes");
});

check("another action stops the animation being made", async () => {
  await opened();
  await choose(page, freshName);
  await page.$eval("#download-animation", (link) => link.click());
  await page.waitForFunction(
      () => /^making the animation: frame/.test(
          document.getElementById("export-progress").textContent),
      { timeout: stepLimit });
  await generate(page, openingSeedTime);
  await pause(1500);
  assert.strictEqual(await text(page, "#export-progress"), "", "the animation is still made");
  const link = await attribute(page, "#download-animation", "href");
  assert.ok(
      !link.startsWith("blob:"), "the generated file is offered an animation it never asked for");
});

// The command the page gives to make the file shown again, and its link, as the report gives it.
const againCommand = /^to write this file again: (SOURCE_DATE_EPOCH=(-?[0-9]+) yuxplasm)/m;

check("one command to make the file shown again, the report's own", async () => {
  await opened();
  const shown = async (what) => {
    const line = againCommand.exec(await text(page, "#report"));
    assert.ok(line, what + ": the report gives no command to write it again");
    assert.strictEqual(
        await attribute(page, "#again", "hidden"), null, what + ": no command shown");
    assert.strictEqual(await text(page, "#again-command"), line[1], what);
    const link = await attribute(page, "#again-link", "href");
    assert.strictEqual(link, "#seed-time=" + line[2], what + ": the link");
  };
  await generate(page, openingSeedTime);
  await shown("generated");
  for (const name of [freshName, "LATE.DAT", "EARLY.DAT"]) {
    await choose(page, name);
    await shown(name);
  }
  for (const name of ["MOVEMENT.DAT", "SEED.DAT", "notes.txt"]) {
    await choose(page, name);
    assert.strictEqual(await attribute(page, "#again", "hidden"), "", name + " is given a command");
  }
});

for (const [name, viewport] of Object.entries(screens)) {
  check("the first screen at " + name + " size holds the playing preview", async () => {
    await opened();
    await reload(viewport);
    const seen = await page.evaluate(() => {
      const box = document.getElementById("preview").getBoundingClientRect();
      return {
        top: box.top,
        bottom: box.bottom,
        left: box.left,
        right: box.right,
        width: innerWidth,
        height: innerHeight
      };
    });
    assert.ok(
        seen.top >= 0 && seen.bottom <= seen.height && seen.left >= 0 && seen.right <= seen.width,
        "the preview is at " + JSON.stringify(seen));
    assert.strictEqual(await attribute(page, "#play", "aria-pressed"), "true", "not playing");
    const first = await frameShown();
    await pause(300);
    assert.notStrictEqual(await frameShown(), first, "the preview stays on record " + first);
    const status = await text(page, "#status");
    assert.ok(
        status.includes(openingSeedTime), "the page does not say which file it plays: " + status);
  });
}

check("prefers-reduced-motion starts the preview paused", async () => {
  await opened();
  await reload(screens.desktop, "reduce");
  assert.strictEqual(await attribute(page, "#play", "aria-pressed"), "false", "it plays");
  assert.ok((await text(page, "#frame-info")).startsWith("record 0:"), "not on record 0");
  await reload();
});

// The records passed in a time, measured in the page: the frame shown at two moments.
async function recordsIn(ms) {
  return page.evaluate(
      (span) => new Promise((resolve) => {
        const frame = () => Number(document.getElementById("frame").value);
        requestAnimationFrame((start) => {
          const first = frame();
          const seen = [first];
          const look = (time) => {
            seen.push(frame());
            if (time - start < span) requestAnimationFrame(look);
            else
              resolve({ passed: (frame() - first + 10000) % 10000, elapsed: time - start, seen });
          };
          requestAnimationFrame(look);
        });
      }),
      ms);
}

check("playback keeps time at the default rate and at a chosen one", async (t) => {
  await opened();
  await choose(page, freshName);
  for (const rate of ["70", "35"]) {
    await page.select("#speed", rate);
    if (await attribute(page, "#play", "aria-pressed") !== "true") await page.click("#play");
    const run = await recordsIn(3000);
    const due = Number(rate) * run.elapsed / 1000;
    const drawn = new Set(run.seen).size;
    t.diagnostic(
        rate + " records a second: " + run.passed + " in " + run.elapsed.toFixed(0) + " ms, " +
        drawn + " of them drawn; " + (await text(page, "#rate-reached")));
    assert.ok(
        Math.abs(run.passed - due) <= 2 + due * 0.05,
        "at " + rate + " records a second, " + run.passed + " records passed in " +
            run.elapsed.toFixed(0) + " ms, not " + due.toFixed(0));
  }
  await page.select("#speed", "70");
});

check("every-record mode shows consecutive records", async (t) => {
  await opened();
  await page.select("#speed", "every");
  if (await attribute(page, "#play", "aria-pressed") !== "true") await page.click("#play");
  const run = await recordsIn(3000);
  const steps = run.seen.slice(1).map((n, k) => (n - run.seen[k] + 10000) % 10000);
  const skipped = steps.filter((step) => step !== 1);
  t.diagnostic(
      run.passed + " records in " + run.elapsed.toFixed(0) + " ms, one a display frame; " +
      (await text(page, "#rate-reached")));
  assert.ok(
      skipped.length === 0 && steps.length > 30,
      "the records shown step by " + JSON.stringify(skipped.slice(0, 10)) +
          " between display frames");
  await page.select("#speed", "70");
});

check("the palette's cursor is the entry under the pointer", async () => {
  await opened();
  await plotInView(page, "palette-plot");
  const box = await (await page.$("#palette-plot")).boundingBox();
  for (const at of [0.3, 0.7]) {
    const x = box.width * at;
    await page.mouse.move(box.x + x, box.y + box.height / 2);
    // The cursor: the column of the plot with the most pixels of the text's colour in its middle.
    const cursor = await page.$eval("#palette-plot", (canvas, pixels) => {
      const want = getComputedStyle(document.documentElement).getPropertyValue("--text").trim();
      const rgb = [1, 3, 5].map((k) => parseInt(want.slice(k, k + 2), 16));
      const data = eval(pixels)(canvas);
      const counts = new Array(canvas.width).fill(0);
      for (let y = Math.floor(canvas.height * 0.3); y < canvas.height * 0.7; ++y) {
        for (let x = 0; x < canvas.width; ++x) {
          const k = 4 * (y * canvas.width + x);
          if (Math.abs(data[k] - rgb[0]) + Math.abs(data[k + 1] - rgb[1]) +
                      Math.abs(data[k + 2] - rgb[2]) <
                  24 &&
              data[k + 3] > 200)
            ++counts[x];
        }
      }
      const column = counts.indexOf(Math.max(...counts));
      return column * canvas.getBoundingClientRect().width / canvas.width;
    }, pixelsOf);
    const entryWidth = box.width / 1024;
    assert.ok(
        Math.abs(cursor - x) <= entryWidth + 1.5,
        "the cursor is drawn at " + cursor.toFixed(1) + " px, the pointer at " + x.toFixed(1) +
            " px");
  }
});

// The native generator's refusal of a seed time; one holding a NUL, which no environment
// can, is the refusal of the same text with another control character in its place.
function nativeRefusal(seedTime) {
  const stand = "\x01";
  const run = generatorRun(seedTime.replace(/\0/g, stand));
  assert.strictEqual(run.status, 255, "the native generator takes " + JSON.stringify(seedTime));
  return run.stderr.split("\\x01").join("\\x00");
}

check("permalinks with a seed time the programs refuse", async () => {
  await opened();
  await generate(page, openingSeedTime);
  for (const [link, seedTime] of [
           ["12%00xyz", "12\0xyz"], ["1%0A", "1\n"], ["%0D1", "\r1"], ["1%0D%0A", "1\r\n"],
           ["12abc", "12abc"], ["1%20", "1 "]]) {
    const said = await statusAfter(page, () => page.evaluate((hash) => {
      location.hash = hash;
    }, "#seed-time=" + link));
    assert.strictEqual(said, nativeRefusal(seedTime), "#seed-time=" + link);
    assert.strictEqual(
        await attribute(page, "#download-data", "href"), null,
        "#seed-time=" + link + " offers a file");
    assert.strictEqual(await text(page, "#report"), "", "#seed-time=" + link + " shows a report");
  }
});

// The name as the report's first line gives it.
const reportedName = (report) => report.slice(0, report.indexOf(": "));

check("a name with a bidirectional control, quoted in #status and #files", async () => {
  await opened();
  const quoted = reportedName(expected.reports[bidiName]);
  assert.ok(!quoted.includes("\u202E"), "the native report shows the name raw");
  const status = await choose(page, bidiName, freshName);
  assert.strictEqual(status, quoted + " is a valid data file.");
  const listed = await page.$$eval("#files button", (b) => b.map((e) => e.textContent));
  assert.strictEqual(listed[0], quoted + ": valid");
});

check("verdicts in colour and words, and a summary of several files", async () => {
  await opened();
  const status = await choose(page, "MOVEMENT.DAT", freshName, "notes.txt");
  assert.strictEqual(status, "MOVEMENT.DAT is a damaged data file.");
  assert.strictEqual(
      await text(page, "#files-summary"), "3 files: 1 damaged, 1 valid, 1 not a data file");
  const listed = await page.$$eval("#files button", (b) => b.map((e) => e.textContent));
  assert.deepStrictEqual(
      listed, ["MOVEMENT.DAT: damaged", "FRESH.DAT: valid", "notes.txt: not a data file"]);
  const colours = {};
  const statusColour = () => page.$eval("#status", (e) => getComputedStyle(e).color);
  colours.damaged = await statusColour();
  for (const k of [2, 3]) {
    await statusAfter(page, () => page.click("#files li:nth-child(" + k + ") button"));
    colours[k === 2 ? "valid" : "foreign"] = await statusColour();
  }
  colours.text = await page.$eval("body", (e) => getComputedStyle(e).color);
  assert.strictEqual(
      new Set(Object.values(colours)).size, 4,
      "the verdicts share colours: " + JSON.stringify(colours));
});
