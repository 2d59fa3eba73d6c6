// What the page tests and the start-time measure share: the machine's Chromium started headless,
// the slow phone profile applied through the DevTools protocol, the network cut, a log of what
// the page server answered, and screenshots measured by their pixels.
// QUORVANE_CHROMIUM names the browser when it is not "chromium" on the PATH.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import puppeteer from "puppeteer-core";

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

/// Headless Chromium with a profile folder of its own; close() also removes the folder.
export async function startChromium() {
  const profile = mkdtempSync(join(tmpdir(), "quorvane-chromium-"));
  const args = [
    "--no-first-run", "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--disable-quic", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--mute-audio",
    "--autoplay-policy=no-user-gesture-required",
  ];
  // Chromium refuses to start as root with its sandbox on; a user's run keeps it.
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, userDataDir: profile, args });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// A phone held sideways (19.5:9), in CSS pixels.
export const phoneScreen = { width: 780, height: 360 };

export async function phonePage(context) {
  const page = await context.newPage();
  await page.setViewport({ ...phoneScreen, deviceScaleFactor: 1, isMobile: true, hasTouch: true, isLandscape: true });
  return page;
}

// A slow phone connection (DevTools' "Fast 3G": 1.6 Mbit/s at 90 %, so about 184 KiB/s down, and
// 562.5 ms added to each request) on a phone four times slower than this machine.
export const slowNetwork = {
  offline: false,
  latency: 562.5,
  downloadThroughput: (1.6 * 1024 * 1024 / 8) * 0.9,
  uploadThroughput: (750 * 1024 / 8) * 0.9,
};
export const slowCpu = 4;
const openNetwork = { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 };
const noNetwork = { offline: true, latency: 0, downloadThroughput: 0, uploadThroughput: 0 };

async function setNetwork(target, conditions) {
  const session = await target.createCDPSession();
  await session.send("Network.enable");
  await session.send("Network.emulateNetworkConditions", conditions);
  return session;
}

/// Puts `conditions` on the page's requests and on those of every service worker of its browser
/// context, the ones that start later too (a worker fetches for the page, past the page's own
/// emulation). Returns a function that lifts them.
async function networkFor(page, conditions) {
  const context = page.browserContext();
  const sessions = [await setNetwork(page.target(), conditions)];
  const onWorker = async (target) => {
    if (target.type() === "service_worker") sessions.push(await setNetwork(target, conditions));
  };
  for (const target of context.targets()) await onWorker(target);
  context.on("targetcreated", onWorker);
  return async () => {
    context.off("targetcreated", onWorker);
    for (const session of sessions) {
      await session.send("Network.emulateNetworkConditions", openNetwork).catch(() => {});
      await session.detach().catch(() => {});
    }
  };
}

/// The slow phone on `page` (network and CPU); returns a function that lifts it.
export async function slowPhone(page) {
  const cpu = await page.createCDPSession();
  await cpu.send("Emulation.setCPUThrottlingRate", { rate: slowCpu });
  const liftNetwork = await networkFor(page, slowNetwork);
  return async () => {
    await cpu.send("Emulation.setCPUThrottlingRate", { rate: 1 }).catch(() => {});
    await cpu.detach().catch(() => {});
    await liftNetwork();
  };
}

/// No network at all for `page` and its service workers; returns a function that brings it back.
export function cutNetwork(page) {
  return networkFor(page, noNetwork);
}

/// Records on the page how soon the game shows: `window.quorvaneShownAt` becomes the time (ms
/// from the start of the navigation) at which the page first reported a running game. Call before
/// the navigation.
export async function timeTheStart(page) {
  await page.evaluateOnNewDocument(() => {
    new MutationObserver((changes, observer) => {
      if (document.body?.dataset.state === "running") {
        window.quorvaneShownAt = performance.now();
        observer.disconnect();
      }
    }).observe(document, { subtree: true, attributes: true, attributeFilter: ["data-state"] });
  });
}

/// When the game showed, in ms since 1970 (after `startTime`).
export function shownAt(page) {
  return page.evaluate(() => performance.timeOrigin + window.quorvaneShownAt);
}

/// Waits until the game runs; returns the time `timeTheStart` recorded.
export async function startTime(page, seconds = 60) {
  await page.waitForFunction(() => window.quorvaneShownAt !== undefined || document.body?.dataset.state === "failed",
    { timeout: seconds * 1000, polling: 100 });
  const failed = await page.evaluate(() => document.body.dataset.state === "failed" && document.getElementById("message").textContent);
  if (failed) throw new Error(`the page failed: ${failed}`);
  return page.evaluate(() => window.quorvaneShownAt);
}

/// Every answer `server` sends from now on: { url, status, bytes, at } (bytes of the body; at:
/// when the request came, ms since 1970).
export function answersOf(server) {
  const log = [];
  server.on("request", (request, response) => {
    const entry = { url: request.url, status: 0, bytes: 0, at: Date.now() };
    log.push(entry);
    const write = response.write.bind(response);
    const end = response.end.bind(response);
    const count = (chunk) => {
      if (chunk && typeof chunk !== "function") entry.bytes += Buffer.byteLength(chunk);
    };
    response.write = (chunk, ...rest) => {
      count(chunk);
      return write(chunk, ...rest);
    };
    response.end = (chunk, ...rest) => {
      count(chunk);
      return end(chunk, ...rest);
    };
    response.on("finish", () => (entry.status = response.statusCode));
  });
  return log;
}

/// A screenshot of `page`, written to `path`, measured in the page itself: `measure` runs there as
/// measure(pixels, width, height, ...args) on the shot's RGBA bytes (device pixels, row by row)
/// and returns what it found. It sees nothing of this module, only its arguments.
export async function measureScreenshot(page, path, measure, ...args) {
  const png = await page.screenshot({ path, type: "png", encoding: "binary" });
  return page.evaluate(async (base64, source, rest) => {
    const image = new Image();
    image.src = `data:image/png;base64,${base64}`;
    await image.decode();
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = canvas.getContext("2d");
    context.drawImage(image, 0, 0);
    const { data } = context.getImageData(0, 0, image.width, image.height);
    return (0, eval)(`(${source})`)(data, image.width, image.height, ...rest);
  }, Buffer.from(png).toString("base64"), measure.toString(), args);
}
