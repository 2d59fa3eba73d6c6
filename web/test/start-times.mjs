// How soon the game shows on a slow phone (web/test/browser.mjs: about 184 KiB/s, 562 ms per
// request, the CPU four times slower): a first visit, a second one (what the browser kept), and
// the second one on this machine's own speed; with the bytes the page asked for before it showed.
// Last, the frame times of the first level with the CPU four times slower. Prints the medians over a few runs; docs/web.md
// holds the figures.
//   node web/test/start-times.mjs [--root build/web/page] [--server web/serve.mjs] [--runs 3]
// --server takes another build's server module (one that exports pageServer), to measure an
// older page as it was served.
import { resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { answersOf, phonePage, shownAt, slowPhone, startChromium, startTime, timeTheStart } from "./browser.mjs";

const option = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + 1] : fallback;
};
const root = option("--root", "build/web/page");
const runs = Number(option("--runs", "3"));
const { pageServer } = await import(pathToFileURL(resolve(option("--server", "web/serve.mjs"))).href);

const server = pageServer(root);
await new Promise((ready) => server.listen(0, "127.0.0.1", ready));
const origin = `http://127.0.0.1:${server.address().port}/`;
const log = answersOf(server);
const browser = await startChromium();

/// One visit in `context`: the start time and the bytes the server sent for it.
async function visit(context, slow) {
  const page = await phonePage(context);
  await timeTheStart(page);
  const lift = slow ? await slowPhone(page) : async () => {};
  const before = log.length;
  await page.goto(origin, { waitUntil: "load", timeout: 120000 });
  const ms = await startTime(page, 120);
  await lift();
  const shown = await shownAt(page);
  const bytes = log.slice(before).filter((a) => a.at <= shown).reduce((sum, answer) => sum + answer.bytes, 0);
  return { page, ms, bytes };
}

const results = { first: [], second: [], local: [] };
for (let run = 0; run < runs; ++run) {
  const context = await browser.createBrowserContext();
  const first = await visit(context, true);
  // The next visits find what the first one kept (a page with a service worker waits for it).
  await first.page.evaluate(() => navigator.serviceWorker?.ready && Promise.race([
    navigator.serviceWorker.ready, new Promise((done) => setTimeout(done, 20000))]));
  await first.page.waitForNetworkIdle({ idleTime: 1000, timeout: 60000 }).catch(() => {});
  await new Promise((done) => setTimeout(done, 2000));
  await first.page.close();
  const second = await visit(context, true);
  await second.page.close();
  const local = await visit(context, false);
  await local.page.close();
  await context.close();
  results.first.push(first);
  results.second.push(second);
  results.local.push(local);
  console.log(`run ${run + 1}: first ${first.ms.toFixed(0)} ms (${first.bytes} B), second ${second.ms.toFixed(0)} ms ` +
    `(${second.bytes} B), second at full speed ${local.ms.toFixed(0)} ms (${local.bytes} B)`);
}
const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Frames of the first level at a quarter speed (CPU only): the size settings must not cost speed.
{
  const context = await browser.createBrowserContext();
  const page = await phonePage(context);
  const cpu = await page.createCDPSession();
  await cpu.send("Emulation.setCPUThrottlingRate", { rate: 4 });
  await page.goto(`${origin}?scene=Level1`, { waitUntil: "load" });
  await page.waitForFunction(() => document.body.dataset.state === "running", { timeout: 120000 });
  const gaps = await page.evaluate(() => new Promise((done) => {
    const times = [];
    const step = (t) => {
      times.push(t);
      if (times.length < 420) requestAnimationFrame(step);
      else done(times.slice(120).map((x, i, all) => (i ? x - all[i - 1] : 0)).slice(1));
    };
    requestAnimationFrame(step);
  }));
  console.log(`Level1 frames at a quarter speed: median ${median([...gaps]).toFixed(1)} ms, ` +
    `worst ${Math.max(...gaps).toFixed(1)} ms over ${gaps.length}`);
  await context.close();
}
for (const [name, list] of Object.entries(results))
  console.log(`${name}: median ${median(list.map((r) => r.ms)).toFixed(0)} ms, ${median(list.map((r) => r.bytes))} bytes sent`);
await browser.close();
server.close();
