// The page's service worker: after the first visit the game starts from this cache, with or
// without a network. web/package.py fills in the build's version and its files (the game's under
// names that carry their content's hash). A new build is a new worker: it caches its files in the
// background, and the next visit after it took over runs the new build; the page itself is looked
// up afresh on each visit and stored for the next.
const VERSION = "@TARPETH_VERSION@";
const FILES = "@TARPETH_FILES@";
const CACHE = "tarpeth-" + VERSION;

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: "reload" })))));
  self.skipWaiting();
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches.keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith("tarpeth-") && k !== CACHE).map((k) => caches.delete(k))))
      .then(() => self.clients.claim()));
});

// Only this build's own files: the game's downloads (feeds, images, scripts, uploads) go to the
// network as they would without a worker.
const scope = new URL(self.registration.scope);
function cachedName(url) {
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return null;
  const name = url.pathname.slice(scope.pathname.length) || "./";
  return FILES.includes(name) ? name : null;
}

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  const name = cachedName(url);
  if (!name) return;
  if (name === "./" || name === "index.html") {
    // The page from the cache at once (whatever its query), a fresh copy stored for next time.
    event.respondWith(caches.open(CACHE).then((cache) => cache.match(name).then((hit) => {
      const fresh = fetch(name, { cache: "no-cache" })
        .then((r) => { if (r.ok) cache.put(name, r.clone()); return r; });
      if (hit) {
        event.waitUntil(fresh.catch(() => {}));
        return hit;
      }
      return fresh;
    })));
    return;
  }
  event.respondWith(caches.match(name).then((hit) => hit || fetch(request)));
});
