// Keeps the game's files for visits without a network. Each build writes its own version
// and file list in here, so a new build is a new worker: it fetches the new files, takes
// over, and deletes the caches of earlier builds.
'use strict';
var VERSION = /*VERSION*/'dev'/*VERSION*/;
var FILES = /*FILES*/[]/*FILES*/;
var CACHE = 'dominoes-' + VERSION;

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return cache.addAll(FILES.map(function (f) { return new Request(f, { cache: 'reload' }); }));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (k) { return k.indexOf('dominoes-') === 0 && k !== CACHE; })
      .map(function (k) { return caches.delete(k); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  // The page itself is found whatever its address asks for (?bot).
  var navigation = request.mode === 'navigate';
  // Looked up without opening the cache: a worker on its way out must not bring back the
  // cache its successor deleted.
  var match = caches.match(navigation ? './' : request, { ignoreSearch: navigation, cacheName: CACHE });
  event.respondWith(match.then(function (hit) { return hit || fetch(request); }));
});
