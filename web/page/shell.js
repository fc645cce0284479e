// The page around the app: turns the page address into the app's command
// line, keeps the data folder in IndexedDB, shows loading progress, asks to
// turn an upright phone, and (for tests) reports the log, the screenshots and
// the end of the run to the server that served the page.
//
// Page address parameters: lang, country, scene, server, log (level), seed,
// frames, script (a file next to the page, or any URL the page may read),
// script_text (the session itself, lines separated by newlines), fps (frames
// per second instead of the display's pace), quit (1: end the app after the
// script's last line), env (NAME=VALUE pairs, comma-separated), report (1: send
// the log, the screenshots and the stored preferences found at start to the
// serving origin), args (more flags, space-separated).
'use strict';
(function () {
  var params = new URLSearchParams(location.search);
  var report = params.get('report') === '1';
  var started = performance.now();
  var pending = [];
  var flushTimer = 0;

  function post(path, body, type) {
    return fetch(path, { method: 'POST', body: body, headers: { 'Content-Type': type || 'text/plain' } })
      .catch(function () {});
  }
  function flushLog() {
    flushTimer = 0;
    if (!pending.length) return Promise.resolve();
    var lines = pending.join('\n') + '\n';
    pending = [];
    return post('/__report/log', lines);
  }
  function logLine(text) {
    if (!report) return;
    pending.push(text);
    if (!flushTimer) flushTimer = setTimeout(flushLog, 200);
  }

  var firstMenuFrame = false;
  function onLine(text) {
    logLine(text);
    // The menu's first frame is on screen at the animation frame after its scene loaded.
    if (!firstMenuFrame && text.indexOf('scene loaded: MainScene') >= 0) {
      firstMenuFrame = true;
      requestAnimationFrame(function () {
        var ms = Math.round(performance.now() - started);
        var sinceNavigation = Math.round(performance.now());
        console.log('page: first menu frame ' + ms + ' ms after the page script, ' + sinceNavigation + ' ms after navigation');
        logLine('page: first menu frame ' + sinceNavigation + ' ms after navigation');
      });
    }
  }

  var args = ['--data-dir', '/data', '--size', innerWidth + 'x' + innerHeight];
  var flags = { lang: '--language', country: '--country', scene: '--scene', server: '--server',
                log: '--log-level', seed: '--seed', frames: '--frames' };
  Object.keys(flags).forEach(function (key) {
    if (params.has(key)) args.push(flags[key], params.get(key));
  });
  if (params.has('args')) args = args.concat(params.get('args').split(' ').filter(Boolean));
  var scriptUrl = params.get('script');
  var scriptText = params.get('script_text');
  if (scriptUrl || scriptText) args.push('--script', '/session.script');

  var bar = document.querySelector('#loading .bar > div');
  var texts = {
    ko: '기기를 옆으로 돌려 주세요', ja: '端末を横向きにしてください', zh: '请把设备横过来',
    es: 'Gira tu dispositivo', pt: 'Gire o seu aparelho', ru: 'Поверните устройство'
  };
  var lang = (params.get('lang') || navigator.language || 'en').slice(0, 2).toLowerCase();
  if (texts[lang]) document.getElementById('turn-text').textContent = texts[lang];

  // One sync at a time; a request that comes during one runs after it.
  var syncing = false, again = false, idle = [];
  function syncData() {
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.warn('page: saving the data folder failed: ' + err);
      if (again) { again = false; syncData(); return; }
      idle.splice(0).forEach(function (done) { done(); });
    });
  }
  function synced() {
    return new Promise(function (done) { if (syncing) idle.push(done); else done(); });
  }

  function uploadShots() {
    var names = [];
    try { names = FS.readdir('/shots').filter(function (n) { return n !== '.' && n !== '..'; }); } catch (e) {}
    return Promise.all(names.map(function (name) {
      return post('/__report/file?name=' + encodeURIComponent(name), FS.readFile('/shots/' + name), 'application/octet-stream');
    }));
  }

  window.Module = {
    canvas: document.getElementById('canvas'),
    arguments: args,
    tideletFrameRate: parseInt(params.get('fps') || '0', 10) || 0,
    tideletSyncData: syncData,
    print: function (text) { console.log(text); onLine(text); },
    printErr: function (text) { console.log(text); onLine(text); },
    setStatus: function (text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (m) bar.style.width = (100 * m[1] / m[2]) + '%';
    },
    preRun: [function () {
      FS.mkdir('/data');
      FS.mount(IDBFS, {}, '/data');
      FS.mkdir('/shots');
      // Relative screenshot paths of a session land here, and are sent from here.
      FS.chdir('/shots');
      addRunDependency('data folder');
      FS.syncfs(true, function (err) {
        if (err) console.warn('page: reading the data folder failed: ' + err);
        // What this load found kept from earlier ones (tests check that a reload keeps it).
        if (report && FS.analyzePath('/data/prefs.json').exists)
          post('/__report/file?name=prefs-at-start.json', FS.readFile('/data/prefs.json'), 'application/octet-stream');
        removeRunDependency('data folder');
      });
      if (params.has('env')) params.get('env').split(',').forEach(function (pair) {
        var eq = pair.indexOf('=');
        if (eq > 0) ENV[pair.slice(0, eq)] = pair.slice(eq + 1);
      });
      var ending = params.get('quit') === '1' ? '\nquit\n' : '';
      if (scriptText) FS.writeFile('/session.script', scriptText + ending);
      if (scriptUrl) {
        addRunDependency('script');
        fetch(scriptUrl).then(function (r) {
          if (!r.ok) throw new Error('HTTP ' + r.status);
          return r.text();
        }).then(function (text) {
          FS.writeFile('/session.script', text + ending);
        }).catch(function (e) {
          console.error('page: cannot read the script ' + scriptUrl + ': ' + e);
          FS.writeFile('/session.script', 'log page: the script could not be read\nexpect 0 the script could not be read, so this line fails\n');
        }).finally(function () { removeRunDependency('script'); });
      }
    }],
    onRuntimeInitialized: function () {
      document.getElementById('loading').style.display = 'none';
    },
    onAppEnd: function (code) {
      var ended = document.getElementById('ended');
      ended.textContent = code === 0 ? '' : 'The app stopped (' + code + ').';
      ended.style.display = code === 0 ? 'none' : 'flex';
      if (!report) return;
      synced().then(uploadShots).then(flushLog).then(function () {
        return post('/__report/end', JSON.stringify({ code: code, ms: Math.round(performance.now()) }), 'application/json');
      });
    },
    onAbort: function (what) {
      onLine('page: the app aborted: ' + what);
      if (report) flushLog().then(function () { post('/__report/end', JSON.stringify({ code: 134, abort: String(what) }), 'application/json'); });
    }
  };

  // A phone or tablet: the first touch goes full screen and holds landscape
  // where the browser lets a page do that. The first touch also lets sound
  // start (the engine's audio resumes on it).
  window.addEventListener('touchend', function first() {
    window.removeEventListener('touchend', first);
    var el = document.documentElement;
    if (el.requestFullscreen && !document.fullscreenElement) {
      el.requestFullscreen().then(function () {
        if (screen.orientation && screen.orientation.lock) return screen.orientation.lock('landscape');
      }).catch(function () {});
    }
  }, { passive: true });
  // Browsers let sound start only from a user's gesture. SDL asks on
  // touchstart and mousedown, but Chrome counts a touch as a gesture only when
  // it ends: the sound resumes here, on the first release that counts.
  function resumeSound() {
    var ctx = window.Module && Module.SDL2 && Module.SDL2.audioContext;
    if (!ctx) return;
    if (ctx.state === 'suspended') ctx.resume();
    if (ctx.state === 'running') {
      ['touchend', 'mouseup', 'keyup', 'pointerup'].forEach(function (type) {
        window.removeEventListener(type, resumeSound, true);
      });
    }
  }
  ['touchend', 'mouseup', 'keyup', 'pointerup'].forEach(function (type) {
    window.addEventListener(type, resumeSound, true);
  });
  window.addEventListener('error', function (e) { onLine('page: error: ' + e.message); });
})();
