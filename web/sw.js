// The page's service worker: keeps the game's files in the browser so that a second visit
// downloads nothing but a small check of the page, and the game starts with the network off.
// scripts/build-web writes in the build's name and its files, each under a name that holds a
// hash of its content: a file of that name never changes, so it is served from here for good.
// The page itself is asked of the network first (a few hundred bytes, or "not modified"), so a
// new build is picked up on the next load; without a network the kept page starts.
"use strict";
const BUILD = "@BUILD@";
const FILES = @FILES@;
const KEEP = `quorvane-${BUILD}`;
const PAGE = new URL("./", self.location).href;

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(KEEP);
    // The page fresh from the server; the hashed files may come from the HTTP cache.
    await cache.put(PAGE, await fetch(PAGE, { cache: "no-cache" }));
    await cache.addAll(FILES);
    await self.skipWaiting();
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith("quorvane-") && name !== KEEP) await caches.delete(name);
    await self.clients.claim();
  })());
});

/// The network's answer, kept for next time when it is good; the kept one when the network fails.
async function networkFirst(request, key) {
  const cache = await caches.open(KEEP);
  try {
    const response = await fetch(request);
    if (response.ok) await cache.put(key, response.clone());
    return response;
  } catch (error) {
    const kept = await cache.match(key, { ignoreSearch: true });
    if (kept) return kept;
    throw error;
  }
}

async function keptFirst(request) {
  const kept = await caches.match(request);
  if (kept) return kept;
  const response = await fetch(request);
  if (response.ok) (await caches.open(KEEP)).put(request, response.clone());
  return response;
}

self.addEventListener("fetch", (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== "GET" || url.origin !== self.location.origin) return;
  if (request.mode === "navigate" || url.pathname.endsWith("/index.html"))
    event.respondWith(networkFirst(request, PAGE));
  else if (/\.[0-9a-f]{12}\.[a-z0-9]+$/.test(url.pathname))
    event.respondWith(keptFirst(request));
  else
    event.respondWith(networkFirst(request, request));
});
