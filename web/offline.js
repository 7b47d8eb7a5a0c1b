// Over HTTP the page can be installed and works offline once visited: its manifest describes
// it as an app, and its service worker keeps its files. Opened from disk (file://) it needs
// neither, and a browser would refuse to read the manifest there.
"use strict";

if (location.protocol.startsWith("http")) {
  const manifest = document.createElement("link");
  manifest.rel = "manifest";
  manifest.href = "manifest.webmanifest";
  document.head.append(manifest);
  if ("serviceWorker" in navigator) navigator.serviceWorker.register("sw.js");
}
