// The page's views over HTTP, against the file's bytes: the preview playing and its frames, the
// frame and palette readouts, the keyboard, the damaged bytes marked, and no state outliving a
// refusal or a new choice. A damaged file shown beside a fresh one is left in the work folder
// as web-check-{desktop,phone}-{light,dark}.png.
"use strict";

const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { after, before, describe } = require("node:test");
const { folders, stepLimit, phone, desktop, session, openPage, whenReady, check } =
    require("./browser.cjs");
const {
  text,
  attribute,
  pause,
  bytesAt,
  exportBytes,
  statusAfter,
  generate,
  choose,
  carrying,
  dropOnPage,
  drop,
  pixelsOf,
  plotInView,
  setRange,
} = require("./page.cjs");
const {
  exportOptions,
  freshName,
  lineDifference,
  sameBytes,
  nativeExpectations,
  nativeFile,
} = require("./native.cjs");


const chromium = session();

describe("over HTTP", () => {
  let page, expected, fresh;
  before(async () => {
    expected = nativeExpectations();
    fresh = fs.readFileSync(path.join(folders.cases, freshName));
    page = await openPage(chromium.browser, chromium.served, { bypassCSP: true });
    await choose(page, freshName);
  }, { timeout: stepLimit * 2 });

  // The page loaded again at a size and in a colour scheme (a new size for a phone or from one
  // reloads the page anyway), showing MOVEMENT.DAT beside FRESH.DAT; when it took input, in ms.
  async function showAt(viewport, scheme) {
    await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: scheme }]);
    await page.setViewport(viewport);
    await page.reload({ timeout: stepLimit });
    await whenReady(page);
    const ready = await page.evaluate(() => performance.now());
    await choose(page, "MOVEMENT.DAT", freshName);
    return ready;
  }

  // Keeps the first screen as web-check-NAME-first.png, then the whole page, every plot drawn,
  // as web-check-NAME.png: a plot is drawn when it comes into view, so the window is first made
  // as tall as the page.
  async function shoot(name, viewport) {
    const file = (suffix) => path.join(folders.work, "web-check-" + name + suffix + ".png");
    await page.screenshot({ path: file("-first") });
    const height = await page.evaluate(() => document.documentElement.scrollHeight);
    await page.setViewport({...viewport, height });
    await page.waitForFunction(
        () => !document.querySelector("canvas[aria-busy='true']"), { timeout: stepLimit });
    await page.screenshot({ path: file(""), fullPage: true });
  }

  // Screenshots of a damaged file shown beside a fresh one, on a desktop and a phone, light and
  // dark; the times from a reload to the page taking input.
  after(async () => {
    if (!page) return;
    const ready = [];
    for (const [name, viewport, scheme] of [
             ["desktop-light", desktop, "light"], ["desktop-dark", desktop, "dark"],
             ["phone-light", phone, "light"], ["phone-dark", phone, "dark"]]) {
      ready.push(await showAt(viewport, scheme));
      await shoot(name, viewport);
    }
    // A figure, not a check: the runner passes it on as a comment.
    console.log(
        "taking input " + ready.sort((a, b) => a - b).map((ms) => ms.toFixed(0)).join(", ") +
        " ms after a reload over HTTP");
    await page.close();
  });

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

  // The preview's pixels, as a digest, and all of them.
  const canvasDigest = () => page.$eval("#preview", (c, pixels) => {
    const d = eval(pixels)(c);
    let h = 0;
    for (let i = 0; i < d.length; ++i) h = (Math.imul(h, 31) + d[i]) >>> 0;
    return h;
  }, pixelsOf);
  const canvasPixels = () =>
      page.$eval("#preview", (c, pixels) => Array.from(eval(pixels)(c)), pixelsOf);
  const frame = async () => Number(await page.$eval("#frame", (e) => e.value));

  check("play and pause", async (t) => {
    assert.strictEqual(
        await attribute(page, "#play", "aria-pressed"), "true", "a valid file does not play");
    const frameBefore = await frame();
    await pause(1000);
    const frameAfter = await frame();
    assert.notStrictEqual(
        frameAfter, frameBefore, "playing for 1 s left the preview on frame " + frameAfter);
    await page.click("#play");
    assert.strictEqual(
        await attribute(page, "#play", "aria-pressed"), "false",
        "#play is still aria-pressed once clicked");
    const stopped = await canvasDigest(), stoppedAt = await frame();
    await pause(400);
    assert.ok(
        await canvasDigest() === stopped && await frame() === stoppedAt,
        "the preview goes on changing once paused");
    await page.click("#play");
    assert.strictEqual(
        await attribute(page, "#play", "aria-pressed"), "true",
        "#play is not aria-pressed once clicked again");
    await pause(300);
    assert.notStrictEqual(await frame(), stoppedAt, "the preview does not play again");
    t.diagnostic(
        "frames " + frameBefore + " to " + frameAfter + " in 1 s at the default rate, " +
        "then still once paused, and on again");
  });

  // The preview's frames are the native animation's, frame for frame.
  if (exportOptions.animation) {
    check("frames", async () => {
      const shown = [];
      for (const n of [0, 1, 2]) {
        await setRange(page, "#frame", n);
        shown.push(await canvasPixels());
      }
      await exportBytes(page, "animation");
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
        assert.ok(
            pixels.length === decoded[n].length && k < 0,
            "frame " + n + " differs from the animation's frame " + n + " at pixel " +
                Math.floor(k / 4) + " (column " + (Math.floor(k / 4) % 320) + ", row " +
                Math.floor(k / 4 / 320) + ")");
      });
    });
  }

  check("#frame-info", async () => {
    for (const n of [0, 1, 15, 4321, 9999]) {
      await setRange(page, "#frame", n);
      const said = await text(page, "#frame-info");
      assert.strictEqual(
          said, recordInfo(fresh, n),
          "it reads " + JSON.stringify(said) + ", not " + JSON.stringify(recordInfo(fresh, n)));
    }
    assert.strictEqual(
        await text(page, "#frame-info"),
        "record 9999: lead " + fresh.readInt16LE(39996) + " (row " +
            Math.floor(fresh.readInt16LE(39996) / 320) + ", column " +
            fresh.readInt16LE(39996) % 320 + "), offset " + fresh.readInt16LE(39998),
        "the last record is misread");
    await setRange(page, "#frame", 0);
    assert.strictEqual(
        await text(page, "#frame-info"), "record 0: lead 16119 (row 50, column 119), offset 15621",
        "record 0 is not lead 16119 (row 50, column 119), offset 15621");
  });

  check("#palette-info", async (t) => {
    for (const e of [0, 1, 511, 1023]) {
      await setRange(page, "#palette-entry", e);
      const said = await text(page, "#palette-info");
      assert.strictEqual(
          said, entryInfo(fresh, e),
          "it reads " + JSON.stringify(said) + ", not " + JSON.stringify(entryInfo(fresh, e)));
    }
    // Hovering over the plot picks the entry under the pointer.
    await plotInView(page, "palette-plot");
    const box = await (await page.$("#palette-plot")).boundingBox();
    await page.mouse.move(box.x + box.width * 0.7, box.y + box.height / 2);
    const entry = Number(await page.$eval("#palette-entry", (e) => e.value));
    assert.ok(
        entry >= 600 && entry <= 800 &&
            await text(page, "#palette-info") === entryInfo(fresh, entry),
        "hovering at 70% of the plot's width shows " +
            JSON.stringify(await text(page, "#palette-info")) + ", entry " + entry);
    t.diagnostic("entry " + entry + " under the pointer");
  });

  check("keyboard", async () => {
    await setRange(page, "#frame", 100);
    await page.focus("#preview");
    for (const [key, want] of [
             ["ArrowRight", 101], ["ArrowRight", 102], ["ArrowLeft", 101], ["ArrowUp", 102],
             ["ArrowDown", 101]]) {
      await page.keyboard.press(key);
      const now = await frame();
      assert.strictEqual(now, want, key + " left frame " + now + ", not " + want);
    }
    assert.ok(
        (await text(page, "#frame-info")).startsWith("record 101:"),
        "#frame-info does not follow the keys");
    await page.keyboard.press("Space");
    assert.strictEqual(
        await attribute(page, "#play", "aria-pressed"), "true", "Space does not play");
    await pause(200);
    await page.keyboard.press("Space");
    assert.strictEqual(
        await attribute(page, "#play", "aria-pressed"), "false", "Space does not pause");
    assert.notStrictEqual(await frame(), 101, "Space played no frame");
    // The records wrap around at both ends, each read from the file.
    for (const [from, key, want] of [[0, "ArrowLeft", 9999], [9999, "ArrowRight", 0]]) {
      await setRange(page, "#frame", from);
      await page.focus("#preview");
      await page.keyboard.press(key);
      assert.strictEqual(
          await frame(), want, key + " at frame " + from + " left frame " + await frame());
      assert.strictEqual(
          await text(page, "#frame-info"), recordInfo(fresh, want),
          key + " at frame " + from + " reads another record");
    }
  });

  // Another file starts at its first record, whatever the one before showed.
  check("a new file at record 0", async () => {
    await setRange(page, "#frame", 0);
    await page.focus("#preview");
    for (let k = 0; k < 3; ++k) await page.keyboard.press("ArrowRight");
    assert.strictEqual(await frame(), 3, "three steps from record 0");
    await choose(page, "PALETTE.DAT");
    assert.strictEqual(await frame(), 0, "PALETTE.DAT is shown at record " + await frame());
    assert.ok(
        (await text(page, "#frame-info")).startsWith("record 0:"),
        "#frame-info reads " + await text(page, "#frame-info"));
    await choose(page, freshName);
  });

  // The byte where two files first differ.
  function firstDifferent(a, b) {
    let k = 0;
    while (k < a.length && a[k] === b[k]) ++k;
    return k;
  }

  // The plot where each section's wrong values are marked.
  const markedPlots = { movement: "paths", palette: "palette-plot", random: "random" };

  // How many pixels of each plot have the page's mark colour, by the plot's id, each plot
  // seen on the screen.
  async function markPixels() {
    for (const id of Object.values(markedPlots)) await plotInView(page, id);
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

  check("plots of " + freshName, async () => {
    const unmarked = await markPixels();
    assert.ok(
        Object.values(unmarked).every((count) => count === 0),
        "a valid file's plots carry the damage mark: " + JSON.stringify(unmarked));
  });

  // Each damaged case, its section, and the row of the hex view that holds its wrong value:
  // the middle one of three, or the last at the file's end.
  for (const [name, section, row] of [
           ["MOVEMENT.DAT", "movement", 1], ["PALETTE.DAT", "palette", 1],
           ["RANDOM.DAT", "random", 1], ["LAST.DAT", "random", 2]]) {
    check("#damage of " + name, async (t) => {
      const bytes = fs.readFileSync(path.join(folders.cases, name));
      const planted = firstDifferent(fresh, bytes);
      await choose(page, name);
      const seen = await page.$$eval(
          "#damage .wrong-section",
          (parts) => parts.map(
              (p) => ({
                section: p.dataset.section,
                offset: p.dataset.offset,
                marked:
                    Array.from(p.querySelectorAll(".first")).map((s) => Number(s.dataset.offset)),
                found: Array.from(p.querySelectorAll(".first.wrong"))
                           .map((s) => [Number(s.dataset.offset), s.textContent]),
                right: Array.from(p.querySelectorAll(".first.right"))
                           .map((s) => [Number(s.dataset.offset), s.textContent]),
                text: p.textContent,
                // The line of the hex view where the first marked byte of the file's row is.
                line: (() => {
                  const first = p.querySelector(".first.wrong");
                  const range = document.createRange();
                  range.setStart(p.querySelector(".hex"), 0);
                  range.setEndBefore(first);
                  return range.toString().split("\n").length - 1;
                })(),
              })));
      const part = seen.find((p) => p.section === section);
      assert.ok(
          part && seen.length === 1,
          "#damage lists " + JSON.stringify(seen.map((p) => p.section)) + ", not the " + section +
              " section alone");
      assert.ok(
          part.marked.includes(planted),
          "the planted byte " + planted + " is not among those marked: " + part.marked);
      const hex = (v) => v.toString(16).toUpperCase().padStart(2, "0");
      // The planted byte, marked in the row of the file's bytes as found and in the row of the
      // generator's as expected.
      const shows = (row, value) =>
          row.some(([at, shown]) => at === planted && shown === hex(value));
      assert.ok(
          shows(part.found, bytes[planted]) && shows(part.right, fresh[planted]) &&
              part.text.includes("byte " + part.offset),
          "#damage does not show the found byte " + hex(bytes[planted]) + ", the expected " +
              hex(fresh[planted]) + " and the offset");
      assert.strictEqual(
          part.line, 2 * row,
          "the wrong value is on line " + part.line + " of the hex view, not in its row " + row +
              " of three (line " + 2 * row + ")");
      const report = await text(page, "#report");
      assert.ok(report === expected.reports[name], "the report is not the native one");
      const offsetWord = new RegExp("\\b" + part.offset + "\\b");
      const line = report.split("\n").find((l) => l.startsWith(section)) || "";
      assert.match(
          line, offsetWord,
          "the report's " + section + " line does not give byte " + part.offset + ": " + line);
      const marks = await markPixels();
      const plot = markedPlots[section];
      const elsewhere = Object.keys(marks).filter((id) => id !== plot && marks[id] > 0);
      assert.ok(
          marks[plot] > 0 && elsewhere.length === 0,
          "the mark is not on the " + section + " plot #" + plot +
              " alone: " + JSON.stringify(marks));
      // The random block's box is whole, 32 pixels round a value, even in the picture's corner.
      assert.ok(
          plot !== "random" || marks[plot] >= 28,
          "the box round the wrong value keeps " + marks[plot] + " of its 32 pixels");
      t.diagnostic(
          "byte " + planted + " (" + hex(fresh[planted]) + " found as " + hex(bytes[planted]) +
          ") marked in the value at byte " + part.offset +
          ", which the report gives too, and on #" + plot + " (" + marks[plot] + " pixels)");
    });
  }

  // A value beyond a plot's scale is marked at its edge, with its value, where the same
  // damage within the scale is not: more of the mark's colour than for a value within it.
  check("values beyond the plots' scale", async (t) => {
    for (const [name, within, plot] of [
             ["OFFGRID.DAT", "MOVEMENT.DAT", "paths"],
             ["HIGH.DAT", "PALETTE.DAT", "palette-plot"]]) {
      await choose(page, within);
      const inside = (await markPixels())[plot];
      await choose(page, name);
      const beyond = (await markPixels())[plot];
      assert.ok(
          beyond >= inside + 40,
          name + " has " + beyond + " pixels of the mark on #" + plot + ", " + within + " " +
              inside + ": nothing marks the value beyond the scale");
      t.diagnostic(
          name + ": " + beyond + " pixels of the mark on #" + plot + ", " + within + " " + inside);
    }
  });

  // What a page shows of a file: none of it may stay once a seed time is refused.
  async function leftShown() {
    return page.evaluate((pixels) => {
      const left = [];
      const byId = (id) => document.getElementById(id);
      for (const id
               of ["report", "damage", "frame-info", "palette-info", "files", "files-summary",
                   "rate-reached", "again-command", "export-progress"]) {
        if (byId(id).textContent.trim() !== "") left.push("#" + id);
      }
      for (const id of ["frame", "palette-entry"]) {
        if (byId(id).value !== "0" || !byId(id).disabled)
          left.push("#" + id + " at " + byId(id).value);
      }
      if (!byId("again").hidden) left.push("#again");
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

  const listedFiles = () => page.$$eval("#files button", (b) => b.map((e) => e.textContent));

  check("a refused seed time after a file", async () => {
    await choose(page, "MOVEMENT.DAT", freshName);
    await setRange(page, "#palette-entry", 500);
    await generate(page, "12x");
    const left = await leftShown();
    assert.ok(left.length === 0, "still shown: " + left.join(", "));
  });

  check("the same file again", async () => {
    await choose(page, freshName);
    await generate(page, "1700000000");
    await choose(page, freshName);
    const report = await text(page, "#report");
    assert.ok(
        report === expected.reports[freshName],
        "the report after " + freshName + " was chosen again is not its own: " +
            lineDifference(expected.reports[freshName], report));
  });

  check("several files", async () => {
    const names = ["MOVEMENT.DAT", freshName, "notes.txt"];
    await choose(page, ...names);
    const listed = await listedFiles();
    assert.ok(
        listed.length === names.length && names.every((n, k) => listed[k].startsWith(n + ":")),
        "#files lists " + JSON.stringify(listed));
    for (const k of [1, 2, 0]) {
      const status =
          await statusAfter(page, () => page.click("#files li:nth-child(" + (k + 1) + ") button"));
      assert.ok(
          await text(page, "#report") === expected.reports[names[k]],
          "picking " + names[k] + " shows another report (" + status + ")");
      const pressed =
          await page.$$eval("#files button", (b) => b.map((e) => e.getAttribute("aria-pressed")));
      assert.ok(
          pressed.filter((p) => p === "true").length === 1 && pressed[k] === "true",
          "picking " + names[k] + " marks " + JSON.stringify(pressed));
    }
    await drop(page, "PALETTE.DAT", freshName);
    const dropped = await listedFiles();
    assert.ok(
        dropped.length === 2 && await text(page, "#report") === expected.reports["PALETTE.DAT"],
        "two files dropped list as " + JSON.stringify(dropped));
  });

  // A choice or a generation while files are still being read: the last one is shown.
  check("a read overtaken", async () => {
    const carrier = await carrying(page, "PALETTE.DAT", "MOVEMENT.DAT");
    const overtake = (byGenerating) => carrier.evaluate((e, generating, dropCode) => {
      const dropped = eval(dropCode);
      dropped(e.files);
      if (generating) document.getElementById("generate-form").requestSubmit();
      else dropped([e.files[1]]);
    }, byGenerating, dropOnPage);
    await page.$eval("#seed-time", (e) => {
      e.value = "1700000000";
    });
    await statusAfter(page, () => overtake(true));
    await pause(500);  // for the overtaken reads to end
    const afterGenerate = await text(page, "#status");
    assert.ok(
        afterGenerate.startsWith("YUXSPLASM.DAT is a valid data file") &&
            await page.$$eval("#files button", (b) => b.length) === 0,
        "a generation during a read of two files shows " + JSON.stringify(afterGenerate));
    sameBytes(nativeFile("1700000000"), await bytesAt(page, "#download-data", "href"));
    await statusAfter(page, () => overtake(false));
    await pause(500);
    const listedLast = await listedFiles();
    assert.ok(
        listedLast.length === 1 && listedLast[0].startsWith("MOVEMENT.DAT:") &&
            await text(page, "#report") === expected.reports["MOVEMENT.DAT"],
        "a drop during a read of two files lists " + JSON.stringify(listedLast));
  });

  check("Enter in #seed-time", async () => {
    await page.$eval("#seed-time", (e) => {
      e.value = "";
    });
    await page.focus("#seed-time");
    await page.keyboard.type("4323283200");
    const status = await statusAfter(page, () => page.keyboard.press("Enter"));
    assert.ok(status.includes("valid data file"), "the page says: " + status);
    sameBytes(nativeFile("4323283200"), await bytesAt(page, "#download-data", "href"));
  });

  check("the link that generates again", async () => {
    // Followed in the page that is open.
    const said = await statusAfter(page, () => page.evaluate(() => {
      location.hash = "#seed-time=1700000000";
    }));
    assert.ok(said.includes("valid data file"), "#seed-time=1700000000 in the open page: " + said);
    sameBytes(nativeFile("1700000000"), await bytesAt(page, "#download-data", "href"));
    await page.$eval("#seed-time", (e) => {
      e.value = "";
    });
    await page.focus("#seed-time");
    await page.keyboard.type("4323283200");
    await statusAfter(page, () => page.keyboard.press("Enter"));
    const link = await attribute(page, "#again-link", "href");
    const beside = await text(page, "#again");
    assert.ok(
        link === "#seed-time=4323283200" &&
            beside.includes("SOURCE_DATE_EPOCH=4323283200 yuxplasm"),
        "the page offers " + JSON.stringify(link) + " beside " + JSON.stringify(beside));
    const again = await page.browser().newPage();
    try {
      await again.setBypassCSP(true);  // as on the checks' page: its fetch() reads the link
      await again.goto(
          page.url().replace(/#.*$/, "") + "#seed-time=1700000000", { timeout: stepLimit });
      await again
          .waitForFunction(
              () => document.getElementById("status").textContent.includes("valid"),
              { timeout: stepLimit })
          .catch(
              (error) => assert.fail(
                  "index.html#seed-time=1700000000 did not generate: " + error.message));
      assert.strictEqual(
          await again.$eval("#seed-time", (e) => e.value), "1700000000",
          "#seed-time=1700000000 does not fill the field");
      sameBytes(nativeFile("1700000000"), await bytesAt(again, "#download-data", "href"));
    } finally {
      await again.close();
    }
  });
});
