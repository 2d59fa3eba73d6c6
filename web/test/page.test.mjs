// The browser build played in headless Chromium, by touch as on a phone: the page loads, the intro
// and a tap on the title lead to the menu, the menu and the level selection start a level, two
// fingers steer and fire at once, what is drawn is not blank, a hidden page pauses the level, and
// a save made in the page survives a reload.
//   node --test web/test/page.test.mjs   (after scripts/build-web; scripts/test-web does both)
// QUORVANE_CHROMIUM names the browser when it is not "chromium" on the PATH.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { after, before, test } from "node:test";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";
import { pageServer } from "../serve.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const pageFolder = join(here, "..", "..", "build", "web", "page");
const shotFolder = join(here, "..", "..", "build", "web");
// A phone held sideways (19.5:9), in CSS pixels.
const screen = { width: 780, height: 360 };

function findChromium() {
  if (process.env.QUORVANE_CHROMIUM) return process.env.QUORVANE_CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
    } catch {
      // not this one
    }
  }
  throw new Error("no Chromium found: install Debian's chromium or set QUORVANE_CHROMIUM");
}

let server, browser, page, origin, profile;
const problems = [];

before(async () => {
  server = pageServer(pageFolder);
  await new Promise((ready) => server.listen(0, "127.0.0.1", ready));
  origin = `http://127.0.0.1:${server.address().port}/`;
  profile = mkdtempSync(join(tmpdir(), "quorvane-chromium-"));
  const args = [
    "--no-first-run", "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--disable-quic", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--mute-audio",
    "--autoplay-policy=no-user-gesture-required",
  ];
  // Chromium refuses to start as root with its sandbox on; a user's run keeps it.
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, userDataDir: profile, args });
  page = await browser.newPage();
  await page.setViewport({ ...screen, deviceScaleFactor: 1, isMobile: true, hasTouch: true, isLandscape: true });
  page.on("pageerror", (error) => problems.push(`page error: ${error.message}`));
  page.on("console", (message) => {
    if (message.type() === "error") problems.push(`console error: ${message.text()}`);
  });
});

after(async () => {
  await browser?.close();
  await new Promise((closed) => (server ? server.close(closed) : closed()));
  if (profile) rmSync(profile, { recursive: true, force: true });
});

/// Waits until the page's game shows `scene`.
async function sceneShown(scene, seconds = 20) {
  await page.waitForFunction((name) => document.body.dataset.scene === name, { timeout: seconds * 1000 }, scene);
}

/// The object at `path` of the running scene, as the game describes it (null when there is none).
async function describe(path) {
  return page.evaluate((p) => JSON.parse(Module.ccall("quorvaneDescribe", "string", ["string"], [p])), path);
}

/// Waits until the object at `path` is shown, then returns it.
async function shown(path, seconds = 10) {
  await page.waitForFunction(
    (p) => JSON.parse(Module.ccall("quorvaneDescribe", "string", ["string"], [p]))?.shown === true,
    { timeout: seconds * 1000 }, path);
  return describe(path);
}

async function tapOn(path) {
  const object = await shown(path);
  await page.touchscreen.tap(object.pageX, object.pageY);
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

async function frames(count) {
  await page.evaluate((n) => new Promise((done) => {
    const step = () => (n-- <= 0 ? done() : requestAnimationFrame(step));
    requestAnimationFrame(step);
  }), count);
}

/// The share of the screenshot's pixels that differ from its first pixel's colour.
async function drawnShare(file) {
  const png = await page.screenshot({ path: join(shotFolder, file), type: "png", encoding: "binary" });
  return page.evaluate(async (base64) => {
    const image = new Image();
    image.src = `data:image/png;base64,${base64}`;
    await image.decode();
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = canvas.getContext("2d");
    context.drawImage(image, 0, 0);
    const pixels = context.getImageData(0, 0, image.width, image.height).data;
    let differ = 0;
    for (let i = 0; i < pixels.length; i += 4) {
      const d = Math.abs(pixels[i] - pixels[0]) + Math.abs(pixels[i + 1] - pixels[1]) + Math.abs(pixels[i + 2] - pixels[2]);
      if (d > 24) ++differ;
    }
    return differ / (pixels.length / 4);
  }, Buffer.from(png).toString("base64"));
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
