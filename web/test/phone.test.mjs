// The browser build on a notched phone held sideways (844 x 390 CSS px at three device pixels to
// one, touch, the notch and home bar's safe-area insets 47/0/47/21), played by touch at screen
// positions: the HUD, controls, SKIP, edge markers and panels keep inside the insets while the
// world fills the screen; held upright the screen asks to turn the phone and the level pauses; the
// floating stick and the left-handed layout, chosen by taps on the CONTROLS page, work by touch;
// and a browser that cannot keep the saves has the title say so, once.
//   node --test web/test/phone.test.mjs   (after scripts/build-web; scripts/test-web does both)
import assert from "node:assert/strict";
import { dirname, join } from "node:path";
import { after, before, describe, test } from "node:test";
import { fileURLToPath } from "node:url";
import { pageServer } from "../serve.mjs";
import { measureScreenshot, startChromium } from "./browser.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const pageFolder = join(here, "..", "..", "build", "web", "page");
const shotFolder = join(here, "..", "..", "build", "web");

// The phone, in CSS pixels, and the strips it keeps for its notch (left and right, as it may be
// turned either way) and its home bar.
const phone = { width: 844, height: 390, deviceScaleFactor: 3 };
const insets = { left: 47, top: 0, right: 47, bottom: 21 };
const safe = { left: insets.left, top: insets.top, right: phone.width - insets.right, bottom: phone.height - insets.bottom };

let server, browser, origin;

before(async () => {
  server = pageServer(pageFolder);
  await new Promise((ready) => server.listen(0, "127.0.0.1", ready));
  origin = `http://127.0.0.1:${server.address().port}/`;
  browser = await startChromium();
});

after(async () => {
  await browser?.close();
  await new Promise((closed) => (server ? server.close(closed) : closed()));
});

/// One player's phone: a page of its own browser context (its own storage), held sideways with
/// the insets that the page reads through env(safe-area-inset-*), and the ways to play it.
async function notchedPhone({ beforeStart } = {}) {
  const context = await browser.createBrowserContext();
  const p = await context.newPage();
  const problems = [];
  p.on("pageerror", (error) => problems.push(`page error: ${error.message}`));
  p.on("console", (message) => {
    if (message.type() === "error") problems.push(`console error: ${message.text()}`);
  });
  const session = await p.createCDPSession();
  await session.send("Emulation.setSafeAreaInsetsOverride", { insets });
  if (beforeStart) await p.evaluateOnNewDocument(beforeStart);

  const described = (path) =>
    p.evaluate((q) => JSON.parse(Module.ccall("quorvaneDescribe", "string", ["string"], [q])), path);
  const becomes = (path, shown) =>
    p.waitForFunction((q, s) => JSON.parse(Module.ccall("quorvaneDescribe", "string", ["string"], [q]))?.shown === s,
      { timeout: 15000 }, path, shown);
  const player = {
    page: p,
    problems,
    /// The object at `path` of the running scene as the game describes it, or null.
    describe: described,
    frames: (count) =>
      p.evaluate((n) => new Promise((done) => {
        const step = () => (n-- <= 0 ? done() : requestAnimationFrame(step));
        requestAnimationFrame(step);
      }), count),
    async hold(sideways) {
      await p.setViewport(sideways
        ? { ...phone, isMobile: true, hasTouch: true, isLandscape: true }
        : { width: phone.height, height: phone.width, deviceScaleFactor: phone.deviceScaleFactor, isMobile: true,
          hasTouch: true, isLandscape: false });
    },
    async open(scene) {
      await p.goto(`${origin}?scene=${scene}`, { waitUntil: "load" });
      await player.sceneShown(scene);
    },
    sceneShown: (scene) =>
      p.waitForFunction((name) => document.body.dataset.scene === name, { timeout: 60000 }, scene),
    /// Waits until the object at `path` is shown; returns it.
    async shown(path) {
      await becomes(path, true);
      return described(path);
    },
    hidden: (path) => becomes(path, false),
    /// A tap by touch at the centre of the object at `path`, once it is shown.
    async tap(path) {
      const object = await player.shown(path);
      await p.touchscreen.tap(object.pageX, object.pageY);
      return object;
    },
    /// Fingers on the screen through the DevTools protocol: each [x, y] in CSS px is a finger.
    touch: (type, points) => session.send("Input.dispatchTouchEvent", {
      type,
      touchPoints: points.map(([x, y], id) => ({ x, y, id, radiusX: 4, radiusY: 4, force: 1 })),
    }),
    close: () => context.close(),
  };
  await player.hold(true);
  return player;
}

/// A screenshot of `p` (written as build/web/`file`), and for each region { rect: [left, top,
/// width, height] in CSS px, rgb, within } the share of its pixels whose colour lies `within` (sum
/// of the channels' differences) of `rgb`, or, with `rgb` left out, differs from the region's
/// commonest colour by more than `within`.
function shares(p, file, regions) {
  return measureScreenshot(p, join(shotFolder, file), (pixels, width, height, list, scale) =>
    list.map(({ rect: [left, top, w, h], rgb, within }) => {
      const x0 = Math.max(0, Math.round(left * scale)), y0 = Math.max(0, Math.round(top * scale));
      const x1 = Math.min(width, Math.round((left + w) * scale)), y1 = Math.min(height, Math.round((top + h) * scale));
      const colour = (x, y) => pixels.subarray(4 * (y * width + x), 4 * (y * width + x) + 3);
      let reference = rgb;
      if (!reference) {
        const counts = new Map();
        for (let y = y0; y < y1; ++y)
          for (let x = x0; x < x1; ++x) {
            const [r, g, b] = colour(x, y);
            const key = (r << 16) | (g << 8) | b;
            counts.set(key, (counts.get(key) || 0) + 1);
          }
        const commonest = [...counts].reduce((a, b) => (b[1] > a[1] ? b : a))[0];
        reference = [commonest >> 16, (commonest >> 8) & 255, commonest & 255];
      }
      let near = 0;
      for (let y = y0; y < y1; ++y)
        for (let x = x0; x < x1; ++x) {
          const [r, g, b] = colour(x, y);
          const d = Math.abs(r - reference[0]) + Math.abs(g - reference[1]) + Math.abs(b - reference[2]);
          if (rgb ? d <= within : d > within) ++near;
        }
      return near / ((x1 - x0) * (y1 - y0));
    }), regions, phone.deviceScaleFactor);
}

const edges = (rect) => ({ left: rect[0], top: rect[1], right: rect[0] + rect[2], bottom: rect[1] + rect[3] });
const half = 0.5;  // the describe query rounds to a tenth of a pixel; layout lands on device pixels

/// Asserts that each object lies inside the safe area.
function insideInsets(objects) {
  for (const [path, object] of Object.entries(objects)) {
    assert.equal(object?.shown, true, `${path} is shown`);
    const e = edges(object.rect);
    assert.ok(e.left >= safe.left - half && e.top >= safe.top - half && e.right <= safe.right + half &&
      e.bottom <= safe.bottom + half, `${path} lies inside the insets: ${JSON.stringify(e)} in ${JSON.stringify(safe)}`);
  }
}

/// Asserts that the object reaches out to the screen's edges on `sides`, over the insets' strips.
function reachesTheScreen(path, object, sides = ["left", "top", "right", "bottom"]) {
  const e = edges(object.rect);
  const screenEdge = { left: 0, top: 0, right: phone.width, bottom: phone.height };
  for (const side of sides) {
    const beyond = side === "left" || side === "top" ? screenEdge[side] - e[side] : e[side] - screenEdge[side];
    assert.ok(beyond >= -half, `${path} reaches the screen's ${side} edge: ${JSON.stringify(e)}`);
  }
}

// Three tests at a time: most of each waits on the game's own timing (fades, the dialogue, a
// wave's announcement, the intro's SKIP), not on the machine.
describe("a notched phone held sideways", { concurrency: 3 }, () => {
  const controls = "Level/Canvas/GameControls";
  const ship = "Level/PlayerSpawn/Falcon";  // the ship every pilot starts with
  // The first level's hints by the stick, fire and dash, up until the player has used each.
  const firstPlayHints = ["GameControls/Joystick/Hint", "GameControls/Fire/Hint", "GameControls/Dash/Hint"];

  /// From the dialogue's start to the pilot's hands: SKIP by touch, then the first wave's
  /// announcement, which keeps the controls locked, gone.
  async function skipToPlay(my) {
    await my.tap("Level/Canvas/Dialogue/Overlay/Skip");
    await my.shown(`${controls}/Joystick`);
    await my.shown("Level/Canvas/WaveIndicator/Text");
    await my.hidden("Level/Canvas/WaveIndicator/Text");
    await my.frames(20);
  }

  test("the HUD, the controls, SKIP, the edge markers and the panels keep inside the insets, the world fills the screen", async () => {
    const my = await notchedPhone();
    try {
      await my.open("Level1");
      await my.frames(30);
      const skip = await my.shown("Level/Canvas/Dialogue/Overlay/Skip");
      insideInsets({ SKIP: skip });
      // SKIP sits in the top right corner of the safe area, not of the screen.
      assert.ok(edges(skip.rect).right > safe.right - 30, `SKIP keeps to the safe area's corner (${skip.rect})`);
      reachesTheScreen("the dialogue's top bar", await my.describe("Level/Canvas/Dialogue/Overlay/TopBar"),
        ["left", "top", "right"]);
      reachesTheScreen("the dialogue's bottom bar", await my.describe("Level/Canvas/Dialogue/Overlay/BottomBar"),
        ["left", "right", "bottom"]);
      await skipToPlay(my);

      const laidOut = {};
      for (const name of ["HUD/Coins", "HUD/HP", "HUD/Score", "GameControls/StickArea", "GameControls/Joystick",
        "GameControls/Fire", "GameControls/Dash", "GameControls/Pause", "EnemyMarkers", ...firstPlayHints])
        laidOut[name] = await my.describe(`Level/Canvas/${name}`);
      insideInsets(laidOut);
      // The stick's area and the markers' reach out to the safe area's edges: the game has the
      // insets (a layout that ignored them would reach the screen's edges, or lie well inside).
      const area = edges(laidOut["GameControls/StickArea"].rect);
      assert.ok(Math.abs(area.left - safe.left) < 1 && Math.abs(area.bottom - safe.bottom) < 1,
        `the stick's area meets the safe area's left and bottom edges (${JSON.stringify(area)})`);
      const markers = edges(laidOut.EnemyMarkers.rect);
      assert.ok(Math.abs(markers.left - safe.left) < 1 && Math.abs(markers.right - safe.right) < 1,
        `the markers' area spans the safe area (${JSON.stringify(markers)})`);
      // An enemy off the screen gets a marker at the edge, inside the insets.
      await my.page.waitForFunction(
        () => JSON.parse(Module.ccall("quorvaneDescribe", "string", ["string"], ["Level/Canvas/EnemyMarkers"])).children > 0,
        { timeout: 20000 });
      insideInsets({ "an edge marker": await my.describe("Level/Canvas/EnemyMarkers/EnemyMarker") });

      // The world is drawn under the notch and the home bar too: stars (a fixed pattern, a dozen or
      // so in each strip) and rocks there, not the plain colour of an empty screen.
      const [left, right, bottom] = await shares(my.page, "phone-level.png", [
        { rect: [0, 0, insets.left, phone.height], within: 30 },
        { rect: [safe.right, 0, insets.right, phone.height], within: 30 },
        { rect: [0, safe.bottom, phone.width, insets.bottom], within: 30 },
      ]);
      for (const [strip, share] of Object.entries({ left, right, bottom }))
        assert.ok(share > 0, `the world is drawn in the ${strip} strip`);

      // The pause panel by touch: its dimming covers the screen, its buttons keep inside.
      await my.tap(`${controls}/Pause`);
      reachesTheScreen("the pause panel", await my.shown("Level/Canvas/PausePanel"));
      const buttons = {};
      for (const name of ["Resume", "Replay", "AllLevels"]) buttons[name] = await my.shown(`Level/Canvas/PausePanel/${name}`);
      insideInsets(buttons);
      assert.deepEqual(my.problems, []);
    } finally {
      await my.close();
    }
  });

  // The turn-your-phone notice as the front end draws it over a screen of `width` x `height` CSS
  // px: a phone on its side (an outline in the ink colour round a dark screen, with a dot for its
  // camera), 48 by 24 hundredths of the width, centred at 40 % of the height, and "TURN YOUR PHONE"
  // in near white below it. Small regions that only the notice paints so.
  const ink = [128, 227, 255];
  function turnNotice(width, height) {
    const unit = width / 100;
    const [x, y] = [width / 2, height * 0.4];
    const spot = ([cx, cy], rgb) => ({ rect: [cx - 1, cy - 1, 2, 2], rgb, within: 40 });
    return {
      // the outline at its left, right, top and bottom, and the camera's dot
      ink: [[x - 23 * unit, y], [x + 23 * unit, y], [x, y - 11 * unit], [x, y + 11 * unit], [x + 19 * unit, y]]
        .map((point) => spot(point, ink)),
      screen: [spot([x - 8 * unit, y], [13, 20, 46])],
      words: { rect: [x - 35 * unit, y + 22 * unit, 70 * unit, 8 * unit], rgb: [232, 245, 255], within: 60 },
    };
  }

  /// Whether the screen now shows the notice: every spot of it painted, and words under it.
  async function showsTurnNotice(my, file, [width, height]) {
    const notice = turnNotice(width, height);
    const found = await shares(my.page, file, [...notice.ink, ...notice.screen, notice.words]);
    const words = found.pop();
    return found.every((share) => share === 1) && words > 0.05;
  }

  test("held upright the screen asks to turn the phone and the level pauses; turned back, it stays paused", async (t) => {
    const my = await notchedPhone();
    try {
      await my.open("Level1");
      await my.frames(30);
      await skipToPlay(my);
      const sideways = [phone.width, phone.height];
      assert.equal(await showsTurnNotice(my, "phone-sideways.png", sideways), false, "no notice while held sideways");
      assert.equal((await my.describe("Level/Canvas/PausePanel")).shown, false);

      await my.hold(false);
      await my.frames(20);
      assert.equal(await showsTurnNotice(my, "phone-upright.png", [phone.height, phone.width]), true,
        "held upright the screen asks to turn the phone");
      const resume = await my.shown("Level/Canvas/PausePanel/Resume");
      const still = await my.describe("vCam");
      const shipAway = await my.describe(ship);
      assert.equal(shipAway?.shown, true, "the player's ship is in the level");
      // Nothing plays and no tap is taken meanwhile, not even on the pause panel's RESUME under the notice.
      await my.page.touchscreen.tap(resume.pageX, resume.pageY);
      await my.frames(30);
      assert.deepEqual(await my.describe("vCam"), still, "the level stands still while upright");
      assert.equal((await my.describe("Level/Canvas/PausePanel")).shown, true, "RESUME under the notice takes no tap");

      // Turned back, the pause panel finishes fading in (the level plays on under it meanwhile, as
      // after a tap on pause), then everything waits for RESUME.
      await my.hold(true);
      await my.frames(60);
      const shipBack = await my.describe(ship);
      assert.equal(await showsTurnNotice(my, "phone-turned-back.png", sideways), false, "turned back, the notice goes");
      const paused = await my.describe("vCam");
      await my.frames(30);
      assert.equal((await my.describe("Level/Canvas/PausePanel")).shown, true, "and the level waits paused");
      assert.deepEqual(await my.describe("vCam"), paused, "with nothing moving");
      insideInsets({ "RESUME, turned back": await my.describe("Level/Canvas/PausePanel/Resume") });
      await my.tap("Level/Canvas/PausePanel/Resume");
      await my.hidden("Level/Canvas/PausePanel");
      assert.deepEqual(my.problems, []);
      // The turn stops time at once (no fade-in under way), so nothing plays on once turned back.
      assert.deepEqual([shipBack.x, shipBack.y], [shipAway.x, shipAway.y], "turned back, the ship stays where it was");
    } finally {
      await my.close();
    }
  });

  /// From the menu, by taps: SETTINGS, CONTROLS, a tap on each toggle named, back out and on to
  /// the first level through the level selection.
  async function chooseControlsAndFly(my, toggles) {
    await my.open("Menu");
    await my.frames(70);  // the menu's fade-in
    await my.tap("Canvas/MenuPanel/Settings");
    await my.frames(40);
    await my.tap("Canvas/SettingsPanel/Controls");
    await my.shown("Canvas/ControlsPanel");
    await my.frames(40);
    for (const toggle of toggles) {
      await my.tap(`Canvas/ControlsPanel/${toggle}/Toggle`);
      await my.frames(10);
    }
    await my.tap("Canvas/ControlsPanel/Back");
    await my.frames(40);
    await my.tap("Canvas/SettingsPanel/Back");
    await my.frames(40);
    await my.tap("Canvas/MenuPanel/Story");
    await my.sceneShown("LevelSelection");
    await my.frames(70);
    await my.tap("Canvas/LevelSelect/Pages/Strip/Page1/Play");
    await my.sceneShown("Level1");
    await my.frames(30);
    await skipToPlay(my);
  }

  /// A thumb pressed at `thumb` and pushed by `push` (CSS px), with another finger on `fire` when
  /// given, held for 45 frames: the stick's base and knob while held, the fire button, and how far
  /// the camera (which follows the ship) went.
  async function flyByTouch(my, thumb, push, fire) {
    const fingers = (at) => (fire ? [at, [fire.pageX, fire.pageY]] : [at]);
    await my.touch("touchStart", fingers(thumb));
    await my.frames(3);
    const base = await my.describe(`${controls}/Joystick`);
    const pushed = [thumb[0] + push[0], thumb[1] + push[1]];
    await my.touch("touchMove", fingers(pushed));
    const cameraFrom = await my.describe("vCam");
    await my.frames(45);
    const knob = await my.describe(`${controls}/Joystick/Knob`);
    const fireHeld = fire && (await my.describe(`${controls}/Fire`));
    const cameraTo = await my.describe("vCam");
    await my.touch("touchEnd", []);
    await my.frames(5);
    return { base, knob, fireHeld, flown: [cameraTo.x - cameraFrom.x, cameraTo.y - cameraFrom.y] };
  }

  test("a floating stick, chosen by taps, springs to where the thumb lands and flies the ship", async () => {
    const my = await notchedPhone();
    try {
      await chooseControlsAndFly(my, ["Floating"]);
      const home = await my.describe(`${controls}/Joystick`);
      const area = edges((await my.describe(`${controls}/StickArea`)).rect);
      // A thumb well away from the stick's corner, up and to the right in the left part.
      const thumb = [area.left + (area.right - area.left) * 0.6, area.top + (area.bottom - area.top) * 0.3];
      assert.ok(Math.hypot(thumb[0] - home.pageX, thumb[1] - home.pageY) > 100, "the thumb lands off the stick's ring");
      const held = await flyByTouch(my, thumb, [40, -30]);
      assert.ok(Math.abs(held.base.pageX - thumb[0]) < 2 && Math.abs(held.base.pageY - thumb[1]) < 2,
        `the stick's base is where the thumb landed (${thumb} -> ${held.base.pageX},${held.base.pageY})`);
      assert.ok(held.knob.pageX > held.base.pageX + 10 && held.knob.pageY < held.base.pageY - 5,
        `the knob follows the drag (${JSON.stringify(held.knob)})`);
      assert.ok(held.flown[0] > 0.5, `the ship flies right, the camera after it (${held.flown})`);
      const after = await my.describe(`${controls}/Joystick`);
      assert.deepEqual([after.pageX, after.pageY], [home.pageX, home.pageY], "the thumb lifted, the base goes home");
      assert.deepEqual(my.problems, []);
    } finally {
      await my.close();
    }
  });

  test("the left-handed layout, chosen by taps, puts the stick right and the buttons left, and they work by touch", async () => {
    const my = await notchedPhone();
    try {
      await chooseControlsAndFly(my, ["LeftHanded"]);
      const laidOut = {};
      for (const name of ["Joystick", "Fire", "Dash", "Pause"]) laidOut[name] = await my.describe(`${controls}/${name}`);
      for (const name of firstPlayHints) laidOut[name] = await my.describe(`Level/Canvas/${name}`);
      insideInsets(laidOut);
      const middle = phone.width / 2;
      assert.ok(edges(laidOut.Joystick.rect).left > middle, `the stick sits right (${laidOut.Joystick.rect})`);
      for (const name of ["Fire", "Dash"])
        assert.ok(edges(laidOut[name].rect).right < middle, `${name} sits left (${laidOut[name].rect})`);
      assert.ok(edges(laidOut.Pause.rect).right > safe.right - 70 && laidOut.Pause.pageY < 60,
        `pause stays top right (${laidOut.Pause.rect})`);

      // The right thumb on the stick pushed left and up, the left finger on fire.
      const stick = laidOut.Joystick;
      const held = await flyByTouch(my, [stick.pageX, stick.pageY], [-40, -30], laidOut.Fire);
      assert.ok(held.knob.pageX < stick.pageX - 10 && held.knob.pageY < stick.pageY - 5,
        `the knob follows the thumb (${JSON.stringify(held.knob)})`);
      assert.equal(held.fireHeld.pressed, true, "fire is held by the left finger");
      assert.ok(held.flown[0] < -0.5, `the ship flies left, the camera after it (${held.flown})`);
      // And dash, under the left thumb.
      await my.touch("touchStart", [[laidOut.Dash.pageX, laidOut.Dash.pageY]]);
      await my.frames(3);
      const dashHeld = await my.describe(`${controls}/Dash`);
      await my.touch("touchEnd", []);
      assert.equal(dashHeld.pressed, true, "dash takes the left thumb");
      assert.deepEqual(my.problems, []);
    } finally {
      await my.close();
    }
  });

  // The title's line for a browser that keeps no saves, in its colour.
  const noticeColour = { rgb: [0xff, 0xb4, 0xa8], within: 40 };

  /// From wherever the page is, on through the intro (skipped by touch once SKIP shows) to the
  /// title; then whether the title's notice line is written there, by its colour in its place.
  async function titleSays(my, file) {
    for (;;) {
      await my.page.waitForFunction(() => ["Start", "Title"].includes(document.body.dataset.scene), { timeout: 60000 });
      if ((await my.page.evaluate(() => document.body.dataset.scene)) === "Title") break;
      await my.tap("Canvas/Skip");
      await my.sceneShown("Title");
    }
    await my.frames(70);  // the title's fade-in
    const notice = await my.shown("Canvas/Notice");
    insideInsets({ "the notice": notice });
    const [share] = await shares(my.page, file, [{ rect: notice.rect, ...noticeColour }]);
    return share > 0.02;
  }

  test("a browser that keeps no saves has the title say so, once a launch", async () => {
    const kept = await notchedPhone();
    const lost = await notchedPhone({
      beforeStart: () => Object.defineProperty(window, "indexedDB", { value: undefined, configurable: true }),
    });
    try {
      // The two first launches side by side (each waits most of its time for the intro's SKIP).
      const [keptSays, lostSays] = await Promise.all([[kept, "phone-title-kept.png"], [lost, "phone-title-lost.png"]]
        .map(async ([my, file]) => {
          await my.page.goto(origin, { waitUntil: "load" });
          return titleSays(my, file);
        }));
      assert.equal(keptSays, false, "where saves are kept the title says nothing");
      assert.equal(lostSays, true, "the first title says that progress will not be kept in this browser");
      // Back to the title through the menu's replay of the intro: said once, so not again.
      await lost.tap("Canvas/TapTarget");
      await lost.sceneShown("Menu");
      await lost.frames(70);
      await lost.tap("Canvas/MenuPanel/ReplayIntro");
      await lost.sceneShown("Start");
      assert.equal(await titleSays(lost, "phone-title-lost-again.png"), false, "the next title says nothing");
      assert.deepEqual([...kept.problems, ...lost.problems], []);
    } finally {
      await kept.close();
      await lost.close();
    }
  });
});
