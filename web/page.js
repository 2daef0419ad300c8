// The page around the game: checks for WebGL2, shows the loading bar from the download's
// progress, starts dominoes.js, and installs the service worker that keeps the game for
// offline visits.
(function () {
  'use strict';
  // Bytes of the files the bar counts, written in by the build.
  var bundle = /*BUNDLE*/{ wasm: 1, data: 1 }/*BUNDLE*/;
  // The page's words in each of the game's languages (the "page." entries of its string
  // tables), written in by the build; the first is the one the others fall back to.
  var words = /*WORDS*/{ en: {} }/*WORDS*/;
  var fallback = Object.keys(words)[0];

  function tableOf(tag) {
    var code = String(tag || '').toLowerCase().split(/[-_@.]/)[0];
    return Object.prototype.hasOwnProperty.call(words, code) ? code : '';
  }
  // The game's language once it runs; before, the one the player last played in on this
  // device, else the browser's first, as the game itself picks it for a new save.
  var remembered = '';
  try {
    remembered = tableOf(localStorage.getItem('dominoes.language'));
  } catch (e) {}
  function language() {
    var state = null;
    try {
      state = window.dominoes && window.dominoes.state(false);
    } catch (e) {}
    return (state && tableOf(state.settings && state.settings.language)) || remembered ||
           tableOf(navigator.languages && navigator.languages[0]) || tableOf(navigator.language) ||
           fallback;
  }
  // The entry of `key` in the player's language, its {0} filled with `detail`.
  function say(key, detail) {
    var table = words[language()] || {};
    var text = table[key] || words[fallback][key] || key;
    return text.split('{0}').join(detail === undefined ? '' : String(detail));
  }
  addEventListener('pagehide', function () {
    try {
      localStorage.setItem('dominoes.language', language());
    } catch (e) {}
  });

  function byId(id) { return document.getElementById(id); }
  function showWords() {
    document.documentElement.lang = language();
    byId('loading').setAttribute('aria-label', say('page.loading'));
    byId('notice-close').textContent = say('page.ok');
  }
  showWords();
  function fail(title, text) {
    byId('loading').hidden = true;
    byId('panel-title').textContent = title;
    byId('panel-text').textContent = text;
    byId('panel').hidden = false;
  }
  function notice(text) {
    byId('notice-text').textContent = text;
    byId('notice').hidden = false;
  }
  byId('notice-close').addEventListener('click', function () { byId('notice').hidden = true; });

  if (!document.createElement('canvas').getContext('webgl2')) {
    fail(say('page.unsupported.title'), say('page.unsupported.text'));
    return;
  }

  var loaded = { wasm: 0, data: 0 };
  function progress() {
    var total = bundle.wasm + bundle.data;
    var done = Math.min(loaded.wasm, bundle.wasm) + Math.min(loaded.data, bundle.data);
    var percent = Math.round(100 * done / total);
    byId('loading-fill').style.width = percent + '%';
    byId('loading').setAttribute('aria-valuenow', String(percent));
  }

  // The wasm is fetched here rather than by dominoes.js, to count its bytes as they come.
  function fetchWasm(imports, done) {
    fetch('dominoes.wasm').then(function (response) {
      if (!response.ok) throw new Error('dominoes.wasm: ' + response.status);
      var reader = response.body.getReader(), parts = [], size = 0;
      function pump() {
        return reader.read().then(function (step) {
          if (step.done) return;
          parts.push(step.value);
          size += step.value.length;
          loaded.wasm = size;
          progress();
          return pump();
        });
      }
      return pump().then(function () {
        var bytes = new Uint8Array(size), at = 0;
        parts.forEach(function (part) { bytes.set(part, at); at += part.length; });
        return WebAssembly.instantiate(bytes, imports);
      });
    }).then(function (result) {
      done(result.instance, result.module);
    }).catch(function (error) {
      fail(say('page.load.failed'), String(error));
    });
    return {};
  }

  window.Module = {
    canvas: byId('canvas'),
    instantiateWasm: fetchWasm,
    // The preloaded data reports "Downloading data... (done/total)".
    setStatus: function (text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (m) {
        loaded.data = Number(m[1]);
        progress();
      }
    },
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    dominoesFirstFrame: function () {
      // From the start of the navigation, as the page's clock counts.
      window.dominoesFirstFrameMs = performance.now();
      byId('loading').hidden = true;
      showWords();
      // A save set aside at start (a damaged file) says so once.
      var state = window.dominoes && window.dominoes.state(false);
      var damaged = state && state.messages.filter(function (m) { return /moved|aside|corrupt/i.test(m); });
      if (damaged && damaged.length) notice(say('page.save.damaged'));
    },
    dominoesFail: function (text) { fail(say('page.start.failed'), text); },
    dominoesNotice: notice,
    dominoesSay: say,
  };
  addEventListener('error', function (e) {
    if (!byId('loading').hidden) fail(say('page.load.failed'), String(e.message || e));
  });

  var script = document.createElement('script');
  script.src = 'dominoes.js';
  document.body.appendChild(script);

  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    navigator.serviceWorker.register('sw.js', { updateViaCache: 'none' }).catch(function (e) {
      console.warn('dominoes: no offline copy (' + e + ')');
    });
  }
})();
