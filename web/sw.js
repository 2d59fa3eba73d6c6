// The page's service worker: keeps the game's files in the browser so that a second visit
// downloads nothing but a small check of the page, and the game starts with the network off.
// scripts/build-web writes in the build's name, when it was made and its files, each under a
// name that holds a hash of its content: a file of that name never changes, so it is served from
// here for good. Each build keeps its page and files together in a cache of its own.
"use strict";
const BUILD = "@BUILD@";
const MADE = @MADE@;  // seconds since 1970: orders the builds' caches
const FILES = @FILES@;
const KEEP = `quorvane-${MADE}-${BUILD}`;
const PAGE = new URL("./", self.location).href;
// How long the network may take to answer for the page before the kept one is shown: every
// millisecond of it is added to a slow phone's kept start. This machine or a good connection
// answers well within it, so a new build shows on the next load; a slow one gets the kept page
// at once, and the new build once this worker has updated (the browser asks for sw.js on every
// visit).
const PAGE_WAIT_MS = 50;

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(KEEP);
    // The page fresh from the server; the hashed files may come from the HTTP cache.
    await cache.put(PAGE, await fetch(PAGE, { cache: "no-cache" }));
    await cache.addAll(FILES);
    await self.skipWaiting();
  })());
});

// The newest two builds are kept: a page of the one before may still be loading its files.
self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    const made = (name) => Number(name.split("-")[1]) || 0;
    const builds = (await caches.keys()).filter((name) => name.startsWith("quorvane-") && name !== KEEP);
    builds.sort((a, b) => made(b) - made(a));
    for (const name of builds.slice(1)) await caches.delete(name);
    await self.clients.claim();
  })());
});

async function page(request) {
  const kept = await caches.match(PAGE, { cacheName: KEEP });
  const network = fetch(request);
  if (!kept) return network;
  network.catch(() => {});  // answered by the kept page; a late failure changes nothing
  const late = new Promise((answer) => setTimeout(answer, PAGE_WAIT_MS, null));
  try {
    const answer = await Promise.race([network, late]);
    return answer && answer.ok ? answer : kept;
  } catch {
    return kept;  // no network
  }
}

async function keptFirst(request) {
  const kept = await caches.match(request);
  return kept || fetch(request);
}

async function networkFirst(request) {
  try {
    return await fetch(request);
  } catch (error) {
    const kept = await caches.match(request, { cacheName: KEEP, ignoreSearch: true });
    if (kept) return kept;
    throw error;
  }
}

self.addEventListener("fetch", (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== "GET" || url.origin !== self.location.origin) return;
  if (request.mode === "navigate" || url.pathname.endsWith("/index.html")) event.respondWith(page(request));
  else if (/\.[0-9a-f]{12}\.[a-z0-9]+$/.test(url.pathname)) event.respondWith(keptFirst(request));
  else event.respondWith(networkFirst(request));
});
