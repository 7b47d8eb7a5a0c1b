// The page's interface: it hands the user's input to the program and shows what comes back.
"use strict";

const exportKinds = ["png", "gpl", "h", "inc", "mjs"];
const verdicts = ["is not a data file", "is a damaged data file", "is a valid data file"];
const element = (id) => document.getElementById(id);
const urls = {};  // the object URL each link or picture shows now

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

function start(yux) {
  const text = (pointer) => yux.UTF8ToString(pointer);
  const output = () => yux.HEAPU8.slice(yux._yux_output(), yux._yux_output() + yux._yux_output_size());
  const inspect = yux.cwrap("yux_inspect", "number", ["number", "string", "number"]);
  const generate = yux.cwrap("yux_generate", "number", ["string"]);
  const makeExport = yux.cwrap("yux_export", "number", ["string"]);

  // Shows the report on the file just inspected or made, and its exports when it has any.
  function show(name, verdict) {
    element("report").textContent = text(yux._yux_report());
    for (const kind of exportKinds) {
      const made = verdict > 0 && makeExport(kind);
      const bytes = made ? output() : null;
      offer("download-" + kind, bytes, kind === "png" ? "image/png" : "text/plain");
      if (kind === "png") offer("picture", bytes, "image/png");
    }
    say(name + " " + verdicts[verdict] + ".", verdict === 0);
  }

  async function inspectFile(file) {
    say("Reading " + file.name + "…", false, true);
    let head;
    try {
      // Only as much as tells a data file: a huge file is never read whole.
      head = new Uint8Array(await file.slice(0, yux._yux_read_limit()).arrayBuffer());
    } catch (error) {
      say(file.name + " cannot be read: " + error.message, true);
      return;
    }
    // Room first: a heap that grows on the call leaves an earlier view of it detached.
    const room = yux._yux_input(head.length);
    yux.HEAPU8.set(head, room);
    offer("download-data", null);
    show(file.name, inspect(file.size, file.name, file.lastModified));
  }

  element("generate").addEventListener("click", () => {
    const started = performance.now();
    const verdict = generate(element("seed-time").value);
    const took = performance.now() - started;
    if (verdict < 0) {
      offer("download-data", null);
      say(text(yux._yux_message()), true);
      return;
    }
    offer("download-data", output(), "application/octet-stream");
    show("YUXSPLASM.DAT", verdict);
    say(element("status").textContent + " Generated in " + took.toFixed(0) + " ms.", false);
  });
  element("file").addEventListener("change", (event) => {
    if (event.target.files.length > 0) inspectFile(event.target.files[0]);
  });
  document.addEventListener("dragover", (event) => {
    event.preventDefault();
    element("drop").classList.add("over");
  });
  document.addEventListener("dragleave", () => element("drop").classList.remove("over"));
  document.addEventListener("drop", (event) => {
    event.preventDefault();
    element("drop").classList.remove("over");
    if (event.dataTransfer.files.length > 0) inspectFile(event.dataTransfer.files[0]);
  });
  element("generate").disabled = false;
  say("Ready: generate a file, or choose or drop one to inspect.", false);
}

// The program's console, the generator's progress bars, is not shown.
create_yuxplasm({ print: () => {} }).then(start, (error) => say("The program did not load: " + error, true));
