// The page's interface: it hands the user's input to the program and shows what comes back,
// the file's report, its exports, the preview its tables drive and plots of the tables.
"use strict";

const verdicts = ["is not a data file", "is a damaged data file", "is a valid data file"];
const element = (id) => document.getElementById(id);
const urls = {};  // the object URL each link or picture shows now
const frameMeasure = "yuxplasm frame";  // a performance measure per frame drawn

// Shows a line in the status; a busy one is followed by another when the work is done.
function say(text, isError, busy = false) {
  element("status").textContent = text;
  element("status").className = isError ? "error" : "";
  element("status").setAttribute("aria-busy", busy ? "true" : "false");
}

// Points a link or picture at new bytes, letting the old ones go.
function offer(id, bytes, type) {
  if (urls[id]) URL.revokeObjectURL(urls[id]);
  urls[id] = bytes ? URL.createObjectURL(new Blob([bytes], { type })) : undefined;
  const attribute = id === "picture" ? "src" : "href";
  if (urls[id]) element(id).setAttribute(attribute, urls[id]);
  else element(id).removeAttribute(attribute);
}

// A colour of the page's scheme, as its style sheet sets it.
const colour = (name) => getComputedStyle(document.documentElement).getPropertyValue(name).trim();

// Sizes a canvas's pixels to its size on the screen, so that lines and text stay sharp at any
// width; its drawing context, measured in CSS pixels, and that size.
function fitted(canvas) {
  const box = canvas.getBoundingClientRect();
  const ratio = window.devicePixelRatio || 1;
  const width = Math.max(1, Math.round(box.width)), height = Math.max(1, Math.round(box.height));
  if (canvas.width !== Math.round(width * ratio)) canvas.width = Math.round(width * ratio);
  if (canvas.height !== Math.round(height * ratio)) canvas.height = Math.round(height * ratio);
  const context = canvas.getContext("2d");
  context.setTransform(ratio, 0, 0, ratio, 0, 0);
  context.clearRect(0, 0, width, height);
  return { context, width, height };
}

// A plot's frame: the area inside its axes, and the mapping of values into it.
function plotArea(width, height, xs, ys) {
  const left = 46, right = 22, top = 10, bottom = 38;
  const area = { left, top, width: Math.max(1, width - left - right),
    height: Math.max(1, height - top - bottom) };
  area.x = (v) => area.left + (v - xs[0]) / (xs[1] - xs[0]) * area.width;
  area.y = (v) => area.top + (v - ys[0]) / (ys[1] - ys[0]) * area.height;
  area.value = (px) => xs[0] + (px - area.left) / area.width * (xs[1] - xs[0]);
  return area;
}

// Axes with their ticks and names; a grid line at each tick.
function drawAxes(context, area, xTicks, yTicks, xName, yName) {
  context.font = "12px system-ui, sans-serif";
  context.lineWidth = 1;
  context.strokeStyle = colour("--grid");
  context.fillStyle = colour("--axis");
  context.textAlign = "center";
  context.textBaseline = "top";
  for (const t of xTicks) {
    const x = Math.round(area.x(t)) + 0.5;
    context.beginPath();
    context.moveTo(x, area.top);
    context.lineTo(x, area.top + area.height);
    context.stroke();
    context.fillText(String(t), x, area.top + area.height + 4);
  }
  context.textAlign = "right";
  context.textBaseline = "middle";
  for (const t of yTicks) {
    const y = Math.round(area.y(t)) + 0.5;
    context.beginPath();
    context.moveTo(area.left, y);
    context.lineTo(area.left + area.width, y);
    context.stroke();
    context.fillText(String(t), area.left - 5, y);
  }
  context.strokeStyle = colour("--axis");
  context.strokeRect(area.left + 0.5, area.top + 0.5, area.width, area.height);
  context.textAlign = "center";
  context.textBaseline = "bottom";
  context.fillText(xName, area.left + area.width / 2, area.top + area.height + 37);
  context.save();
  context.translate(12, area.top + area.height / 2);
  context.rotate(-Math.PI / 2);
  context.textBaseline = "middle";
  context.fillText(yName, 0, 0);
  context.restore();
}

// Ticks from first to last every step, the last one always among them.
function ticks(first, last, step) {
  const list = [];
  for (let t = first; t < last; t += step) list.push(t);
  if (last - list[list.length - 1] < step / 3) list.pop();
  list.push(last);
  return list;
}

function start(yux) {
  const text = (pointer) => yux.UTF8ToString(pointer);
  const output = () => yux.HEAPU8.slice(yux._yux_output(), yux._yux_output() + yux._yux_output_size());
  const inspect = yux.cwrap("yux_inspect", "number", ["number", "string", "number"]);
  const generate = yux.cwrap("yux_generate", "number", ["string"]);
  const frameWidth = yux._yux_frame_width(), frameHeight = yux._yux_frame_height();
  const frames = yux._yux_frames();
  const gridWidth = yux._yux_grid_width(), gridRows = yux._yux_grid_rows();
  const entries = yux._yux_palette_entries(), randomValues = yux._yux_random_values();

  // The exports, from the program's own table: a link for each, in the order it lists them.
  const exportsShown = [];
  for (let k = 0; k < yux._yux_export_count(); ++k) {
    const link = document.createElement("a");
    link.id = "download-" + text(yux._yux_export_key(k));
    link.download = text(yux._yux_export_file(k));
    link.title = text(yux._yux_export_holds(k));
    link.textContent = link.download;
    element("exports").append(link);
    exportsShown.push({ id: link.id, type: text(yux._yux_export_type(k)), k });
  }
  const pictureExport = yux._yux_picture_export();

  // What the tables of the file shown hold, copied out of the program's memory; null when
  // no whole file is shown.
  let tables = null;
  const view = { frame: 0, entry: 0, playing: false, fps: 70, started: 0, startFrame: 0 };
  const previewContext = element("preview").getContext("2d");
  const frameImage = previewContext.createImageData(frameWidth, frameHeight);
  let pathsLayer = null, paletteLayer = null;  // each plot without its moving parts

  function copyTables() {
    const points = yux._yux_points() / 4;
    const random = yux._yux_random() / 2;
    const palette = yux._yux_palette();
    const wrong = [];
    for (let k = 0; k < yux._yux_wrong_count(); ++k) {
      wrong.push({ section: text(yux._yux_wrong_section(k)), item: yux._yux_wrong_item(k),
        offset: yux._yux_wrong_offset(k), length: yux._yux_wrong_length(k) });
    }
    return {
      points: yux.HEAP32.slice(points, points + 4 * frames),
      palette: yux.HEAPU8.slice(palette, palette + 3 * entries),
      random: yux.HEAPU16.slice(random, random + randomValues),
      wrong,
    };
  }

  function drawFrame() {
    if (!tables) {
      previewContext.clearRect(0, 0, frameWidth, frameHeight);
      element("frame-info").textContent = "";
      return;
    }
    const started = performance.now();
    const pixels = yux._yux_frame(view.frame);
    frameImage.data.set(yux.HEAPU8.subarray(pixels, pixels + 4 * frameWidth * frameHeight));
    previewContext.putImageData(frameImage, 0, 0);
    performance.measure(frameMeasure, { start: started });
    if (performance.getEntriesByName(frameMeasure).length > 2000) {
      performance.clearMeasures(frameMeasure);
    }
    element("frame").value = String(view.frame);
    element("frame-info").textContent = text(yux._yux_frame_info(view.frame));
    drawPathsPoints();
  }

  // The paths plot: both points' paths over the grid, drawn once per file and size.
  function drawPaths() {
    const canvas = element("paths");
    const { context, width, height } = fitted(canvas);
    const columns = tables ? farthestColumn() : gridWidth;
    const area = plotArea(width, height, [0, columns], [0, gridRows]);
    drawAxes(context, area, ticks(0, columns, columns > 160 ? 80 : 20),
      ticks(0, gridRows, 20), "column, in cells", "row, in cells");
    if (tables) {
      context.save();
      context.beginPath();
      context.rect(area.left, area.top, area.width, area.height);
      context.clip();
      context.lineWidth = 1;
      for (const [which, name] of [[0, "--lead"], [2, "--second"]]) {
        context.strokeStyle = colour(name);
        context.globalAlpha = 0.55;
        context.beginPath();
        for (let k = 0; k < frames; ++k) {
          const x = area.x(tables.points[4 * k + which + 1] + 0.5);
          const y = area.y(tables.points[4 * k + which] + 0.5);
          if (k === 0) context.moveTo(x, y);
          else context.lineTo(x, y);
        }
        context.stroke();
      }
      context.globalAlpha = 1;
      for (const wrong of tables.wrong.filter((w) => w.section === "movement")) {
        markPoint(context, area, wrong.item, "record " + wrong.item);
      }
      context.restore();
    }
    pathsLayer = { canvas: copyOf(canvas), area };
    drawPathsPoints();
  }

  // The grid's columns the plot shows: up to the farthest any point reaches, in steps of 40.
  function farthestColumn() {
    let farthest = 0;
    for (let k = 0; k < frames; ++k) {
      farthest = Math.max(farthest, tables.points[4 * k + 1], tables.points[4 * k + 3]);
    }
    return Math.min(gridWidth, Math.ceil((farthest + 1) / 40) * 40);
  }

  function markPoint(context, area, k, label) {
    context.strokeStyle = colour("--mark");
    context.fillStyle = colour("--mark");
    context.lineWidth = 2;
    for (const which of [0, 2]) {
      const x = area.x(tables.points[4 * k + which + 1] + 0.5);
      const y = area.y(tables.points[4 * k + which] + 0.5);
      context.beginPath();
      context.arc(x, y, 9, 0, 2 * Math.PI);
      context.stroke();
      context.textAlign = "left";
      context.textBaseline = "bottom";
      context.fillText(label, x + 10, y - 6);
    }
  }

  // Puts a plot drawn once back on its canvas, ready for what moves over it in CSS pixels;
  // null when no file is shown to mark on it.
  function overLayer(id, layer) {
    const canvas = element(id);
    const context = canvas.getContext("2d");
    context.setTransform(1, 0, 0, 1, 0, 0);
    context.clearRect(0, 0, canvas.width, canvas.height);
    context.drawImage(layer.canvas, 0, 0);
    if (!tables) return null;
    const ratio = canvas.width / canvas.getBoundingClientRect().width || 1;
    context.setTransform(ratio, 0, 0, ratio, 0, 0);
    return context;
  }

  // The current frame's two points, over the plot drawn once.
  function drawPathsPoints() {
    const context = pathsLayer && overLayer("paths", pathsLayer);
    if (!context) return;
    const area = pathsLayer.area;
    const k = view.frame;
    for (const [which, name] of [[0, "--lead"], [2, "--second"]]) {
      context.fillStyle = colour(name);
      context.strokeStyle = colour("--background");
      context.lineWidth = 2;
      context.beginPath();
      context.arc(area.x(tables.points[4 * k + which + 1] + 0.5),
        area.y(tables.points[4 * k + which] + 0.5), 6, 0, 2 * Math.PI);
      context.fill();
      context.stroke();
    }
    legend(context, area, [["--lead", "leading point"], ["--second", "second point"]]);
  }

  function legend(context, area, items) {
    context.font = "12px system-ui, sans-serif";
    context.textAlign = "left";
    context.textBaseline = "middle";
    let x = area.left + 6;
    const y = area.top + 12;
    for (const [name, label] of items) {
      const width = context.measureText(label).width + 24;
      context.fillStyle = colour("--background");
      context.globalAlpha = 0.8;
      context.fillRect(x - 3, y - 9, width, 18);
      context.globalAlpha = 1;
      context.fillStyle = colour(name);
      context.fillRect(x, y - 4, 12, 8);
      context.fillStyle = colour("--text");
      context.fillText(label, x + 16, y);
      x += width + 6;
    }
  }

  function copyOf(canvas) {
    const copy = document.createElement("canvas");
    copy.width = canvas.width;
    copy.height = canvas.height;
    copy.getContext("2d").drawImage(canvas, 0, 0);
    return copy;
  }

  // The palette plot: red, green and blue over the entries, drawn once per file and size.
  function drawPalette() {
    const canvas = element("palette-plot");
    const { context, width, height } = fitted(canvas);
    const area = plotArea(width, height, [0, entries - 1], [63, 0]);
    drawAxes(context, area, ticks(0, entries - 1, width < 500 ? 256 : 128), [0, 16, 32, 48, 63],
      "entry", "value, 0 to 63");
    if (tables) {
      context.lineWidth = 1.5;
      for (const [c, name] of [[0, "--red"], [1, "--green"], [2, "--blue"]]) {
        context.strokeStyle = colour(name);
        context.beginPath();
        for (let e = 0; e < entries; ++e) {
          const y = area.y(Math.min(tables.palette[3 * e + c], 63));
          if (e === 0) context.moveTo(area.x(e), y);
          else context.lineTo(area.x(e), y);
        }
        context.stroke();
      }
      for (const wrong of tables.wrong.filter((w) => w.section === "palette")) {
        context.strokeStyle = colour("--mark");
        context.fillStyle = colour("--mark");
        context.lineWidth = 2;
        context.setLineDash([4, 3]);
        context.beginPath();
        context.moveTo(area.x(wrong.item), area.top);
        context.lineTo(area.x(wrong.item), area.top + area.height);
        context.stroke();
        context.setLineDash([]);
        context.textAlign = wrong.item < entries / 2 ? "left" : "right";
        context.textBaseline = "top";
        context.fillText("entry " + wrong.item,
          area.x(wrong.item) + (wrong.item < entries / 2 ? 5 : -5), area.top + area.height - 20);
      }
    }
    paletteLayer = { canvas: copyOf(canvas), area };
    drawPaletteCursor();
  }

  function drawPaletteCursor() {
    const context = paletteLayer && overLayer("palette-plot", paletteLayer);
    if (!context) return;
    const area = paletteLayer.area;
    const x = Math.round(area.x(view.entry)) + 0.5;
    context.strokeStyle = colour("--text");
    context.lineWidth = 1;
    context.beginPath();
    context.moveTo(x, area.top);
    context.lineTo(x, area.top + area.height);
    context.stroke();
    legend(context, area, [["--red", "red"], ["--green", "green"], ["--blue", "blue"]]);
  }

  function showEntry(entry) {
    view.entry = Math.max(0, Math.min(entries - 1, entry));
    element("palette-entry").value = String(view.entry);
    element("palette-info").textContent = tables ? text(yux._yux_palette_info(view.entry)) : "";
    drawPaletteCursor();
  }

  // The random block as a picture, 256 values to a row, and its histogram.
  function drawRandom() {
    const canvas = element("random");
    const context = canvas.getContext("2d");
    const picture = context.createImageData(canvas.width, canvas.height);
    if (tables) {
      for (let k = 0; k < randomValues; ++k) {
        const value = tables.random[k];
        const grey = Math.min(255, value >> 7);
        const above = value > 32767;
        picture.data.set([above ? 255 : grey, above ? 0 : grey, above ? 0 : grey, 255], 4 * k);
      }
    }
    context.putImageData(picture, 0, 0);
    if (tables) {
      for (const wrong of tables.wrong.filter((w) => w.section === "random" && w.length > 0)) {
        context.strokeStyle = colour("--mark");
        context.lineWidth = 1;
        // A box around the value, kept whole inside the picture at its edges.
        const inside = (at, size) => Math.min(Math.max(at, 4), size - 5) - 3.5;
        context.strokeRect(inside(wrong.item % canvas.width, canvas.width),
          inside(Math.floor(wrong.item / canvas.width), canvas.height), 8, 8);
      }
    }

    const histogram = element("histogram");
    const fit = fitted(histogram);
    const bins = new Array(64).fill(0);
    let most = 1024;
    if (tables) {
      for (const value of tables.random) bins[Math.min(63, value >> 9)] += 1;
      most = Math.max(most, ...bins);
    }
    const top = Math.ceil(most / 256) * 256;
    const area = plotArea(fit.width, fit.height, [0, 32768], [top, 0]);
    drawAxes(fit.context, area, ticks(0, 32768, fit.width < 400 ? 16384 : 8192),
      ticks(0, top, top > 1024 ? 512 : 256), "value", "values in bin");
    fit.context.fillStyle = colour("--accent");
    for (let b = 0; tables && b < 64; ++b) {
      const x0 = area.x(b * 512), x1 = area.x((b + 1) * 512);
      fit.context.fillRect(x0 + 0.5, area.y(bins[b]), Math.max(1, x1 - x0 - 1),
        area.y(0) - area.y(bins[b]));
    }
  }

  function drawPlots() {
    drawPaths();
    drawPalette();
    drawRandom();
  }

  // The #damage view: for each wrong section, the bytes around its first wrong value, as
  // the file has them and as the generator writes them.
  function showDamage() {
    const damage = element("damage");
    damage.replaceChildren();
    if (!tables || tables.wrong.length === 0) return;
    const shown = yux._yux_shown(), expected = yux._yux_expected();
    const fileSize = yux._yux_read_limit() - 1;
    const heading = document.createElement("h3");
    heading.textContent = "Damaged bytes";
    damage.append(heading);
    for (const wrong of tables.wrong) {
      const part = document.createElement("div");
      part.className = "wrong-section";
      part.dataset.section = wrong.section;
      const title = document.createElement("p");
      if (wrong.offset >= fileSize) {
        title.textContent = wrong.section + " section: no seed gives most of its values, " +
          "so no value of it can be named as the wrong one";
        part.append(title);
        damage.append(part);
        continue;
      }
      part.dataset.offset = String(wrong.offset);
      title.textContent = wrong.section + " section: first wrong value at byte " + wrong.offset +
        " (0x" + wrong.offset.toString(16).toUpperCase() + "), " +
        { movement: "record ", palette: "entry ", random: "value " }[wrong.section] + wrong.item;
      part.append(title);
      // Three rows of eight bytes, the wrong value's in the middle one: each row as the file
      // has it, then as the generator writes it.
      const first = Math.max(0, Math.min(fileSize - 24, (wrong.offset & ~7) - 8));
      const pre = document.createElement("pre");
      pre.className = "hex";
      const bytes = (label, pointer, kind, line) => {
        pre.append(label);
        for (let at = line; at < Math.min(fileSize, line + 8); ++at) {
          const span = document.createElement("span");
          span.textContent = yux.HEAPU8[pointer + at].toString(16).toUpperCase().padStart(2, "0");
          if (yux.HEAPU8[shown + at] !== yux.HEAPU8[expected + at]) span.className = kind;
          if (at >= wrong.offset && at < wrong.offset + wrong.length) {
            span.classList.add("first");
            span.dataset.offset = String(at);
          }
          pre.append(" ", span);
        }
        pre.append("\n");
      };
            for (let line = first; line < first + 24; line += 8) {
        bytes(line.toString(16).toUpperCase().padStart(6, "0") + " found   ", shown, "wrong", line);
        bytes("       expected", expected, "right", line);
      }
      part.append(pre);
      damage.append(part);
    }
  }

  function setPlaying(playing) {
    view.playing = playing && tables !== null;
    element("play").setAttribute("aria-pressed", view.playing ? "true" : "false");
    element("play").textContent = view.playing ? "Pause" : "Play";
    view.started = performance.now();
    view.startFrame = view.frame;
    if (view.playing) requestAnimationFrame(tick);
  }

  function tick(now) {
    if (!view.playing) return;
    const due = view.startFrame + Math.floor((now - view.started) * view.fps / 1000);
    if (due !== view.frame && due > view.frame - 1) {
      view.frame = ((due % frames) + frames) % frames;
      drawFrame();
    }
    requestAnimationFrame(tick);
  }

  function step(by) {
    setPlaying(false);
    view.frame = (view.frame + by + frames) % frames;
    drawFrame();
  }

  // Shows the file now held by the program: its report, exports, damage, preview and plots.
  // The file shown is numbered; exports still being made for an earlier one are dropped.
  let shownNumber = 0;

  // Makes the exports of the file shown one at a time, each in a task of its own, so that
  // the page shows the file and answers while the longer ones are made; then says done.
  function makeExports(verdict, said, isError) {
    const number = ++shownNumber;
    const waiting = verdict > 0 ? exportsShown.slice() : [];
    const next = () => {
      if (number !== shownNumber) return;
      const e = waiting.shift();
      if (!e) {
        say(said, isError);
        return;
      }
      const bytes = yux._yux_export(e.k) ? output() : null;
      offer(e.id, bytes, e.type);
      if (e.k === pictureExport) offer("picture", bytes, e.type);
      setTimeout(next, 0);
    };
    if (waiting.length > 0) say(said + " Making its exports…", isError, true);
    setTimeout(next, 0);
  }

  // Shows the file the program holds now, and says said once its exports are made.
  function show(verdict, said) {
    element("report").textContent = text(yux._yux_report());
    tables = verdict > 0 ? copyTables() : null;
    for (const e of exportsShown) offer(e.id, null);
    offer("picture", null);
    makeExports(verdict, said, verdict === 0);
    for (const id of ["play", "frame", "speed", "palette-entry"]) element(id).disabled = !tables;
    const wrongFrame = tables && tables.wrong.find((w) => w.section === "movement");
    const wrongEntry = tables && tables.wrong.find((w) => w.section === "palette");
    view.frame = wrongFrame ? wrongFrame.item : 0;
    view.entry = wrongEntry ? wrongEntry.item : view.entry;
    setPlaying(false);
    showDamage();
    drawPlots();
    drawFrame();
    showEntry(view.entry);
  }

  // Lets everything of the file shown go: nothing of it stays beside an error.
  function clearShown() {
    element("report").textContent = "";
    tables = null;
    ++shownNumber;
    for (const e of exportsShown) offer(e.id, null);
    offer("picture", null);
    offer("download-data", null);
    for (const id of ["play", "frame", "speed", "palette-entry"]) element(id).disabled = true;
    setPlaying(false);
    showDamage();
    drawPlots();
    drawFrame();
    showEntry(0);
  }

  // The files last given, each with its first bytes, verdict and status line.
  let given = [];
  // Counts the generations and file choices: a read still going when a later one comes
  // stops, so that the last action is what the page shows.
  let actions = 0;

  function listFiles(shownIndex) {
    const list = element("files");
    list.replaceChildren();
    given.forEach((file, k) => {
      const item = document.createElement("li");
      const button = document.createElement("button");
      button.type = "button";
      button.textContent = file.name + ": " + file.said;
      button.setAttribute("aria-pressed", k === shownIndex ? "true" : "false");
      button.addEventListener("click", () => pick(k));
      item.append(button);
      list.append(item);
    });
  }

  function inspectGiven(file) {
    // Room first: a heap that grows on the call leaves an earlier view of it detached.
    const room = yux._yux_input(file.head.length);
    yux.HEAPU8.set(file.head, room);
    return inspect(file.size, file.name, file.lastModified);
  }

  function pick(k) {
    const file = given[k];
    element("again").hidden = true;
    offer("download-data", null);
    if (file.error) {
      clearShown();
      say(file.said, true);
    } else {
      const verdict = inspectGiven(file);
      show(verdict, file.name + " " + verdicts[verdict] + ".");
    }
    listFiles(k);
  }

  async function inspectFiles(fileList) {
    const files = Array.from(fileList);
    if (files.length === 0) return;
    const action = ++actions;
    // Each file read replaces the program's file: nothing of the file shown may go on
    // reading it, neither the preview nor its exports still being made.
    clearShown();
    say("Reading " + (files.length === 1 ? files[0].name : files.length + " files") + "…",
      false, true);
    given = [];
    for (const file of files) {
      const entry = { name: file.name, size: file.size, lastModified: file.lastModified };
      try {
        // Only as much as tells a data file: a huge file is never read whole.
        entry.head = new Uint8Array(await file.slice(0, yux._yux_read_limit()).arrayBuffer());
        if (action !== actions) return;
        entry.said = verdicts[inspectGiven(entry)];
      } catch (error) {
        if (action !== actions) return;
        entry.error = true;
        entry.said = file.name + " cannot be read: " + error.message;
      }
      given.push(entry);
    }
    pick(0);
  }

  function generateFile() {
    ++actions;
    const seedTime = element("seed-time").value;
    const started = performance.now();
    const verdict = generate(seedTime);
    const took = performance.now() - started;
    given = [];
    listFiles(-1);
    if (verdict < 0) {
      clearShown();
      element("again").hidden = true;
      say(text(yux._yux_message()), true);
      return;
    }
    offer("download-data", output(), "application/octet-stream");
    show(verdict, "YUXSPLASM.DAT " + verdicts[verdict] + ". Generated in " + took.toFixed(0) +
      " ms.");
    const again = text(yux._yux_again());
    element("again-command").textContent = "SOURCE_DATE_EPOCH=" + again + " yuxplasm";
    const link = element("again-link");
    link.href = "#seed-time=" + encodeURIComponent(again);
    link.textContent = link.href;
    element("again").hidden = false;
  }

  // index.html#seed-time=N: fills the field and generates.
  function generateFromAddress() {
    const asked = /^#seed-time=(.*)$/.exec(location.hash);
    if (!asked) return;
    let seedTime;
    try {
      seedTime = decodeURIComponent(asked[1]);
    } catch (error) {
      seedTime = asked[1];
    }
    element("seed-time").value = seedTime;
    generateFile();
  }

  element("generate-form").addEventListener("submit", (event) => {
    event.preventDefault();
    generateFile();
  });
  element("file").addEventListener("change", (event) => {
    const files = Array.from(event.target.files);
    // Emptied, so that choosing the same file again is a change, and inspected again.
    event.target.value = "";
    inspectFiles(files);
  });
  document.addEventListener("dragover", (event) => {
    event.preventDefault();
    element("drop").classList.add("over");
  });
  document.addEventListener("dragleave", () => element("drop").classList.remove("over"));
  document.addEventListener("drop", (event) => {
    event.preventDefault();
    element("drop").classList.remove("over");
    inspectFiles(event.dataTransfer.files);
  });
  window.addEventListener("hashchange", generateFromAddress);

  element("play").addEventListener("click", () => setPlaying(!view.playing));
  element("frame").addEventListener("input", () => {
    setPlaying(false);
    view.frame = Number(element("frame").value);
    drawFrame();
  });
  element("speed").addEventListener("change", () => {
    view.fps = Number(element("speed").value);
    setPlaying(view.playing);
  });
  element("preview").addEventListener("keydown", (event) => {
    if (!tables) return;
    const steps = { ArrowRight: 1, ArrowUp: 1, ArrowLeft: -1, ArrowDown: -1 };
    if (event.key === " ") setPlaying(!view.playing);
    else if (event.key in steps) step(steps[event.key]);
    else return;
    event.preventDefault();
  });
  element("palette-entry").addEventListener("input",
    () => showEntry(Number(element("palette-entry").value)));
  // Hover or tap on the palette plot picks the entry under the pointer.
  const pointAt = (event) => {
    if (!tables || !paletteLayer) return;
    const box = element("palette-plot").getBoundingClientRect();
    showEntry(Math.round(paletteLayer.area.value(event.clientX - box.left)));
  };
  element("palette-plot").addEventListener("pointermove", pointAt);
  element("palette-plot").addEventListener("pointerdown", pointAt);

  // The plots follow the page's width and colour scheme.
  let redraw = 0;
  new ResizeObserver(() => {
    cancelAnimationFrame(redraw);
    redraw = requestAnimationFrame(drawPlots);
  }).observe(element("paths"));
  matchMedia("(prefers-color-scheme: dark)").addEventListener("change", drawPlots);

  // The empty plots are drawn by the observer's first call, after the page takes input.
  element("generate").disabled = false;
  say("Ready: generate a file, or choose or drop files to inspect.", false);
  performance.mark("yuxplasm ready");
  generateFromAddress();
}

say("Loading…", false, true);
create_yuxplasm().then(start, (error) => say("The program did not load: " + error, true));
