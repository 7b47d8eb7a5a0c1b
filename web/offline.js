// Over HTTP the page can be installed and works offline once visited: its manifest describes
// it as an app, and its service worker keeps its files. Opened from disk (file://) it needs
// neither, and a browser would refuse to read the manifest there. When a new build's worker
// is ready, the page says so and reloads into it when asked.
"use strict";

// Says that a new build is ready, with a button that has its worker take over; the page
// reloads once it has.
function offerUpdate(worker) {
  if (document.getElementById("update")) return;
  const note = document.createElement("p");
  note.id = "update";
  note.setAttribute("role", "status");
  note.textContent = "A new version of this page is ready. ";
  const button = document.createElement("button");
  button.type = "button";
  button.textContent = "Reload";
  button.addEventListener("click", () => {
    navigator.serviceWorker.addEventListener("controllerchange", () => location.reload());
    worker.postMessage("take over");
  });
  note.append(button);
  document.querySelector("header").append(note);
}

// A worker that waits while an earlier build's controls the page is a new build.
function watchForUpdates(registration) {
  const offerWaiting = () => {
    if (registration.waiting && navigator.serviceWorker.controller)
      offerUpdate(registration.waiting);
  };
  offerWaiting();
  registration.addEventListener("updatefound", () => {
    const worker = registration.installing;
    worker.addEventListener("statechange", () => {
      if (worker.state === "installed") offerWaiting();
    });
  });
}

if (location.protocol.startsWith("http")) {
  const manifest = document.createElement("link");
  manifest.rel = "manifest";
  manifest.href = "manifest.webmanifest";
  document.head.append(manifest);
  if ("serviceWorker" in navigator) navigator.serviceWorker.register("sw.js").then(watchForUpdates);
}
