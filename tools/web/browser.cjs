// What the page's drivers share: Debian's Chromium, headless in a new empty profile, and the
// page's folder served over HTTP from 127.0.0.1.
"use strict";

const fs = require("fs");
const http = require("http");
const path = require("path");
const puppeteer = require("puppeteer-core");

const types = {
  ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".png": "image/png",
  ".webmanifest": "application/manifest+json", ".wasm": "application/wasm",
};

// The page's folder over HTTP on 127.0.0.1, at a port the system picks; its root is
// index.html.
function serve(pageDir) {
  const server = http.createServer((request, response) => {
    const name = path.basename(new URL(request.url, "http://127.0.0.1").pathname) || "index.html";
    fs.readFile(path.join(pageDir, name), (error, body) => {
      const type = types[path.extname(name)] || "application/octet-stream";
      response.writeHead(error ? 404 : 200, { "Content-Type": type });
      response.end(error ? "" : body);
    });
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// Chromium with its profile in PROFILE_DIR.
function launch(profileDir, extraFlags = []) {
  const flags = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
    "--no-first-run", "--disable-background-networking", "--disable-component-update",
    "--disable-sync", "--user-data-dir=" + profileDir, ...extraFlags];
  return puppeteer.launch({ executablePath: "/usr/bin/chromium", headless: true, args: flags });
}

module.exports = { serve, launch };
