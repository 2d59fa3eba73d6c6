// Serves the browser build (build/web/page) to a browser: the gzipped copy of each file where the
// browser takes gzip, the right types for wasm and data, nothing outside the folder.
//   node web/serve.mjs [--port 8080] [--host 127.0.0.1] [--root build/web/page]
// The default host is this machine only; --host 0.0.0.0 lets a phone on the same network in.
import { createServer } from "node:http";
import { createReadStream, statSync } from "node:fs";
import { networkInterfaces } from "node:os";
import { extname, join, normalize, resolve, sep } from "node:path";

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".json": "application/json; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".png": "image/png",
};

function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at > 0 && at + 1 < process.argv.length ? process.argv[at + 1] : fallback;
}

function fileSize(path) {
  try {
    const stat = statSync(path);
    return stat.isFile() ? stat.size : null;
  } catch {
    return null;
  }
}

/// A server for the files of `root`; listening is the caller's.
export function pageServer(root) {
  const base = resolve(root);
  return createServer((request, response) => {
    const url = new URL(request.url, "http://page");
    let path = normalize(join(base, decodeURIComponent(url.pathname)));
    if (path !== base && !path.startsWith(base + sep)) {
      response.writeHead(403).end("outside the page\n");
      return;
    }
    if (url.pathname.endsWith("/")) path = join(path, "index.html");
    if (fileSize(path) === null) {
      response.writeHead(404, { "Content-Type": "text/plain" }).end(`no ${url.pathname} here\n`);
      return;
    }
    const headers = {
      "Content-Type": types[extname(path)] || "application/octet-stream",
      "Cache-Control": "no-cache",
      Vary: "Accept-Encoding",
    };
    let sent = path;
    if (/\bgzip\b/.test(request.headers["accept-encoding"] || "") && fileSize(`${path}.gz`) !== null) {
      sent = `${path}.gz`;
      headers["Content-Encoding"] = "gzip";
    }
    headers["Content-Length"] = fileSize(sent);
    response.writeHead(200, headers);
    if (request.method === "HEAD") response.end();
    else createReadStream(sent).pipe(response);
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const host = option("--host", "127.0.0.1");
  const port = Number(option("--port", "8080"));
  const root = option("--root", "build/web/page");
  if (fileSize(join(root, "index.html")) === null) {
    console.error(`serve: no page in ${root}: build it first with scripts/build-web`);
    process.exit(1);
  }
  pageServer(root).listen(port, host, () => {
    console.log(`Quorvane is served at http://${host === "0.0.0.0" ? "127.0.0.1" : host}:${port}/`);
    if (host === "0.0.0.0") {
      const addresses = Object.values(networkInterfaces()).flat()
        .filter((a) => a && a.family === "IPv4" && !a.internal).map((a) => `http://${a.address}:${port}/`);
      if (addresses.length) console.log(`On a phone on the same network, open: ${addresses.join("  or  ")}`);
    } else {
      console.log("For a phone on the same network, serve with --host 0.0.0.0 (./play --web --host 0.0.0.0).");
    }
    console.log("Ctrl+C stops the server.");
  });
}
