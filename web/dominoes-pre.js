// Linked into dominoes.js ahead of the game (--pre-js): the page-side half of the web host.
// The page (page.js) made `Module` and gave it the hooks named dominoesFirstFrame,
// dominoesFail and dominoesNotice, and dominoesSay for its words in the player's language.

// What the address asks for: ?bot lets the bot play, ?samples=N sets the multisampling,
// ?fps=N draws at most N frames a second (30 saves battery; the game asks for 60).
Module.dominoesParams = (function () {
  var query = new URLSearchParams(location.search);
  var samples = parseInt(query.get('samples'), 10);
  var fps = parseInt(query.get('fps'), 10);
  return { bot: query.has('bot'), samples: isNaN(samples) ? 4 : samples,
           frameRate: isNaN(fps) || fps < 1 ? 0 : Math.min(fps, 1000) };
})();

// The screen's safe area, as the page's probe (#safe-area) is padded by env(safe-area-inset-*):
// [left, right, top, bottom] in CSS pixels.
Module.dominoesSafeInsets = function () {
  var probe = document.getElementById('safe-area');
  if (!probe) return [0, 0, 0, 0];
  var style = getComputedStyle(probe);
  return [style.paddingLeft, style.paddingRight, style.paddingTop, style.paddingBottom].map(
      function (value) { return parseFloat(value) || 0; });
};

// The data folder (save.db, events.jsonl) lives in memory and is kept in IndexedDB: read
// back before the game starts, written through after every frame that saved something.
Module.preRun = (Module.preRun || []).concat([function () {
  FS.mkdir('/data');
  try {
    FS.mount(IDBFS, {}, '/data');
  } catch (e) {
    Module.dominoesNotice(Module.dominoesSay('page.save.unkept', e));
    return;
  }
  addRunDependency('dominoes-data');
  FS.syncfs(true, function (error) {
    if (error) Module.dominoesNotice(Module.dominoesSay('page.save.unread', error));
    removeRunDependency('dominoes-data');
  });
}]);

(function () {
  var busy = false, again = false;
  Module.dominoesSyncs = 0;
  // One write-through at a time; a request during one is folded into one more after it.
  Module.dominoesSync = function () {
    if (busy) {
      again = true;
      return;
    }
    busy = true;
    FS.syncfs(false, function (error) {
      busy = false;
      if (error) console.error('dominoes: progress not written to IndexedDB: ' + error);
      else Module.dominoesSyncs++;
      if (again) {
        again = false;
        Module.dominoesSync();
      }
    });
  };
  // True when every write-through asked for has reached IndexedDB.
  Module.dominoesSynced = function () { return !busy && !again; };
  addEventListener('pagehide', function () { Module.dominoesSync(); });
})();

// The game's synthesised sounds, played through Web Audio once a gesture let it start,
// through the same soft limit as the desktop's mix; haptics through navigator.vibrate.
Module.dominoesAudio = {
  samples: {}, buffers: {}, context: null, out: null, voices: 0,
  played: 0, vibrations: 0,
  maxVoices: 24,
  register: function (name, data, rate) { this.samples[name] = { data: data, rate: rate }; },
  unlock: function () {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    if (!this.context) {
      this.context = new Context();
      var limit = this.context.createWaveShaper(), curve = new Float32Array(1025);
      for (var i = 0; i < curve.length; ++i) curve[i] = Math.tanh((i / 512 - 1) * 4);
      limit.curve = curve;
      var range = this.context.createGain();
      range.gain.value = 0.25;  // the shaper's input spans [-1, 1]: sound in [-4, 4]
      range.connect(limit);
      limit.connect(this.context.destination);
      this.out = range;
    }
    if (this.context.state === 'suspended') this.context.resume();
  },
  buffer: function (name) {
    if (!this.samples[name]) name = '';
    if (!this.buffers[name]) {
      var s = this.samples[name];
      var b = this.context.createBuffer(1, Math.max(1, s.data.length), s.rate);
      b.getChannelData(0).set(s.data);
      this.buffers[name] = b;
    }
    return this.buffers[name];
  },
  play: function (name, gain) {
    if (!this.context || this.context.state !== 'running' || this.voices >= this.maxVoices) return;
    var source = this.context.createBufferSource(), level = this.context.createGain();
    source.buffer = this.buffer(name);
    level.gain.value = gain;
    source.connect(level);
    level.connect(this.out);
    var self = this;
    this.voices++;
    source.onended = function () { self.voices--; };
    source.start();
    this.played++;
  },
  vibrate: function (milliseconds) {
    this.vibrations++;
    if (navigator.vibrate) navigator.vibrate(milliseconds);
  },
};

// The read-only look at the game that the page and its tests have: dominoes.state().
Module.dominoesReady = function (host) {
  window.dominoes = {
    state: function (resetTimings) {
      return JSON.parse(UTF8ToString(Module._dominoes_state(host, resetTimings ? 1 : 0)));
    },
    audio: Module.dominoesAudio,
    syncs: function () { return Module.dominoesSyncs; },
    synced: Module.dominoesSynced,
  };
};
