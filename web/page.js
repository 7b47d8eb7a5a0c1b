// The page's interface: it hands the user's input to the program and shows what comes back,
// the file's report, its exports, the preview its tables drive and plots of the tables.
"use strict";

// The seed time of the file the page shows as it opens, so that it plays from the start.
const openingSeedTime = "1700000000";
const randomRowLength = 256;  // random values to a row of the random block's picture
const histogramBins = 64;

const element = (id) => document.getElementById(id);
// Sets an element's text, or one of its properties, only when it changes: a frame of the
// preview then costs the page no layout it does not need.
function put(id, name, value) {
  const e = element(id);
  if (e[name] !== value) e[name] = value;
}
function putAttribute(id, name, value) {
  const e = element(id);
  if (e.getAttribute(name) !== value) e.setAttribute(name, value);
}

// Every call into the program and every read of its memory: what goes out is plain values.
function bridge(yux) {
  const text = (pointer) => yux.UTF8ToString(pointer);
  const copy = (view, pointer, count) => view.slice(pointer, pointer + count);
  const encoded = (value) => new TextEncoder().encode(value);
  const putText = (value, room) => {
    const bytes = encoded(value);
    yux.HEAPU8.set(bytes, room(bytes.length));  // room first: a grown heap detaches views
  };
  const verdictWords = [0, 1, 2].map(
      (v) => ({ line: text(yux._yux_verdict_line(v)), word: text(yux._yux_verdict_word(v)) }));
  const sizes = {
    name: text(yux._yux_data_name()),
    readLimit: yux._yux_read_limit(),
    frames: yux._yux_frames(),
    frameWidth: yux._yux_frame_width(),
    frameHeight: yux._yux_frame_height(),
    rate: yux._yux_frames_per_second(),
    gridWidth: yux._yux_grid_width(),
    gridRows: yux._yux_grid_rows(),
    entries: yux._yux_palette_entries(),
    componentTop: yux._yux_component_top(),
    randomValues: yux._yux_random_values(),
    randomTop: yux._yux_random_top(),
  };
  const exportList = [];
  const animationFrames = yux._yux_animation_frames();
  for (let k = 0; k < yux._yux_export_count(); ++k) {
    exportList.push({
      k,
      key: text(yux._yux_export_key(k)),
      file: text(yux._yux_export_file(k)),
      holds: text(yux._yux_export_holds(k)),
      type: text(yux._yux_export_type(k)),
      picture: k === yux._yux_picture_export(),
      frames: k === yux._yux_animation_export() ? animationFrames : 0
    });
  }
  const output = () => copy(yux.HEAPU8, yux._yux_output(), yux._yux_output_size());
  const message = () => text(yux._yux_message());

  return {
    sizes,
    exports: exportList,
    verdict: (v) => verdictWords[v],
    quoted: (name) => {
      putText(name, (n) => yux._yux_name(n));
      return text(yux._yux_quoted());
    },
    // A data file from a seed time, taken whole as SOURCE_DATE_EPOCH is: its verdict, report
    // and bytes, and the seed time that writes it again; or the programs' refusal.
    generate(seedTime) {
      putText(seedTime, (n) => yux._yux_seed_time(n));
      if (yux._yux_generate() < 0) return { refusal: message() };
      return { bytes: output(), again: text(yux._yux_again()) };
    },
    // The file generated last, inspected: its verdict, report and the seed time that writes
    // it again.
    inspectGenerated() {
      const verdict = yux._yux_inspect_generated();
      return { verdict, report: text(yux._yux_report()), again: text(yux._yux_again()) };
    },
    // The first bytes of a file given to the page: its verdict, report, and for a valid file
    // the seed time that writes it again.
    inspect(file) {
      yux.HEAPU8.set(file.head, yux._yux_input(file.head.length));
      putText(file.name, (n) => yux._yux_name(n));
      const verdict = yux._yux_inspect(file.size, file.lastModified);
      return { verdict, report: text(yux._yux_report()), again: text(yux._yux_again()) };
    },
    // What the plots show of the file inspected last, and its wrong values.
    tables() {
      const wrong = [];
      for (let k = 0; k < yux._yux_wrong_count(); ++k) {
        wrong.push({
          section: text(yux._yux_wrong_section(k)),
          item: yux._yux_wrong_item(k),
          offset: yux._yux_wrong_offset(k),
          length: yux._yux_wrong_length(k)
        });
      }
      return {
        points: copy(yux.HEAP32, yux._yux_points() / 4, 4 * sizes.frames),
        palette: copy(yux.HEAPU8, yux._yux_palette(), 3 * sizes.entries),
        random: copy(yux.HEAPU16, yux._yux_random() / 2, sizes.randomValues),
        wrong,
      };
    },
    // The bytes of the file inspected last and of the generator's file beside it, from first.
    bytesAround(first, count) {
      return {
        found: copy(yux.HEAPU8, yux._yux_shown() + first, count),
        expected: copy(yux.HEAPU8, yux._yux_expected() + first, count)
      };
    },
    // Frame n's pixels, copied into the page's array of them.
    frameInto(n, pixels) {
      const at = yux._yux_frame(n);
      pixels.set(yux.HEAPU8.subarray(at, at + 4 * sizes.frameWidth * sizes.frameHeight));
    },
    frameInfo: (n) => text(yux._yux_frame_info(n)),
    entryInfo: (e) => text(yux._yux_palette_info(e)),
    exportBytes: (k) => yux._yux_export(k) ? { bytes: output() } : { refusal: message() },
    // The animation of the file shown, a frame at a call: begun, then each frame in turn (the
    // frames written), then finished (its bytes).
    beginAnimation: () => yux._yux_animation_begin() ? {} : { refusal: message() },
    animationFrame() {
      const written = yux._yux_animation_frame();
      return written < 0 ? { refusal: message() } : { written };
    },
    finishAnimation() {
      if (!yux._yux_animation_finish()) return { refusal: message() };
      return { bytes: copy(yux.HEAPU8, yux._yux_animation_output(), yux._yux_animation_size()) };
    },
  };
}

// A colour of the page's scheme, as its style sheet sets it; read once for each scheme.
const colours = new Map();
function colour(name) {
  if (!colours.has(name)) {
    colours.set(name, getComputedStyle(document.documentElement).getPropertyValue(name).trim());
  }
  return colours.get(name);
}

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
  context.font = "12px system-ui, sans-serif";
  return { context, width, height };
}

// A plot's frame: the area inside its axes, below the legend's line, and the mapping of
// values into it.
function plotArea(width, height, xs, ys) {
  const left = 46, right = 22, top = 26, bottom = 38;
  const area = {
    left,
    top,
    width: Math.max(1, width - left - right),
    height: Math.max(1, height - top - bottom)
  };
  area.x = (v) => area.left + (v - xs[0]) / (xs[1] - xs[0]) * area.width;
  area.y = (v) => area.top + (v - ys[0]) / (ys[1] - ys[0]) * area.height;
  area.value = (px) => xs[0] + (px - area.left) / area.width * (xs[1] - xs[0]);
  return area;
}

// Axes with their ticks and names; a grid line at each tick.
function drawAxes(context, area, xTicks, yTicks, xName, yName) {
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

// The legend, on its own line above the plot's area.
function legend(context, area, items) {
  context.textAlign = "left";
  context.textBaseline = "middle";
  let x = area.left;
  for (const [name, label] of items) {
    context.fillStyle = colour(name);
    context.fillRect(x, 7, 12, 8);
    context.fillStyle = colour("--text");
    context.fillText(label, x + 16, 11);
    x += context.measureText(label).width + 32;
  }
}

// A label in the mark's colour beside (x, y), turned towards the plot's middle so that it
// is never cut at an edge.
function markLabel(context, area, x, y, label) {
  context.fillStyle = colour("--mark");
  const onLeft = x < area.left + area.width / 2;
  context.textAlign = onLeft ? "left" : "right";
  context.textBaseline = "middle";
  const top = area.top + 8, bottom = area.top + area.height - 8;
  context.fillText(label, x + (onLeft ? 10 : -10), Math.min(bottom, Math.max(top, y)));
}

// A triangle at the plot's edge, pointing off it: a value beyond the plot's scale.
function edgeMarker(context, x, y, up) {
  const d = up ? -1 : 1;
  context.fillStyle = colour("--mark");
  context.beginPath();
  context.moveTo(x, y + 7 * d);
  context.lineTo(x - 6, y - 3 * d);
  context.lineTo(x + 6, y - 3 * d);
  context.closePath();
  context.fill();
}

// Ticks from first to last every step, the last one always among them.
function ticks(first, last, step) {
  const list = [];
  for (let t = first; t < last; t += step) list.push(t);
  if (last - list[list.length - 1] < step / 3) list.pop();
  list.push(last);
  return list;
}

// Runs work in a task of its own, after what the page already has to do: the browser draws
// and takes input between such tasks.
function nextTask(work) {
  if (typeof scheduler !== "undefined" && scheduler.postTask) {
    scheduler.postTask(work);
    return;
  }
  const channel = new MessageChannel();
  channel.port1.onmessage = () => work();
  channel.port2.postMessage(null);
}

function copyOf(canvas) {
  const copy = document.createElement("canvas");
  copy.width = canvas.width;
  copy.height = canvas.height;
  copy.getContext("2d").drawImage(canvas, 0, 0);
  return copy;
}

function start(program) {
  const sizes = program.sizes;
  const reducedMotion = matchMedia("(prefers-reduced-motion: reduce)");

  // Everything the page shows follows from this state; render() draws it.
  const state = {
    action: 0,  // raised by each generation and choice of files: older work stops
    status: { text: "", kind: "", busy: false },
    files: [],  // the files given last: name, quoted name, first bytes, verdict
    picked: -1,
    generated: null,  // the file generated last: its bytes and the seed time that writes it again
    shown: null,      // the file shown: verdict, report, tables, the exports made of it
    making: null,     // an export of the file shown made a frame a task: how far it is
    frame: 0,
    entry: 0,
    playing: false,
    rate: sizes.rate,  // records a second, or "every": one each frame the display draws
    reached: null,     // frames drawn and records passed in the last second of playing
    reading: false,    // files are being read in
  };
  const pending = [];  // drawing left for later tasks, so that none blocks the page for long

  const verdictKind = ["foreign", "damaged", "valid"];
  const say = (text, kind, busy = false) => {
    state.status = { text, kind, busy };
  };

  // ---- Rendering: every element from the state.

  const drawn = {};        // what each part of the page was last drawn from
  const urls = new Map();  // object URL of each bytes shown

  const urlOf = (bytes, type) => {
    if (!urls.has(bytes)) urls.set(bytes, URL.createObjectURL(new Blob([bytes], { type })));
    return urls.get(bytes);
  };
  // Lets the URLs of bytes no longer in the state go.
  function releaseUrls() {
    const kept = new Set([state.generated && state.generated.bytes]);
    if (state.shown)
      for (const made of Object.values(state.shown.made)) kept.add(made);
    for (const [bytes, url] of urls) {
      if (!kept.has(bytes)) {
        URL.revokeObjectURL(url);
        urls.delete(bytes);
      }
    }
  }
  const setLink = (e, name, value) => {
    if (value === null) e.removeAttribute(name);
    else if (e.getAttribute(name) !== value) e.setAttribute(name, value);
  };

  function renderStatus() {
    put("status", "textContent", state.status.text);
    put("status", "className", state.status.kind);
    putAttribute("status", "aria-busy", state.status.busy ? "true" : "false");
  }

  function renderFiles() {
    if (drawn.files === state.files && drawn.picked === state.picked) return;
    drawn.files = state.files;
    drawn.picked = state.picked;
    const list = element("files");
    list.replaceChildren();
    state.files.forEach((file, k) => {
      const item = document.createElement("li");
      const button = document.createElement("button");
      button.type = "button";
      button.className = file.kind;
      button.textContent = file.quoted + ": " + file.word;
      button.setAttribute("aria-pressed", k === state.picked ? "true" : "false");
      button.addEventListener("click", () => pick(k));
      item.append(button);
      list.append(item);
    });
    element("files-summary").textContent = summary(state.files);
  }

  // "3 files: 2 valid, 1 damaged", for several files.
  function summary(files) {
    if (files.length < 2) return "";
    const counts = new Map();
    for (const file of files) counts.set(file.word, (counts.get(file.word) || 0) + 1);
    return files.length +
        " files: " + Array.from(counts, ([word, count]) => count + " " + word).join(", ");
  }

  function renderGenerated() {
    const generated = state.generated;
    setLink(
        element("download-data"), "href",
        generated ? urlOf(generated.bytes, "application/octet-stream") : null);
    // The file shown, or else the one generated, made again: the command its report gives.
    const again = state.shown ? state.shown.again : generated ? generated.again : "";
    put("again", "hidden", !again);
    put("again-command", "textContent", again ? "SOURCE_DATE_EPOCH=" + again + " yuxplasm" : "");
    const link = element("again-link");
    setLink(link, "href", again ? "#seed-time=" + encodeURIComponent(again) : null);
    put("again-link", "textContent", again ? link.href : "");
  }

  function renderReport() {
    const shown = state.shown;
    put("report", "textContent", shown ? shown.report : "");
    for (const e of program.exports) {
      const link = element("download-" + e.key);
      const made = shown && shown.made[e.key];
      // A whole file's exports are offered, and made when their link is used.
      setLink(link, "href", made ? urlOf(made, e.type) : shown && shown.tables ? "#" : null);
      if (e.picture) setLink(element("picture"), "src", made ? urlOf(made, e.type) : null);
    }
    const making = state.making;
    put("export-progress", "textContent",
        !making          ? "" :
            !making.done ? "making the " + making.key + ": frame " +
                Math.min(making.written + 1, making.frames) + " of " + making.frames :
                           making.file + " is made: the download starts, or use its link again");
  }

  function renderDamage() {
    if (drawn.damage === state.shown) return;
    drawn.damage = state.shown;
    const damage = element("damage");
    damage.replaceChildren();
    const tables = state.shown && state.shown.tables;
    if (!tables || tables.wrong.length === 0) return;
    const heading = document.createElement("h3");
    heading.textContent = "Damaged bytes";
    damage.append(heading);
    for (const wrong of tables.wrong) damage.append(wrongSection(wrong));
  }

  // A wrong section of a damaged file: the bytes around its first wrong value, as the file
  // has them and as the generator writes them, three rows of eight, the value's in the middle.
  function wrongSection(wrong) {
    const fileSize = sizes.readLimit - 1;
    const part = document.createElement("div");
    part.className = "wrong-section";
    part.dataset.section = wrong.section;
    const title = document.createElement("p");
    part.append(title);
    if (wrong.offset >= fileSize) {
      title.textContent = wrong.section + " section: no seed gives most of its values, " +
          "so no value of it can be named as the wrong one";
      return part;
    }
    part.dataset.offset = String(wrong.offset);
    title.textContent = wrong.section + " section: first wrong value at byte " + wrong.offset +
        " (0x" + wrong.offset.toString(16).toUpperCase() + "), " +
        { movement: "record ", palette: "entry ", random: "value " }[wrong.section] + wrong.item;
    const first = Math.max(0, Math.min(fileSize - 24, (wrong.offset & ~7) - 8));
    const { found, expected } = program.bytesAround(first, 24);
    const pre = document.createElement("pre");
    pre.className = "hex";
    const row = (label, bytes, kind, line) => {
      pre.append(label);
      for (let at = line; at < line + 8; ++at) {
        const span = document.createElement("span");
        span.textContent = bytes[at - first].toString(16).toUpperCase().padStart(2, "0");
        if (found[at - first] !== expected[at - first]) span.className = kind;
        if (at >= wrong.offset && at < wrong.offset + wrong.length) {
          span.classList.add("first");
          span.dataset.offset = String(at);
        }
        pre.append(" ", span);
      }
      pre.append("\n");
    };
    for (let line = first; line < first + 24; line += 8) {
      row(line.toString(16).toUpperCase().padStart(6, "0") + " found   ", found, "wrong", line);
      row("       expected", expected, "right", line);
    }
    part.append(pre);
    return part;
  }

  function renderControls() {
    const tables = state.shown && state.shown.tables;
    for (const id of ["play", "frame", "speed", "palette-entry"]) put(id, "disabled", !tables);
    putAttribute("play", "aria-pressed", state.playing ? "true" : "false");
    put("play", "textContent", state.playing ? "Pause" : "Play");
    put("speed", "value", String(state.rate));
    put("frame", "value", String(state.frame));
    put("palette-entry", "value", String(state.entry));
    put("frame-info", "textContent", tables ? program.frameInfo(state.frame) : "");
    put("palette-info", "textContent", tables ? program.entryInfo(state.entry) : "");
    put("rate-reached", "textContent", rateWords());
  }

  // What playing reaches: frames drawn a second, and records passed over between them.
  function rateWords() {
    const reached = state.reached;
    if (!state.playing || !reached) return "";
    const skipped = reached.records - reached.drawn;
    return "drawing " + reached.drawn + " frames a second" +
        (skipped > 0 ? ", " + reached.records + " records a second: " + skipped + " skipped" :
                       ", every record");
  }

  const previewContext = element("preview").getContext("2d");
  const frameImage = previewContext.createImageData(sizes.frameWidth, sizes.frameHeight);
  function renderPreview() {
    const tables = state.shown && state.shown.tables;
    if (tables && !inView.has("preview")) return;
    const key = tables ? state.frame : -1;
    if (drawn.preview === state.shown && drawn.frame === key) return;
    drawn.preview = state.shown;
    drawn.frame = key;
    if (!tables) {
      previewContext.clearRect(0, 0, sizes.frameWidth, sizes.frameHeight);
      return;
    }
    program.frameInto(state.frame, frameImage.data);
    previewContext.putImageData(frameImage, 0, 0);
  }

  // The plots: each drawn once per file, size and scheme as a layer, in a task of its own,
  // the moving parts (the current frame's points, the palette's cursor) over it.
  const layers = {};
  const emptied = {};  // the file each plot out of view was last emptied for
  let look = 0;        // raised when the plots' sizes or the colour scheme change
  const plots = { paths: drawPaths, "palette-plot": drawPalette, random: drawRandom };
  // What moves over each plot: the layer is put back only when it changes.
  const moving = { paths: () => state.frame, "palette-plot": () => state.entry, random: () => 0 };

  // A plot is drawn once it comes into view, in a task of its own; one in view with no tables
  // to show (a refusal, a file that is not a data file) is drawn empty at once, and one out of
  // view that shows another file is emptied at once. Its aria-busy says whether it is yet to
  // be drawn.
  function renderPlots() {
    for (const id of Object.keys(plots)) {
      const layer = layers[id];
      let current = layer && layer.shown === state.shown && layer.look === look;
      if (!current && inView.has(id) && !(state.shown && state.shown.tables)) {
        drawLayer(id);
        current = true;
      }
      putAttribute(id, "aria-busy", current ? "false" : "true");
      if (current) {
        if (layers[id].over !== moving[id]() && inView.has(id)) overLayer(id);
      } else if (inView.has(id)) {
        if (!pending.includes(id)) pending.push(id);
      } else if (emptied[id] !== state.shown) {
        const canvas = element(id);
        canvas.getContext("2d").clearRect(0, 0, canvas.width, canvas.height);
        if (id === "random") fitted(element("histogram"));
        emptied[id] = state.shown;
      }
    }
    // The work of an action ends with the plots in view drawn; a task then says it is done.
    const finishing = state.status.busy && !state.reading;
    if ((pending.length > 0 || finishing) && !pending.scheduled) {
      pending.scheduled = setTimeout(drawPending, 0);
    }
  }

  // Draws a plot's layer for the file shown.
  function drawLayer(id) {
    const area = plots[id](state.shown && state.shown.tables);
    const canvas = element(id);
    layers[id] = {
      shown: state.shown,
      look,
      canvas: copyOf(canvas),
      area,
      ratio: canvas.width / canvas.getBoundingClientRect().width || 1
    };
    emptied[id] = undefined;
  }

  // Draws one plot's layer; once none is left, makes the picture and says the work is done.
  function drawPending() {
    pending.scheduled = 0;
    const id = pending.shift();
    if (id) {
      const layer = layers[id];
      if (!(layer && layer.shown === state.shown && layer.look === look)) drawLayer(id);
    } else {
      if (pictureInView() && state.shown && state.shown.tables && !state.shown.made[picture.key]) {
        makeExport(picture);
      }
      if (!state.reading) state.status.busy = false;
    }
    render();
    if (id && !pending.scheduled) pending.scheduled = setTimeout(drawPending, 0);
  }

  // What is on the screen: the preview and the plots' moving parts are drawn there alone, and
  // the picture export is made for the page once its place comes into view, and again for
  // each file shown while it is in view.
  const picture = program.exports.find((e) => e.picture);
  const inView = new Set();
  const pictureInView = () => inView.has("exports");
  const watching = new IntersectionObserver((seen) => {
    // Plots are drawn a little before they scroll into view.
    for (const e of seen) {
      if (e.isIntersecting) inView.add(e.target.id);
      else inView.delete(e.target.id);
    }
    render();
    if (pictureInView() && !pending.scheduled) pending.scheduled = setTimeout(drawPending, 0);
  }, { rootMargin: "100px" });
  for (const id of ["preview", "paths", "palette-plot", "random", "exports"]) {
    watching.observe(element(id));
  }

  // Puts a plot's layer back on its canvas, then what moves over it.
  function overLayer(id) {
    const layer = layers[id];
    const canvas = element(id);
    const context = canvas.getContext("2d");
    context.setTransform(1, 0, 0, 1, 0, 0);
    context.clearRect(0, 0, canvas.width, canvas.height);
    context.drawImage(layer.canvas, 0, 0);
    layer.over = moving[id]();
    const tables = state.shown && state.shown.tables;
    if (!tables || !layer.area) return;
    context.setTransform(layer.ratio, 0, 0, layer.ratio, 0, 0);
    if (id === "paths") drawPoints(context, layer.area, tables);
    if (id === "palette-plot") drawCursor(context, layer.area);
  }

  // Where the plot shows point `which` (0: lead, 2: second) of record k: on the grid, or at
  // its top or bottom edge when the point lies off it.
  function pointAt(area, tables, k, which) {
    const row = tables.points[4 * k + which], column = tables.points[4 * k + which + 1];
    const off = row < 0 ? -1 : row >= sizes.gridRows ? 1 : 0;
    const y = off < 0 ? area.top : off > 0 ? area.top + area.height : area.y(row + 0.5);
    return { x: area.x(column + 0.5), y, row, off };
  }

  function drawPaths(tables) {
    const { context, width, height } = fitted(element("paths"));
    const area = plotArea(width, height, [0, sizes.gridWidth], [0, sizes.gridRows]);
    drawAxes(
        context, area, ticks(0, sizes.gridWidth, width < 500 ? 80 : 40),
        ticks(0, sizes.gridRows, 20), "column, in cells", "row, in cells");
    legend(context, area, [["--lead", "leading point"], ["--second", "second point"]]);
    if (!tables) return area;
    context.lineWidth = 1;
    for (const [which, name] of [[0, "--lead"], [2, "--second"]]) {
      context.strokeStyle = colour(name);
      context.globalAlpha = 0.55;
      context.beginPath();
      for (let k = 0; k < sizes.frames; ++k) {
        const p = pointAt(area, tables, k, which);
        if (k === 0) context.moveTo(p.x, p.y);
        else context.lineTo(p.x, p.y);
      }
      context.stroke();
    }
    context.globalAlpha = 1;
    // Points off the grid: a marker at the edge, with the row they lie on.
    let labelled = 0;
    for (let k = 0; k < sizes.frames; ++k) {
      for (const which of [0, 2]) {
        const p = pointAt(area, tables, k, which);
        if (p.off === 0) continue;
        edgeMarker(context, p.x, p.y, p.off < 0);
        if (labelled++ < 4) markLabel(context, area, p.x, p.y, "record " + k + ": row " + p.row);
      }
    }
    for (const wrong of tables.wrong.filter((w) => w.section === "movement")) {
      context.strokeStyle = colour("--mark");
      context.lineWidth = 2;
      for (const which of [0, 2]) {
        const p = pointAt(area, tables, wrong.item, which);
        context.beginPath();
        context.arc(p.x, p.y, 9, 0, 2 * Math.PI);
        context.stroke();
        markLabel(context, area, p.x, p.y - 14, "record " + wrong.item);
      }
    }
    return area;
  }

  // The current frame's two points.
  function drawPoints(context, area, tables) {
    for (const [which, name] of [[0, "--lead"], [2, "--second"]]) {
      const p = pointAt(area, tables, state.frame, which);
      context.fillStyle = colour(name);
      context.strokeStyle = colour("--background");
      context.lineWidth = 2;
      context.beginPath();
      context.arc(p.x, p.y, 6, 0, 2 * Math.PI);
      context.fill();
      context.stroke();
    }
  }

  function drawPalette(tables) {
    const { context, width, height } = fitted(element("palette-plot"));
    const top = sizes.componentTop;
    const area = plotArea(width, height, [0, sizes.entries - 1], [top, 0]);
    drawAxes(
        context, area, ticks(0, sizes.entries - 1, width < 500 ? 256 : 128), ticks(0, top, 16),
        "entry", "value, 0 to " + top);
    legend(context, area, [["--red", "red"], ["--green", "green"], ["--blue", "blue"]]);
    if (!tables) return area;
    context.lineWidth = 1.5;
    const above = [];  // values past the scale's top: marked at the top edge
    for (const [c, name] of [[0, "--red"], [1, "--green"], [2, "--blue"]]) {
      context.strokeStyle = colour(name);
      context.beginPath();
      for (let e = 0; e < sizes.entries; ++e) {
        const value = tables.palette[3 * e + c];
        if (value > top) above.push([e, value]);
        const y = area.y(Math.min(value, top));
        if (e === 0) context.moveTo(area.x(e), y);
        else context.lineTo(area.x(e), y);
      }
      context.stroke();
    }
    above.forEach(([e, value], k) => {
      edgeMarker(context, area.x(e), area.top, true);
      if (k < 4)
        markLabel(context, area, area.x(e), area.top + 10 + 14 * k, "entry " + e + ": " + value);
    });
    for (const wrong of tables.wrong.filter((w) => w.section === "palette")) {
      const x = area.x(wrong.item);
      context.strokeStyle = colour("--mark");
      context.lineWidth = 2;
      context.setLineDash([4, 3]);
      context.beginPath();
      context.moveTo(x, area.top);
      context.lineTo(x, area.top + area.height);
      context.stroke();
      context.setLineDash([]);
      markLabel(context, area, x, area.top + area.height - 12, "entry " + wrong.item);
    }
    return area;
  }

  function drawCursor(context, area) {
    const x = Math.round(area.x(state.entry)) + 0.5;
    context.strokeStyle = colour("--text");
    context.lineWidth = 1;
    context.beginPath();
    context.moveTo(x, area.top);
    context.lineTo(x, area.top + area.height);
    context.stroke();
  }

  // The random block as a picture, a row of values to a line, and its histogram.
  function drawRandom(tables) {
    const canvas = element("random");
    const context = canvas.getContext("2d");
    const picture = context.createImageData(canvas.width, canvas.height);
    const shift = Math.log2((sizes.randomTop + 1) / 256);  // a value's grey: its top 8 bits
    for (let k = 0; tables && k < sizes.randomValues; ++k) {
      const value = tables.random[k];
      const grey = value >> shift;
      const above = value > sizes.randomTop;
      picture.data.set([above ? 255 : grey, above ? 0 : grey, above ? 0 : grey, 255], 4 * k);
    }
    context.putImageData(picture, 0, 0);
    for (const wrong of tables ? tables.wrong : []) {
      if (wrong.section !== "random" || wrong.length === 0) continue;
      context.strokeStyle = colour("--mark");
      context.lineWidth = 1;
      // A box around the value, kept whole inside the picture at its edges.
      const inside = (at, size) => Math.min(Math.max(at, 4), size - 5) - 3.5;
      context.strokeRect(
          inside(wrong.item % canvas.width, canvas.width),
          inside(Math.floor(wrong.item / canvas.width), canvas.height), 8, 8);
    }

    const fit = fitted(element("histogram"));
    const binWidth = (sizes.randomTop + 1) / histogramBins;
    const bins = new Array(histogramBins).fill(0);
    let most = 1024;
    if (tables) {
      for (const value of tables.random)
        bins[Math.min(histogramBins - 1, Math.floor(value / binWidth))] += 1;
      most = Math.max(most, ...bins);
    }
    const top = Math.ceil(most / 256) * 256;
    const area = plotArea(fit.width, fit.height, [0, sizes.randomTop + 1], [top, 0]);
    drawAxes(
        fit.context, area, ticks(0, sizes.randomTop + 1, fit.width < 400 ? 16384 : 8192),
        ticks(0, top, top > 1024 ? 512 : 256), "value", "values in bin");
    fit.context.fillStyle = colour("--accent");
    for (let b = 0; tables && b < histogramBins; ++b) {
      const x0 = area.x(b * binWidth), x1 = area.x((b + 1) * binWidth);
      fit.context.fillRect(
          x0 + 0.5, area.y(bins[b]), Math.max(1, x1 - x0 - 1), area.y(0) - area.y(bins[b]));
    }
    return null;
  }

  function render() {
    renderStatus();
    renderFiles();
    renderGenerated();
    renderReport();
    renderDamage();
    renderControls();
    renderPreview();
    renderPlots();
  }

  // ---- Actions: each changes the state and renders it.

  // A new file shown (or none), from the program's verdict and report on the file it holds.
  function show(result) {
    const tables = result && result.verdict > 0 ? program.tables() : null;
    state.shown = result ? {
      verdict: result.verdict,
      report: result.report,
      again: result.verdict === 2 ? result.again : "",
      tables,
      made: {}
    } :
                           null;
    state.making = null;
    const wrongRecord = tables && tables.wrong.find((w) => w.section === "movement");
    const wrongEntry = tables && tables.wrong.find((w) => w.section === "palette");
    state.frame = wrongRecord ? wrongRecord.item : 0;
    state.entry = wrongEntry ? wrongEntry.item : 0;
    state.reached = null;
    setPlaying(result !== null && result.verdict === 2 && !reducedMotion.matches);
    releaseUrls();
  }

  function setPlaying(playing) {
    state.playing = playing && state.shown !== null && state.shown.tables !== null;
    state.reached = null;
    if (state.playing) {
      const token = ++playback.token;
      playback.started = null;
      requestAnimationFrame((now) => tick(now, token));
    }
  }

  // Playback, paced by the display's frames and by the time between them.
  const
      playback = { token: 0, started: 0, startFrame: 0, last: 0, second: 0, drawn: 0, records: 0 };
  function tick(now, token) {
    if (!state.playing || token !== playback.token) return;
    if (playback.started === null) {
      Object.assign(playback, {
        started: now,
        startFrame: state.frame,
        second: now,
        drawn: 0,
        records: 0,
        last: state.frame
      });
    } else {
      const due = state.rate === "every" ?
          state.frame + 1 :
          playback.startFrame + Math.floor((now - playback.started) * state.rate / 1000);
      const next = due % sizes.frames;
      if (next !== state.frame) {
        playback.drawn += 1;
        playback.records += (next - state.frame + sizes.frames) % sizes.frames;
        state.frame = next;
      }
      if (now - playback.second >= 1000) {
        const scale = 1000 / (now - playback.second);
        state.reached = {
          drawn: Math.round(playback.drawn * scale),
          records: Math.round(playback.records * scale)
        };
        Object.assign(playback, { second: now, drawn: 0, records: 0 });
      }
    }
    render();
    requestAnimationFrame((later) => tick(later, token));
  }

  function stepFrame(by) {
    setPlaying(false);
    state.frame = (state.frame + by + sizes.frames) % sizes.frames;
    render();
  }

  // The file the seed time writes, or the programs' refusal of the seed time.
  // The file is written in one task and inspected in the next, each half the work.
  function generateFile(seedTime, opening = false) {
    const action = ++state.action;
    state.files = [];
    state.picked = -1;
    state.reading = false;
    const started = performance.now();
    const made = program.generate(seedTime);
    show(null);
    if (made.refusal !== undefined) {
      state.generated = null;
      say(made.refusal, "error");
      render();
      return;
    }
    state.generated = { bytes: made.bytes, again: made.again };
    say("Generated " + sizes.name + ", inspecting it…", "", true);
    render();
    setTimeout(() => {
      if (action !== state.action) return;
      const result = program.inspectGenerated();
      const took = performance.now() - started;
      show(result);
      const word = sizes.name + " " + program.verdict(result.verdict).line;
      say(word +
              (opening ? ", generated for seed time " + made.again + " as the page opened, " +
                       "and playing. Generate another, or choose files to inspect." :
                         ". Generated in " + took.toFixed(0) + " ms."),
          verdictKind[result.verdict], true);
      render();
    }, 0);
  }

  // A file given to the page, inspected: its verdict as the list shows it.
  function inspectGiven(file) {
    const result = program.inspect(file);
    Object.assign(
        file, { kind: verdictKind[result.verdict], word: program.verdict(result.verdict).word });
    return result;
  }

  function pick(k) {
    const file = state.files[k];
    state.picked = k;
    state.generated = null;
    if (file.error) {
      show(null);
      say(file.quoted + " cannot be read: " + file.error, "error");
    } else {
      const result = inspectGiven(file);
      show(result);
      say(file.quoted + " " + program.verdict(result.verdict).line + ".", file.kind, true);
    }
    render();
  }

  // Reads the files given, each in a task of its own, and shows the first; a later action
  // stops it.
  async function inspectFiles(fileList) {
    const files = Array.from(fileList);
    if (files.length === 0) return;
    const action = ++state.action;
    state.generated = null;
    state.files = [];
    state.picked = -1;
    state.reading = true;
    show(null);
    const what = files.length === 1 ? program.quoted(files[0].name) : files.length + " files";
    say("Reading " + what + "…", "", true);
    render();
    const read = [];
    for (const file of files) {
      const entry = {
        name: file.name,
        quoted: program.quoted(file.name),
        size: file.size,
        lastModified: file.lastModified
      };
      try {
        // Only as much as tells a data file: a huge file is never read whole.
        entry.head = new Uint8Array(await file.slice(0, sizes.readLimit).arrayBuffer());
        if (action !== state.action) return;
        inspectGiven(entry);
      } catch (error) {
        if (action !== state.action) return;
        Object.assign(entry, { error: error.message, kind: "error", word: "cannot be read" });
      }
      read.push(entry);
    }
    // The first shown in a task of its own: with the last one read, it would make a long one.
    await new Promise((resolve) => nextTask(resolve));
    if (action !== state.action) return;
    state.files = read;
    state.reading = false;
    pick(0);
  }

  // Makes an export of the file shown, once, when it is asked for.
  function makeExport(e) {
    const made = program.exportBytes(e.k);
    if (made.refusal !== undefined) {
      say(made.refusal, "error");
      return false;
    }
    state.shown.made[e.key] = made.bytes;
    return true;
  }

  // Makes an export a frame a task, saying how far it is, and offers it once made; another
  // action or file stops it.
  function makeInFrames(e, link) {
    if (state.making && state.making.shown === state.shown) return;  // under way, or made
    const begun = program.beginAnimation();
    if (begun.refusal !== undefined) {
      say(begun.refusal, "error");
      render();
      return;
    }
    const job = {
      key: e.key,
      file: e.file,
      frames: e.frames,
      written: 0,
      action: state.action,
      shown: state.shown
    };
    state.making = job;
    render();
    const next = () => {
      if (state.making !== job || state.action !== job.action || state.shown !== job.shown) return;
      // Each frame in a task of its own, then the end and the bytes in one more.
      const made = job.written < job.frames ? program.animationFrame() : program.finishAnimation();
      if (made.refusal !== undefined) {
        state.making = null;
        say(made.refusal, "error");
        render();
        return;
      }
      if (made.bytes) {
        job.done = true;
        state.shown.made[e.key] = made.bytes;
      } else {
        job.written = made.written;
      }
      render();
      if (made.bytes) link.click();
      else nextTask(next);
    };
    nextTask(next);
  }

  // index.html#seed-time=N: generates the file of seed time N, taken whole.
  function seedTimeAsked() {
    const asked = /^#seed-time=(.*)$/s.exec(location.hash);
    if (!asked) return null;
    try {
      return decodeURIComponent(asked[1]);
    } catch (error) {
      return asked[1];
    }
  }
  function generateFromAddress() {
    const seedTime = seedTimeAsked();
    if (seedTime === null) return;
    element("seed-time").value = seedTime;
    generateFile(seedTime);
  }

  // ---- The controls, their ranges and choices from the program.

  element("frame").max = String(sizes.frames - 1);
  element("palette-entry").max = String(sizes.entries - 1);
  element("preview").width = sizes.frameWidth;
  element("preview").height = sizes.frameHeight;
  element("random").width = randomRowLength;
  element("random").height = sizes.randomValues / randomRowLength;
  element("download-data").download = sizes.name;
  element("download-data").textContent = sizes.name;
  for (const rate of [sizes.rate / 7, sizes.rate / 2, sizes.rate, sizes.rate * 2]) {
    element("speed").append(new Option(String(rate), String(rate)));
  }
  element("speed").append(new Option("every record", "every"));
  for (const e of program.exports) {
    const link = document.createElement("a");
    link.id = "download-" + e.key;
    link.download = e.file;
    link.title = e.holds;
    link.textContent = e.file;
    link.addEventListener("click", (event) => {
      if (!state.shown || !state.shown.tables || state.shown.made[e.key]) return;
      event.preventDefault();
      if (e.frames > 0) {
        makeInFrames(e, link);
      } else if (makeExport(e)) {
        render();
        link.click();
      } else {
        render();
      }
    });
    element("exports").append(link);
  }

  element("generate-form").addEventListener("submit", (event) => {
    event.preventDefault();
    generateFile(element("seed-time").value);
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

  element("play").addEventListener("click", () => {
    setPlaying(!state.playing);
    render();
  });
  element("frame").addEventListener("input", () => {
    setPlaying(false);
    state.frame = Number(element("frame").value);
    render();
  });
  element("speed").addEventListener("change", () => {
    const chosen = element("speed").value;
    state.rate = chosen === "every" ? chosen : Number(chosen);
    setPlaying(state.playing);
    render();
  });
  element("preview").addEventListener("keydown", (event) => {
    if (!state.shown || !state.shown.tables) return;
    const steps = { ArrowRight: 1, ArrowUp: 1, ArrowLeft: -1, ArrowDown: -1 };
    if (event.key === " ") {
      setPlaying(!state.playing);
      render();
    } else if (event.key in steps) {
      stepFrame(steps[event.key]);
    } else {
      return;
    }
    event.preventDefault();
  });
  element("palette-entry").addEventListener("input", () => {
    state.entry = Number(element("palette-entry").value);
    render();
  });
  // Hover or tap on the palette plot picks the entry under the pointer.
  const pointAtEntry = (event) => {
    const layer = layers["palette-plot"];
    if (!state.shown || !state.shown.tables || !layer) return;
    const box = element("palette-plot").getBoundingClientRect();
    const entry = Math.round(layer.area.value(event.clientX - box.left));
    state.entry = Math.max(0, Math.min(sizes.entries - 1, entry));
    render();
  };
  element("palette-plot").addEventListener("pointermove", pointAtEntry);
  element("palette-plot").addEventListener("pointerdown", pointAtEntry);

  // The plots follow the page's width and colour scheme.
  let redraw = 0;
  new ResizeObserver(() => {
    look += 1;
    cancelAnimationFrame(redraw);
    redraw = requestAnimationFrame(render);
  }).observe(element("paths"));
  matchMedia("(prefers-color-scheme: dark)").addEventListener("change", () => {
    look += 1;
    colours.clear();
    render();
  });

  element("generate").disabled = false;
  // The first file in a task of its own, after the page takes input.
  setTimeout(() => {
    if (state.action > 0) return;
    if (seedTimeAsked() !== null) generateFromAddress();
    else generateFile(openingSeedTime, true);
  }, 0);
}

element("status").textContent = "Loading…";
element("status").setAttribute("aria-busy", "true");
create_yuxplasm().then((yux) => start(bridge(yux)), (error) => {
  element("status").textContent = "The program did not load: " + error;
  element("status").className = "error";
  element("status").setAttribute("aria-busy", "false");
});
