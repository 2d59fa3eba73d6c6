// The page server (web/serve.mjs) as a client finds it: what it keeps and for how long, and that
// nothing a client sends stops it; and its command line's errors. It serves a small page folder
// of its own here, so no build is needed.
//   node --test web/test/serve.test.mjs
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { chmodSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createServer, request as httpRequest } from "node:http";
import { connect } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { after, before, test } from "node:test";
import { fileURLToPath } from "node:url";
import { brotliCompressSync, brotliDecompressSync, gunzipSync, gzipSync } from "node:zlib";

const serveScript = join(dirname(fileURLToPath(import.meta.url)), "..", "serve.mjs");
const hashedName = "quorvane.0123456789ab.wasm";
const page = "<!doctype html><title>page</title>\n";
const wasm = Buffer.alloc(200000, 7);  // large enough to be cut off halfway through
let folder, port, server;

/// A port nothing listens on now.
async function freePort() {
  const probe = createServer();
  await new Promise((ready) => probe.listen(0, "127.0.0.1", ready));
  const { port: free } = probe.address();
  await new Promise((closed) => probe.close(closed));
  return free;
}

/// `node web/serve.mjs ARGS`, as a user who cannot read what its owner forbids: as root, the
/// server runs as nobody (root reads every file).
function startServe(args) {
  const asNobody = process.getuid?.() === 0 ? { uid: 65534, gid: 65534 } : {};
  return spawn(process.execPath, [serveScript, ...args], { ...asNobody, stdio: ["ignore", "pipe", "pipe"] });
}

/// Runs the command line to its end: { status, out, err }.
function runServe(args) {
  return new Promise((done) => {
    const child = startServe(args);
    let out = "", err = "";
    child.stdout.on("data", (d) => (out += d));
    child.stderr.on("data", (d) => (err += d));
    const timer = setTimeout(() => child.kill(), 10000);
    child.on("exit", (status) => {
      clearTimeout(timer);
      done({ status, out, err });
    });
  });
}

before(async () => {
  folder = mkdtempSync(join(tmpdir(), "quorvane-serve-"));
  chmodSync(folder, 0o755);
  writeFileSync(join(folder, "index.html"), page);
  writeFileSync(join(folder, "index.html.gz"), gzipSync(page));
  writeFileSync(join(folder, "index.html.br"), brotliCompressSync(page));
  writeFileSync(join(folder, hashedName), wasm);
  writeFileSync(join(folder, "locked.json"), "{}");
  chmodSync(join(folder, "locked.json"), 0o000);
  mkdirSync(join(folder, "empty"));
  port = await freePort();
  server = startServe(["--host", "0.0.0.0", "--port", String(port), "--root", folder]);
  await new Promise((ready, fail) => {
    server.stdout.on("data", (d) => String(d).includes("served at") && ready());
    server.on("exit", (status) => fail(new Error(`the server stopped at once (${status})`)));
  });
});

after(() => {
  server?.kill();
  if (folder) rmSync(folder, { recursive: true, force: true });
});

/// Sends `bytes` as they stand and returns what comes back, as text (up to the close).
function raw(bytes) {
  return new Promise((done, fail) => {
    const socket = connect(port, "127.0.0.1", () => socket.end(bytes));
    let text = "";
    socket.on("data", (d) => (text += d.toString("latin1")));
    socket.on("close", () => done(text));
    socket.on("error", fail);
    socket.setTimeout(5000, () => socket.destroy());
  });
}

/// A GET (or `method`) of `path` with `headers`: { status, headers, body }.
function get(path, headers = {}, method = "GET") {
  return new Promise((done, fail) => {
    const req = httpRequest({ host: "127.0.0.1", port, path, method, headers, agent: false }, (res) => {
      const chunks = [];
      res.on("data", (c) => chunks.push(c));
      res.on("end", () => done({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    });
    req.on("error", fail);
    req.end();
  });
}

async function stillServes(after) {
  const { status, body } = await get("/");
  assert.equal(status, 200, `the server answers after ${after}`);
  assert.equal(body.toString(), page);
}

test("what the server sends: hashed files kept for a year, the rest checked by ETag each time", async () => {
  const cases = [
    { path: "/", type: "text/html; charset=utf-8", cache: "no-cache", encoding: undefined },
    { path: "/index.html", accept: "gzip, deflate", type: "text/html; charset=utf-8", cache: "no-cache", encoding: "gzip" },
    { path: "/index.html", accept: "gzip, deflate, br", type: "text/html; charset=utf-8", cache: "no-cache", encoding: "br" },
    { path: `/${hashedName}`, type: "application/wasm", cache: "public, max-age=31536000, immutable", encoding: undefined },
  ];
  for (const c of cases) {
    const first = await get(c.path, c.accept ? { "accept-encoding": c.accept } : {});
    assert.equal(first.status, 200, c.path);
    assert.equal(first.headers["content-type"], c.type, c.path);
    assert.equal(first.headers["cache-control"], c.cache, c.path);
    assert.equal(first.headers["content-encoding"], c.encoding, c.path);
    assert.match(first.headers.etag, /^"[0-9a-f]{24}"$/, c.path);
    // The browser asks again with the tag it has: "not modified", no body; a weak tag counts too.
    for (const tag of [first.headers.etag, `W/${first.headers.etag}`, `"other", ${first.headers.etag}`]) {
      const again = await get(c.path, { "if-none-match": tag, ...(c.accept ? { "accept-encoding": c.accept } : {}) });
      assert.equal(again.status, 304, `${c.path} with ${tag}`);
      assert.equal(again.body.length, 0);
    }
    assert.equal((await get(c.path, { "if-none-match": '"stale"' })).status, 200, c.path);
  }
  const plain = await get("/index.html");
  const zipped = await get("/index.html", { "accept-encoding": "gzip" });
  const packed = await get("/index.html", { "accept-encoding": "br;q=1.0, gzip;q=0.8" });
  assert.equal(new Set([plain, zipped, packed].map((answer) => answer.headers.etag)).size, 3,
    "each encoding has a tag of its own");
  assert.equal(gunzipSync(zipped.body).toString(), page);
  assert.equal(brotliDecompressSync(packed.body).toString(), page);
  // A file kept only gzipped goes gzipped to a browser that takes both.
  writeFileSync(join(folder, "zipped.json"), "{}");
  writeFileSync(join(folder, "zipped.json.gz"), gzipSync("{}"));
  const onlyZipped = await get("/zipped.json", { "accept-encoding": "gzip, br" });
  assert.equal(onlyZipped.headers["content-encoding"], "gzip");
  assert.equal(gunzipSync(onlyZipped.body).toString(), "{}");
});

test("a changed file gets a new tag at once (a new build shows on the next load)", async () => {
  const file = join(folder, "changing.json");
  writeFileSync(file, '{"build":1}');
  const first = await get("/changing.json");
  writeFileSync(file, '{"build":22}');
  const second = await get("/changing.json", { "if-none-match": first.headers.etag });
  assert.equal(second.status, 200);
  assert.equal(second.body.toString(), '{"build":22}');
  assert.notEqual(second.headers.etag, first.headers.etag);
});

test("nothing a client sends stops the server", async () => {
  const cases = [
    { what: "a malformed escape", request: "GET /% HTTP/1.1\r\nHost: x\r\n\r\n", status: 400 },
    { what: "a cut-off UTF-8 escape", request: "GET /%E0%A4%A HTTP/1.1\r\nHost: x\r\n\r\n", status: 400 },
    { what: "a NUL in the path", request: "GET /index.html%00.png HTTP/1.1\r\nHost: x\r\n\r\n", status: 400 },
    { what: "a path out of the folder", request: "GET /../../../etc/passwd HTTP/1.1\r\nHost: x\r\n\r\n", status: 403 },
    { what: "an escaped path out of the folder", request: "GET /..%2f..%2f..%2fetc%2fpasswd HTTP/1.1\r\nHost: x\r\n\r\n", status: 403 },
    { what: "a proxy's full address", request: "GET http://elsewhere/index.html HTTP/1.1\r\nHost: x\r\n\r\n", status: 400 },
    { what: "the server-wide target", request: "OPTIONS * HTTP/1.1\r\nHost: x\r\n\r\n", status: 405 },
    { what: "a write", request: "POST /index.html HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc", status: 405 },
    { what: "a file it may not read", request: "GET /locked.json HTTP/1.1\r\nHost: x\r\n\r\n", status: 403 },
    { what: "a folder without a page", request: "GET /empty HTTP/1.1\r\nHost: x\r\n\r\n", status: 404 },
    { what: "a file that is not there", request: "GET /nothing.wasm HTTP/1.1\r\nHost: x\r\n\r\n", status: 404 },
    { what: "bytes that are not HTTP", request: "\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03 garbage\r\n\r\n", status: 400 },
    { what: "a header line without end", request: `GET / HTTP/1.1\r\nHost: x\r\nX-Long: ${"a".repeat(100000)}\r\n\r\n`, status: 4 },
  ];
  for (const c of cases) {
    const reply = await raw(c.request);
    const status = Number(reply.match(/^HTTP\/1\.1 (\d{3})/)?.[1]);
    if (c.status === 4) assert.ok(status >= 400 && status < 500, `${c.what}: ${reply.slice(0, 40)}`);
    else assert.equal(status, c.status, `${c.what}: ${reply.slice(0, 60)}`);
    await stillServes(c.what);
  }
  // A client that goes away in the middle of a download.
  await new Promise((done) => {
    const req = httpRequest({ host: "127.0.0.1", port, path: `/${hashedName}`, agent: false }, (res) => {
      res.once("data", () => {
        req.destroy();
        done();
      });
    });
    req.end();
  });
  await stillServes("a client left halfway through a download");
  assert.equal(server.exitCode, null, "the server is still running");
});

test("the command line refuses bad options with a clear message and no stack trace", async () => {
  const taken = createServer();
  await new Promise((ready) => taken.listen(0, "127.0.0.1", ready));
  const cases = [
    { args: ["--port", "abc"], status: 2, says: '--port takes a number from 1 to 65535, not "abc"' },
    { args: ["--port", "0"], status: 2, says: '--port takes a number from 1 to 65535, not "0"' },
    { args: ["--port", "65536"], status: 2, says: '--port takes a number from 1 to 65535, not "65536"' },
    { args: ["--port", "-1"], status: 2, says: '--port takes a number from 1 to 65535, not "-1"' },
    { args: ["--port", "80.5"], status: 2, says: '--port takes a number from 1 to 65535, not "80.5"' },
    { args: ["--port"], status: 2, says: "--port needs a value" },
    { args: ["--port", "8080", "--port", "8081"], status: 2, says: "--port given twice" },
    { args: ["--verbose"], status: 2, says: 'unknown option "--verbose"' },
    { args: ["--root", join(folder, "nowhere")], status: 1, says: "no page in" },
    { args: ["--root", folder, "--host", "192.0.2.1", "--port", String(port)], status: 1, says: "192.0.2.1 is not an address of this machine" },
    { args: ["--root", folder, "--port", String(taken.address().port)], status: 1, says: "is in use" },
  ];
  try {
    for (const c of cases) {
      const { status, err } = await runServe(c.args);
      assert.equal(status, c.status, `${c.args.join(" ")}: ${err}`);
      assert.ok(err.includes(c.says), `${c.args.join(" ")} says: ${err}`);
      assert.doesNotMatch(err, /^\s+at /m, `${c.args.join(" ")}: no stack trace`);
    }
  } finally {
    taken.close();
  }
});
