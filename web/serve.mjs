// Serves the browser build (build/web/page) to a browser: the brotli or gzipped copy of each file
// where the browser takes it, the right types for wasm and data, nothing outside the folder.
//   node web/serve.mjs [--port 8080] [--host 127.0.0.1] [--root build/web/page]
// The default host is this machine only; --host 0.0.0.0 lets a phone on the same network in.
//
// Caching: a file whose name holds its content's hash (quorvane.0123456789ab.wasm) never changes,
// so browsers may keep it for a year without asking again; every other file (the page, the
// service worker, the manifest) is asked for each time, with an ETag, so that an unchanged one
// costs a "not modified" of a few hundred bytes and a new build shows on the next load.
//
// Whatever a client sends, the server answers it (400, 403, 404, 405 or 500 where it must) and
// goes on serving the others.
import { createHash } from "node:crypto";
import { createReadStream, readFileSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { networkInterfaces } from "node:os";
import { extname, join, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".json": "application/json; charset=utf-8",
  ".webmanifest": "application/manifest+json; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".png": "image/png",
};

/// True for names that hold a hash of the content (scripts/build-web names them so).
export function isHashedName(path) {
  return /\.[0-9a-f]{12}\.[a-z0-9]+$/.test(path);
}

function fileStat(path) {
  try {
    const stat = statSync(path);
    return stat.isFile() ? stat : null;
  } catch {
    return null;
  }
}

// ETags by file, computed once per version of the file (its size, time and inode).
const tags = new Map();
function entityTag(path, stat) {
  const version = `${stat.size}:${stat.mtimeMs}:${stat.ino}`;
  const known = tags.get(path);
  if (known && known.version === version) return known.tag;
  const tag = `"${createHash("sha256").update(readFileSync(path)).digest("hex").slice(0, 24)}"`;
  tags.set(path, { version, tag });
  return tag;
}

function answer(response, status, text) {
  if (response.headersSent) {
    response.destroy();
    return;
  }
  response.writeHead(status, { "Content-Type": "text/plain; charset=utf-8", "Cache-Control": "no-store" });
  response.end(`${text}\n`);
}

/// The path below the page folder that `target` (the request's target) names, or an error status.
function pagePath(base, target) {
  if (typeof target !== "string" || !target.startsWith("/")) return { status: 400, text: "not a path" };
  let path;
  try {
    path = decodeURIComponent(target.split(/[?#]/, 1)[0]);
  } catch {
    return { status: 400, text: "malformed address" };
  }
  if (path.includes("\0")) return { status: 400, text: "malformed address" };
  const full = resolve(base, `.${path}`);
  if (full !== base && !full.startsWith(base + sep)) return { status: 403, text: "outside the page" };
  return { path: path.endsWith("/") ? join(full, "index.html") : full };
}

function serve(base, request, response) {
  if (request.method !== "GET" && request.method !== "HEAD") {
    response.setHeader("Allow", "GET, HEAD");
    answer(response, 405, "only GET and HEAD here");
    return;
  }
  const target = pagePath(base, request.url);
  if (!target.path) {
    answer(response, target.status, target.text);
    return;
  }
  const stat = fileStat(target.path);
  if (!stat) {
    answer(response, 404, "nothing here");
    return;
  }
  let sent = target.path;
  let sentStat = stat;
  const headers = {
    "Content-Type": types[extname(target.path)] || "application/octet-stream",
    "Cache-Control": isHashedName(target.path) ? "public, max-age=31536000, immutable" : "no-cache",
    Vary: "Accept-Encoding",
  };
  // The densest copy the browser takes: brotli (about 17 % smaller than gzip for the code), then gzip.
  const accepts = request.headers["accept-encoding"] || "";
  for (const [suffix, encoding] of [[".br", "br"], [".gz", "gzip"]]) {
    const packed = new RegExp(`\\b${encoding}\\b`).test(accepts) && fileStat(`${target.path}${suffix}`);
    if (!packed) continue;
    sent = `${target.path}${suffix}`;
    sentStat = packed;
    headers["Content-Encoding"] = encoding;
    break;
  }
  let tag;
  try {
    tag = entityTag(sent, sentStat);
  } catch (error) {
    answer(response, error.code === "EACCES" || error.code === "EPERM" ? 403 : 500, "cannot read this file");
    return;
  }
  headers.ETag = tag;
  const asked = request.headers["if-none-match"];
  if (asked && asked.split(",").some((t) => t.trim().replace(/^W\//, "") === tag)) {
    response.writeHead(304, headers).end();
    return;
  }
  headers["Content-Length"] = sentStat.size;
  if (request.method === "HEAD") {
    response.writeHead(200, headers).end();
    return;
  }
  // The headers go out with the first bytes, so a file that cannot be opened still gets its error.
  const stream = createReadStream(sent);
  stream.once("open", () => {
    response.writeHead(200, headers);
    stream.pipe(response);
  });
  stream.once("error", (error) => {
    answer(response, error.code === "EACCES" || error.code === "EPERM" ? 403 : 500, "cannot read this file");
  });
  response.once("close", () => stream.destroy());
}

/// A server for the files of `root`; listening is the caller's.
export function pageServer(root) {
  const base = resolve(root);
  const server = createServer((request, response) => {
    try {
      serve(base, request, response);
    } catch (error) {
      // A fault of the server's own: that request fails, the others go on.
      console.error(`serve: ${request.method} ${request.url}: ${error.message}`);
      answer(response, 500, "server fault");
    }
  });
  // A connection that sends nonsense is answered and closed; it never stops the server.
  server.on("clientError", (error, socket) => {
    if (socket.writable && !socket.destroyed) socket.end("HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n");
    else socket.destroy();
  });
  return server;
}

const usage = "usage: node web/serve.mjs [--port N] [--host ADDRESS] [--root FOLDER]\n" +
  "  --port N        the port to serve on, 1 to 65535 (default 8080)\n" +
  "  --host ADDRESS  the address to listen on (default 127.0.0.1; 0.0.0.0 lets the network in)\n" +
  "  --root FOLDER   the page folder (default build/web/page)\n";

/// The options of the command line `args`, or { error } naming what is wrong with them.
export function parseOptions(args) {
  const options = { port: 8080, host: "127.0.0.1", root: "build/web/page" };
  const seen = new Set();
  for (let i = 0; i < args.length; i += 2) {
    const name = args[i];
    if (name === "--help" || name === "-h") return { help: true };
    if (!["--port", "--host", "--root"].includes(name)) return { error: `unknown option "${name}"` };
    if (seen.has(name)) return { error: `${name} given twice` };
    seen.add(name);
    const value = args[i + 1];
    if (value === undefined || value === "") return { error: `${name} needs a value` };
    if (name === "--port") {
      if (!/^[0-9]+$/.test(value) || Number(value) < 1 || Number(value) > 65535)
        return { error: `--port takes a number from 1 to 65535, not "${value}"` };
      options.port = Number(value);
    } else {
      options[name.slice(2)] = value;
    }
  }
  return options;
}

function main() {
  const options = parseOptions(process.argv.slice(2));
  if (options.help) {
    process.stdout.write(usage);
    return;
  }
  if (options.error) {
    process.stderr.write(`serve: ${options.error}\n${usage}`);
    process.exit(2);
  }
  const { host, port, root } = options;
  if (!fileStat(join(root, "index.html"))) {
    console.error(`serve: no page in ${root}: build it first with scripts/build-web`);
    process.exit(1);
  }
  const server = pageServer(root);
  server.on("error", (error) => {
    const why = {
      EADDRINUSE: `port ${port} is in use on ${host}: pick another with --port`,
      EACCES: `port ${port} needs more rights than this user has: pick one above 1023 with --port`,
      EADDRNOTAVAIL: `${host} is not an address of this machine`,
      ENOTFOUND: `no address is known by the name ${host}`,
    }[error.code] || error.message;
    console.error(`serve: cannot listen: ${why}`);
    process.exit(1);
  });
  server.listen(port, host, () => {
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

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) main();
