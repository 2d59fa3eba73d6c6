// The browser build played in headless Chromium, by touch as on a phone: the page loads, the intro
// and a tap on the title lead to the menu, the menu and the level selection start a level, two
// fingers steer and fire at once, what is drawn is not blank, a hidden page pauses the level, and
// a save made in the page survives a reload. Then the page as an installed app: its manifest and
// icons, a second visit that downloads only a check, a start with the network cut, a new build
// seen on the next load, a slow phone's start, the music after the first frame, and a browser whose
// storage is missing or refuses.
//   node --test web/test/page.test.mjs   (after scripts/build-web; scripts/test-web does both)
import assert from "node:assert/strict";
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { after, before, test } from "node:test";
import { fileURLToPath } from "node:url";
import { brotliCompressSync, gzipSync } from "node:zlib";
import { pageServer } from "../serve.mjs";
import { answersOf, cutNetwork, measureScreenshot, phonePage, phoneScreen as screen, shownAt, slowPhone,
  startChromium, startTime, timeTheStart } from "./browser.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const pageFolder = join(here, "..", "..", "build", "web", "page");
const shotFolder = join(here, "..", "..", "build", "web");

let server, browser, page, origin, answers;
const problems = [];

/// Listens on a free port of this machine; resolves to the page's address.
async function listen(s) {
  await new Promise((ready) => s.listen(0, "127.0.0.1", ready));
  return `http://127.0.0.1:${s.address().port}/`;
}

/// Collects the page's errors into `list` (a page test ends by checking it is empty).
function watchProblems(p, list) {
  p.on("pageerror", (error) => list.push(`page error: ${error.message}`));
  p.on("console", (message) => {
    if (message.type() === "error") list.push(`console error: ${message.text()}`);
  });
}

before(async () => {
  server = pageServer(pageFolder);
  origin = await listen(server);
  answers = answersOf(server);
  browser = await startChromium();
  page = await phonePage(browser.defaultBrowserContext());
  watchProblems(page, problems);
});

after(async () => {
  await browser?.close();
  await new Promise((closed) => (server ? server.close(closed) : closed()));
});

/// Waits until the page's game shows `scene`.
async function sceneShown(scene, seconds = 20) {
  await page.waitForFunction((name) => document.body.dataset.scene === name, { timeout: seconds * 1000 }, scene);
}

/// The object at `path` of the running scene, as the game describes it (null when there is none).
async function describe(path, on = page) {
  return on.evaluate((p) => JSON.parse(Module.ccall("quorvaneDescribe", "string", ["string"], [p])), path);
}

/// Waits until the object at `path` is shown, then returns it.
async function shown(path, seconds = 10, on = page) {
  await on.waitForFunction(
    (p) => JSON.parse(Module.ccall("quorvaneDescribe", "string", ["string"], [p]))?.shown === true,
    { timeout: seconds * 1000 }, path);
  return describe(path, on);
}

async function tapOn(path, on = page) {
  const object = await shown(path, 10, on);
  await on.touchscreen.tap(object.pageX, object.pageY);
  return object;
}

/// Several fingers at once, through the DevTools protocol (puppeteer's touchscreen has one).
let touchSession = null;
async function touch(type, points) {
  touchSession ??= await page.createCDPSession();
  await touchSession.send("Input.dispatchTouchEvent", {
    type,
    touchPoints: points.map(([x, y], id) => ({ x, y, id, radiusX: 4, radiusY: 4, force: 1 })),
  });
}

async function frames(count, on = page) {
  await on.evaluate((n) => new Promise((done) => {
    const step = () => (n-- <= 0 ? done() : requestAnimationFrame(step));
    requestAnimationFrame(step);
  }), count);
}

/// The share of the screenshot's pixels that differ from its first pixel's colour.
function drawnShare(file, on = page) {
  return measureScreenshot(on, join(shotFolder, file), (pixels) => {
    let differ = 0;
    for (let i = 0; i < pixels.length; i += 4) {
      const d = Math.abs(pixels[i] - pixels[0]) + Math.abs(pixels[i + 1] - pixels[1]) + Math.abs(pixels[i + 2] - pixels[2]);
      if (d > 24) ++differ;
    }
    return differ / (pixels.length / 4);
  });
}

test("the page loads, fills the screen and shows the first screen", async () => {
  await page.goto(origin, { waitUntil: "load" });
  await page.waitForFunction(() => document.body.dataset.state === "running", { timeout: 60000 });
  const layout = await page.evaluate(() => {
    const canvas = document.getElementById("canvas");
    return {
      canvas: [canvas.clientWidth, canvas.clientHeight, canvas.width, canvas.height],
      page: [innerWidth, innerHeight],
      scrolls: document.scrollingElement.scrollHeight > innerHeight || document.scrollingElement.scrollWidth > innerWidth,
      touchAction: getComputedStyle(document.body).touchAction,
      select: getComputedStyle(document.body).userSelect,
      coverHidden: document.getElementById("cover").classList.contains("hidden"),
    };
  });
  assert.deepEqual(layout.canvas.slice(0, 2), layout.page, "the canvas fills the page");
  assert.deepEqual(layout.canvas.slice(2), layout.page, "and draws at the page's resolution");
  assert.equal(layout.scrolls, false);
  assert.equal(layout.touchAction, "none");
  assert.equal(layout.select, "none");
  assert.equal(layout.coverHidden, true, "the loading cover is gone");
  assert.ok(["Start", "Title"].includes(await page.evaluate(() => document.body.dataset.scene)));
  assert.equal(await page.evaluate(() => Module.savesKept), true, "the game is told its saves are kept");
  assert.deepEqual(problems, []);
});

test("after the intro, a tap on the title leads to the menu, and on to the first level", async () => {
  // The first launch plays the intro, which ends on the title.
  await sceneShown("Title", 60);
  await frames(70);  // the title's fade-in
  await page.touchscreen.tap(screen.width / 2, screen.height / 2);
  await sceneShown("Menu", 10);
  await frames(70);
  assert.ok(await drawnShare("page-menu.png") > 0.02, "the menu is drawn");
  // Its story button, by touch, leads to the level selection, whose first page plays level 1.
  await tapOn("Canvas/MenuPanel/Story");
  await sceneShown("LevelSelection", 10);
  await frames(70);
  await tapOn("Canvas/LevelSelect/Pages/Strip/Page1/Play");
  await sceneShown("Level1", 20);
  assert.deepEqual(problems, []);
});

test("in the level, two fingers steer and fire at once", async () => {
  // The story dialogue opens the level; its skip button hands over to the pilot.
  await frames(30);
  await tapOn("Level/Canvas/Dialogue/Overlay/Skip");
  const joystick = await shown("Level/Canvas/GameControls/Joystick", 5);
  // The first wave's announcement keeps the controls locked until it goes.
  await shown("Level/Canvas/WaveIndicator/Text", 15);
  await page.waitForFunction(
    () => !JSON.parse(Module.ccall("quorvaneDescribe", "string", ["string"], ["Level/Canvas/WaveIndicator/Text"])).shown,
    { timeout: 15000 });
  await frames(30);
  const fire = await shown("Level/Canvas/GameControls/Fire");
  const knobAtRest = await describe("Level/Canvas/GameControls/Joystick/Knob");

  // Thumb on the joystick pushed right and up, finger on fire, both held together.
  const thumb = [joystick.pageX, joystick.pageY];
  const pushed = [joystick.pageX + 40, joystick.pageY - 30];
  const trigger = [fire.pageX, fire.pageY];
  await touch("touchStart", [thumb, trigger]);
  await touch("touchMove", [pushed, trigger]);
  const cameraAtStart = await describe("vCam");  // the camera follows the ship
  await frames(45);
  const knobHeld = await describe("Level/Canvas/GameControls/Joystick/Knob");
  const fireHeld = await describe("Level/Canvas/GameControls/Fire");
  const cameraHeld = await describe("vCam");
  assert.ok(await drawnShare("page-level.png") > 0.02, "the level is drawn, not a blank screen");
  await touch("touchEnd", []);

  assert.ok(knobHeld.pageX > knobAtRest.pageX + 10 && knobHeld.pageY < knobAtRest.pageY - 5,
    `the knob follows the thumb (${JSON.stringify(knobAtRest)} -> ${JSON.stringify(knobHeld)})`);
  assert.equal(fire.pressed, false);
  assert.equal(fireHeld.pressed, true, "the fire button is held by the second finger");
  assert.ok(cameraHeld.x > cameraAtStart.x + 0.5 && cameraHeld.y > cameraAtStart.y + 0.2,
    `the ship flies right and up, the camera after it (${JSON.stringify(cameraAtStart)} -> ${JSON.stringify(cameraHeld)})`);
  assert.deepEqual(problems, []);
});

/// Tells the page it is hidden (another tab or app in front) or shown again, as a browser does.
async function setPageHidden(hidden) {
  await page.evaluate((h) => {
    Object.defineProperty(document, "hidden", { value: h, configurable: true });
    Object.defineProperty(document, "visibilityState", { value: h ? "hidden" : "visible", configurable: true });
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);
}

test("a level pauses while the page is hidden and waits paused when it comes back", async () => {
  assert.equal(await page.evaluate(() => document.body.dataset.scene), "Level1");
  assert.equal((await describe("Level/Canvas/PausePanel")).shown, false);
  await page.evaluate(() => delete document.body.dataset.savedForHidden);
  await setPageHidden(true);
  const cameraHidden = await describe("vCam");
  await frames(30);
  assert.deepEqual(await describe("vCam"), cameraHidden, "nothing moves while hidden");
  // Hiding the page also writes the saves back at once: a phone may end a hidden page.
  await page.waitForFunction(() => document.body.dataset.savedForHidden !== undefined, { timeout: 2000 });
  await setPageHidden(false);
  await shown("Level/Canvas/PausePanel", 5);
  assert.deepEqual(problems, []);
});

/// The bytes of the save file whose name holds `record`, or null when there is none.
async function savedRecord(record) {
  return page.evaluate((name) => {
    const folder = "/save/saves";
    const file = FS.analyzePath(folder).exists && FS.readdir(folder).find((f) => f.includes(name));
    return file ? Array.from(FS.readFile(`${folder}/${file}`)) : null;
  }, record);
}

test("a save made in the page survives a reload", async () => {
  // The first visit played the intro and saved that it did: a new visit opens on the title.
  await page.goto(origin, { waitUntil: "load" });
  await sceneShown("Title", 60);
  await frames(60);
  assert.equal(await page.evaluate(() => document.body.dataset.scene), "Title", "the intro is not played again");

  // The settings panel's music toggle, by touch, writes the settings record.
  await page.goto(`${origin}?scene=Menu`, { waitUntil: "load" });
  await sceneShown("Menu", 60);
  await frames(70);
  await tapOn("Canvas/MenuPanel/Settings");
  const untouched = await savedRecord("settings");
  const syncedBefore = await page.evaluate(() => document.body.dataset.savedAt);
  await tapOn("Canvas/SettingsPanel/Music/Toggle");
  await frames(2);
  const changed = await savedRecord("settings");
  assert.ok(changed, "the settings record is written");
  assert.notDeepEqual(changed, untouched, "and holds the change");
  // The page writes its saves to IndexedDB within a few seconds.
  await page.waitForFunction((t) => document.body.dataset.savedAt !== t, { timeout: 10000 }, syncedBefore);

  await page.reload({ waitUntil: "load" });
  await sceneShown("Menu", 60);
  assert.deepEqual(await savedRecord("settings"), changed, "the settings record is there after the reload");
  assert.deepEqual(problems, []);
});

/// `path` of the page as the page itself fetches it, decoded as an image: [width, height] and the
/// share of its pixels near `rgb`.
async function imageOf(p, path, rgb) {
  return p.evaluate(async (src, [r, g, b]) => {
    const image = new Image();
    image.src = src;
    await image.decode();
    const canvas = new OffscreenCanvas(image.naturalWidth, image.naturalHeight);
    const context = canvas.getContext("2d");
    context.drawImage(image, 0, 0);
    const pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
    let near = 0;
    for (let i = 0; i < pixels.length; i += 4)
      if (Math.abs(pixels[i] - r) + Math.abs(pixels[i + 1] - g) + Math.abs(pixels[i + 2] - b) < 60) ++near;
    return { size: [image.naturalWidth, image.naturalHeight], share: near / (pixels.length / 4), corner: [...pixels.slice(0, 3)] };
  }, path, rgb);
}

// The player's hull colour (content/templates/ships/ShipBase.json), which the icons are drawn in.
const hullColour = [0x7f, 0xe3, 0xff];

test("the page installs as a fullscreen landscape app, with icons of the game's own ship", async () => {
  const manifest = await page.evaluate(async () => (await fetch(document.querySelector('link[rel="manifest"]').href)).json());
  assert.equal(manifest.display, "fullscreen");
  assert.equal(manifest.orientation, "landscape");
  assert.equal(manifest.start_url, "./");
  assert.equal(manifest.name, "Quorvane");
  const sizes = [];
  for (const icon of manifest.icons) {
    const drawn = await imageOf(page, icon.src, hullColour);
    assert.equal(drawn.size.join("x"), icon.sizes, `${icon.src} is as large as it says`);
    assert.equal(icon.type, "image/png");
    assert.ok(drawn.share > 0.05, `${icon.src} shows the ship in its hull colour (${drawn.share})`);
    assert.ok(drawn.corner.every((c) => c < 64), `${icon.src} has the dark of space in its corner (${drawn.corner})`);
    sizes.push(drawn.size[0]);
  }
  assert.ok(sizes.includes(192) && sizes.includes(512), "the two sizes every browser asks for");
  for (const rel of ["icon", "apple-touch-icon"]) {
    const href = await page.evaluate((r) => document.querySelector(`link[rel="${r}"]`).href, rel);
    assert.ok((await imageOf(page, href, hullColour)).share > 0.02, `the ${rel} link shows the ship`);
  }
  // The service worker keeps the game once it has started; then the browser has nothing against
  // installing it.
  await page.waitForFunction(() => document.body.dataset.offline === "ready", { timeout: 30000 });
  assert.equal(await page.evaluate(() => navigator.serviceWorker.ready.then((r) => r.active.state)), "activated");
  const session = await page.createCDPSession();
  const { installabilityErrors } = await session.send("Page.getInstallabilityErrors");
  await session.detach();
  assert.deepEqual(installabilityErrors, [], "the browser would install it");
  assert.deepEqual(problems, []);
});

const isHashed = (url) => /\.[0-9a-f]{12}\.[a-z0-9]+$/.test(new URL(url, origin).pathname);

/// Waits until the game in `p` runs (and its first scene is shown).
async function running(p, seconds = 60) {
  await p.waitForFunction(() => document.body.dataset.state === "running" || document.body.dataset.state === "failed",
    { timeout: seconds * 1000 });
  assert.equal(await p.evaluate(() => document.body.dataset.state), "running",
    await p.evaluate(() => document.getElementById("message").textContent));
}

test("a second visit downloads nothing but a small check, and the game starts with the network cut", async () => {
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 30000 });
  const context = browser.defaultBrowserContext();
  const visit = await phonePage(context);
  const visitProblems = [];
  watchProblems(visit, visitProblems);
  const from = answers.length;
  await visit.goto(origin, { waitUntil: "load" });
  await running(visit);
  const sent = answers.slice(from);
  assert.ok(sent.length > 0, "the page is checked with the server");
  for (const answer of sent) {
    assert.ok(!isHashed(answer.url), `${answer.url} is kept by the browser, not downloaded again`);
    assert.ok(answer.status === 304 || answer.bytes < 4096, `${answer.url}: ${answer.status}, ${answer.bytes} bytes`);
  }
  assert.deepEqual(visitProblems, []);
  await visit.close();

  // The network cut for the page and its worker, and the server gone too: the browser's own
  // check for a new worker goes past the page's emulation.
  const offline = await phonePage(context);
  const restore = await cutNetwork(offline);
  await new Promise((closed) => {
    server.close(closed);
    server.closeAllConnections();
  });
  try {
    await offline.goto(`${origin}?scene=Menu`, { waitUntil: "load" });
    await running(offline);
    await offline.waitForFunction(() => document.body.dataset.scene === "Menu", { timeout: 20000 });
    await frames(30, offline);
    assert.equal(await offline.evaluate(() => document.body.dataset.state), "running");
  } finally {
    await restore();
    await offline.close();
    await new Promise((ready) => server.listen(new URL(origin).port, "127.0.0.1", ready));
  }
});

/// The file names and build of a page folder: { build, data } (data: the hashed data file).
function builtPage(folder) {
  const index = readFileSync(join(folder, "index.html"), "utf8");
  return { build: index.match(/const BUILD = "([0-9a-f]+)"/)[1], data: index.match(/const GAME_DATA = "([^"]+)"/)[1] };
}

/// Writes `text` as `file` of `folder`, with its gzipped and brotli copies, as scripts/build-web does.
function writePageFile(folder, file, text) {
  writeFileSync(join(folder, file), text);
  writeFileSync(join(folder, `${file}.gz`), gzipSync(text));
  writeFileSync(join(folder, `${file}.br`), brotliCompressSync(text));
}

test("a new build is picked up on the next load", async () => {
  const folder = mkdtempSync(join(tmpdir(), "quorvane-page-"));
  cpSync(pageFolder, folder, { recursive: true });
  const devServer = pageServer(folder);
  const devOrigin = await listen(devServer);
  const devAnswers = answersOf(devServer);
  const context = await browser.createBrowserContext();
  try {
    const p = await phonePage(context);
    await p.goto(devOrigin, { waitUntil: "load" });
    await running(p);
    await p.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 30000 });

    // The next build: new data under a new name, so a new page and a new worker.
    const old = builtPage(folder);
    const next = { build: "0123456789ab", data: "quorvane.ba9876543210.data" };
    for (const suffix of ["", ".gz", ".br"])
      cpSync(join(folder, `${old.data}${suffix}`), join(folder, `${next.data}${suffix}`));
    for (const file of ["index.html", "sw.js"]) {
      const text = readFileSync(join(folder, file), "utf8");
      writePageFile(folder, file, text.replaceAll(old.build, next.build).replaceAll(old.data, next.data));
    }
    const from = devAnswers.length;
    await p.reload({ waitUntil: "load" });
    await running(p);
    assert.equal(await p.evaluate(() => document.body.dataset.build), next.build, "the new page is shown");
    assert.ok(devAnswers.slice(from).some((a) => a.url === `/${next.data}` && a.status === 200), "with the new data");
  } finally {
    await context.close();
    await new Promise((closed) => devServer.close(closed));
    rmSync(folder, { recursive: true, force: true });
  }
});

/// A visit to the page in `context` on the slow phone (web/test/browser.mjs): how soon the game
/// shows (ms), the bytes the server sent, and when the code's compiling began and the code had
/// arrived (ms).
async function slowVisit(context) {
  const p = await phonePage(context);
  await timeTheStart(p);
  await p.evaluateOnNewDocument(() => {
    const compile = WebAssembly.compileStreaming;
    WebAssembly.compileStreaming = (...args) => {
      window.quorvaneCompileAt = performance.now();
      return compile.apply(WebAssembly, args);
    };
  });
  const lift = await slowPhone(p);
  const from = answers.length;
  await p.goto(origin, { waitUntil: "load", timeout: 60000 });
  const ms = await startTime(p);
  await lift();
  const timing = await p.evaluate(() => ({
    compileAt: window.quorvaneCompileAt,
    codeArrived: performance.getEntriesByType("resource").find((e) => e.name.endsWith(".wasm"))?.responseEnd,
  }));
  // What the page asked for before the game showed (the worker's own copies come after).
  const shown = await shownAt(p);
  const bytes = answers.slice(from).filter((a) => a.at <= shown).reduce((sum, answer) => sum + answer.bytes, 0);
  return { page: p, ms, bytes, ...timing };
}

// The page's own share of a slow phone's start: what it downloads, and that the code compiles
// while it arrives. How soon the game shows depends on the game's start-up too (the next test).
const slowStarts = { first: [], second: [] };

/// A first visit on the slow phone in a fresh browser context, then a second one that finds what
/// the first kept: both visits (their pages closed) and the context, for the caller to close.
async function slowVisitPair() {
  const context = await browser.createBrowserContext();
  const first = await slowVisit(context);
  await first.page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 30000 });
  await first.page.close();
  const second = await slowVisit(context);
  await second.page.close();
  slowStarts.first.push(first.ms);
  slowStarts.second.push(second.ms);
  return { context, first, second };
}

test("on a slow phone the first visit downloads under 700 KiB and compiles the code while it arrives", async (t) => {
  const { context, first, second } = await slowVisitPair();
  try {
    assert.ok(first.bytes < 700 * 1024, `the first visit downloads ${first.bytes} bytes`);
    assert.ok(first.compileAt < first.codeArrived - 1000,
      `the code compiles as it arrives (from ${first.compileAt?.toFixed(0)} ms, all there at ${first.codeArrived?.toFixed(0)} ms)`);
    assert.ok(second.bytes < 8 * 1024, `the second visit downloads ${second.bytes} bytes`);
    t.diagnostic(`the game shows after ${first.ms.toFixed(0)} ms (${first.bytes} bytes), ` +
      `then ${second.ms.toFixed(0)} ms (${second.bytes} bytes)`);
  } finally {
    await context.close();
  }
});

// Those two visits and two more pairs, against the start's budgets: the median of three, as this
// machine is shared and a single start can come a few tenths late (docs/web.md has where the time
// goes).
test("on a slow phone the game shows within 5 s, and within 1 s from what the browser kept", async (t) => {
  while (slowStarts.first.length < 3) await (await slowVisitPair()).context.close();
  const median = (list) => [...list].sort((a, b) => a - b)[1];
  const shown = (list) => list.map((ms) => ms.toFixed(0)).join(", ");
  t.diagnostic(`first visits ${shown(slowStarts.first)} ms; kept ${shown(slowStarts.second)} ms`);
  assert.ok(median(slowStarts.first) <= 5000, `the first visits show the game after ${shown(slowStarts.first)} ms`);
  assert.ok(median(slowStarts.second) <= 1000, `the kept visits show the game after ${shown(slowStarts.second)} ms`);
});

// The browser has no thread to make the sounds on: they are made over the first frames, and the
// title's music is heard once it is made, after the first frame and soon after it.
test("the title's music starts soon after the first frame, which does not wait for it", async () => {
  const context = await browser.createBrowserContext();
  try {
    const p = await phonePage(context);
    await timeTheStart(p);
    await p.evaluateOnNewDocument(() => {
      // What SDL's audio callback writes, looked at after each of its calls.
      const make = AudioContext.prototype.createScriptProcessor;
      AudioContext.prototype.createScriptProcessor = function (...args) {
        const node = make.apply(this, args);
        let handler = null;
        Object.defineProperty(node, "onaudioprocess", {
          get: () => handler,
          set: (fill) => {
            if (handler) node.removeEventListener("audioprocess", handler);
            handler = null;
            if (!fill) return;
            handler = (event) => {
              fill(event);
              if (window.quorvaneHeardAt !== undefined) return;
              for (let c = 0; c < event.outputBuffer.numberOfChannels; ++c)
                if (event.outputBuffer.getChannelData(c).some((sample) => Math.abs(sample) > 1e-3))
                  window.quorvaneHeardAt = performance.now();
            };
            node.addEventListener("audioprocess", handler);
          },
        });
        return node;
      };
    });
    await p.goto(origin, { waitUntil: "load" });
    await startTime(p);
    await p.waitForFunction(() => window.quorvaneHeardAt !== undefined, { timeout: 10000 });
    const { shownAt: shown, heardAt } = await p.evaluate(() => ({ shownAt: window.quorvaneShownAt, heardAt: window.quorvaneHeardAt }));
    assert.ok(heardAt > shown, `heard at ${heardAt.toFixed(0)} ms, before the first frame at ${shown.toFixed(0)} ms`);
    assert.ok(heardAt - shown < 3000, `heard ${(heardAt - shown).toFixed(0)} ms after the first frame`);
  } finally {
    await context.close();
  }
});

// Browsers whose storage for pages is missing or refuses (private modes, locked-down profiles).
const storageCases = [
  {
    name: "no indexedDB at all",
    stub: () => Object.defineProperty(window, "indexedDB", { value: undefined, configurable: true }),
    took: () => window.indexedDB === undefined,
  },
  {
    name: "reading indexedDB throws",
    stub: () => Object.defineProperty(window, "indexedDB", {
      get() {
        throw new DOMException("The operation is insecure.", "SecurityError");
      },
      configurable: true,
    }),
    took: () => {
      try {
        return !window.indexedDB;
      } catch {
        return true;
      }
    },
  },
  {
    name: "open() throws",
    stub: () => {
      IDBFactory.prototype.open = () => {
        throw new DOMException("A mutation operation was attempted on a database that did not allow mutations.",
          "InvalidStateError");
      };
    },
    took: () => {
      try {
        indexedDB.open("probe");
        return false;
      } catch {
        return true;
      }
    },
  },
  {
    name: "open() fails",
    stub: () => {
      IDBFactory.prototype.open = () => {
        const request = { error: new DOMException("The user denied permission.", "UnknownError"), onerror: null };
        setTimeout(() => request.onerror?.({ target: request, preventDefault() {} }), 20);
        window.quorvaneRefusedOpens = (window.quorvaneRefusedOpens || 0) + 1;
        return request;
      };
    },
    took: () => window.quorvaneRefusedOpens > 0,
  },
];

test("without a working indexedDB the game plays, and is told that progress will not be kept", async () => {
  for (const c of storageCases) {
    const context = await browser.createBrowserContext();
    try {
      const p = await phonePage(context);
      const seen = [];
      watchProblems(p, seen);
      await p.evaluateOnNewDocument(c.stub);
      await p.goto(`${origin}?scene=Menu`, { waitUntil: "load" });
      await running(p);
      assert.equal(await p.evaluate(c.took), true, `${c.name}: the browser is as the case says`);
      const told = await p.evaluate(() => [Module.savesKept, Module.savesProblem]);
      assert.equal(told[0], false, `${c.name}: the game is told`);
      assert.match(told[1], /\w+ \w+/, `${c.name}: with a reason`);
      // The menu plays and its settings are written, into the page's memory.
      await p.waitForFunction(() => document.body.dataset.scene === "Menu", { timeout: 20000 });
      await frames(70, p);
      await tapOn("Canvas/MenuPanel/Settings", p);
      const written = () => p.evaluate(() => FS.analyzePath("/save/saves").exists &&
        FS.readdir("/save/saves").some((f) => f.includes("settings")));
      // The toggle takes taps once the panel has faded in.
      for (let tries = 0; tries < 10 && !(await written()); ++tries) {
        await tapOn("Canvas/SettingsPanel/Music/Toggle", p);
        await frames(20, p);
      }
      assert.equal(await written(), true, `${c.name}: the settings are written`);
      assert.equal(await p.evaluate(() => document.body.dataset.state), "running", `${c.name}: still running`);
      assert.deepEqual(seen, [], c.name);
    } finally {
      await context.close();
    }
  }
});

// Browsers without WebGL: the page no longer opens a trial context to find out.
const drawingCases = [
  {
    name: "no WebGL at all: a clear message at once",
    stub: () => {
      delete window.WebGLRenderingContext;
      delete window.WebGL2RenderingContext;
    },
    state: "failed",
    says: /WebGL switched off or missing/,
  },
  {
    name: "WebGL refused (a blocked graphics driver): the game still plays, drawn without it",
    stub: () => {
      const context = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
        return /webgl/.test(type) ? null : context.call(this, type, ...rest);
      };
    },
    state: "running",
  },
  {
    name: "WebAssembly without its exceptions (an old browser): a clear message at once",
    stub: () => {
      const validate = WebAssembly.validate;
      // What an old engine answers for a module with a try block (opcode 6).
      WebAssembly.validate = (bytes) => !new Uint8Array(bytes).includes(6) && validate.call(WebAssembly, bytes);
    },
    state: "failed",
    says: /WebAssembly is too old/,
  },
];

test("without WebGL or a WebAssembly the game can run, the page says so; where WebGL is refused the game plays", async () => {
  for (const c of drawingCases) {
    const context = await browser.createBrowserContext();
    try {
      const p = await phonePage(context);
      await p.evaluateOnNewDocument(c.stub);
      await p.goto(`${origin}?scene=Menu`, { waitUntil: "load" });
      await p.waitForFunction(() => ["running", "failed"].includes(document.body.dataset.state), { timeout: 60000 });
      assert.equal(await p.evaluate(() => document.body.dataset.state), c.state, c.name);
      if (c.says) assert.match(await p.evaluate(() => document.getElementById("message").textContent), c.says, c.name);
      else {
        await p.waitForFunction(() => document.body.dataset.scene === "Menu", { timeout: 20000 });
        await frames(70, p);
        assert.equal((await describe("Canvas/MenuPanel/Story", p)).shown, true, `${c.name}: the menu is there`);
        assert.ok(await drawnShare("page-menu-without-webgl.png", p) > 0.02, `${c.name}: and drawn`);
      }
    } finally {
      await context.close();
    }
  }
});
