// The page around the game: reads the address's options, keeps the data folder in IndexedDB,
// shows the loading bar, sizes the canvas to the screen, turns the browser's back gesture into
// the back key, and registers the service worker that makes the game start offline.
'use strict';
(function () {
  var query = new URLSearchParams(location.search);
  var args = ['--assets', '/assets', '--data-dir', '/data'];
  if (query.has('autoplay')) {
    args.push('--autoplay');
    if (query.get('stages')) args.push('--stages', query.get('stages'));
    args.push('--report', '/report.json');
  }
  if (query.get('seed')) args.push('--seed', query.get('seed'));
  // Each frame 1/30 s of game time, as in a headless desktop run: the same game, frame by frame.
  if (query.has('virtual')) args.push('--virtual-clock');
  if (query.get('frames')) args.push('--frames', query.get('frames'));
  if (query.has('debug')) args.push('--debug');

  // Drawn at most at twice the CSS resolution: phones with denser screens gain little for the
  // fill rate they cost.
  var maxPixelRatio = 2;
  var realRatio = window.devicePixelRatio || 1;
  Object.defineProperty(window, 'devicePixelRatio', {
    get: function () { return Math.min(realRatio, maxPixelRatio); }
  });

  var bar = document.getElementById('bar');
  var status = document.getElementById('status');
  var canvas = document.getElementById('canvas');
  var loadingShown = true;
  function progress(fraction, text) {
    if (!loadingShown) return;
    bar.style.width = Math.round(Math.max(0, Math.min(1, fraction)) * 100) + '%';
    if (text !== undefined) status.textContent = text;
  }
  function hideLoading() {
    loadingShown = false;
    document.getElementById('loading').style.display = 'none';
    status.style.display = 'none';
  }

  var totalDeps = 0;
  window.Module = {
    canvas: canvas,
    arguments: args,
    print: function (t) { console.log(t); },
    printErr: function (t) { console.warn(t); },
    setStatus: function (t) {
      // "Downloading data... (loaded/total)"
      var m = /\((\d+(\.\d+)?)\/(\d+)\)/.exec(t || '');
      if (m) progress(0.1 + 0.8 * (parseInt(m[1], 10) / parseInt(m[3], 10)), 'Loading');
    },
    monitorRunDependencies: function (left) {
      totalDeps = Math.max(totalDeps, left);
      if (totalDeps) progress(0.9 + 0.1 * (totalDeps - left) / totalDeps);
    },
    preRun: [function () {
      // The saved progress: an IndexedDB file system, loaded before the game starts.
      FS.mkdir('/data');
      FS.mount(IDBFS, {}, '/data');
      Module.addRunDependency('idbfs');
      FS.syncfs(true, function (err) {
        if (err) console.warn('slowfire: could not read the saved data: ' + err);
        Module.removeRunDependency('idbfs');
      });
    }],
    onGameStarted: function () {
      hideLoading();
      window.dispatchEvent(new Event('resize'));  // the canvas takes the whole screen
    },
    onAbort: function (what) { progress(1, 'The game stopped: ' + what); },
    // The report of the game so far (the desktop's --report JSON), and the allocator's bytes.
    gameReport: function () {
      var text = Module.UTF8ToString(Module._slowfire_report());
      return text ? JSON.parse(text) : null;
    },
    heapBytes: function () { return Module._slowfire_heap_bytes(); }
  };
  progress(0.02, 'Loading');

  // The back gesture or button is the game's back key; the page keeps one history entry of its
  // own so that leaving takes a second back.
  function pressBack() {
    var init = { key: 'Escape', code: 'Escape', keyCode: 27, which: 27, bubbles: true };
    window.dispatchEvent(new KeyboardEvent('keydown', init));
    window.dispatchEvent(new KeyboardEvent('keyup', init));
  }
  history.replaceState({ slowfire: 'base' }, '');
  history.pushState({ slowfire: 'game' }, '');
  window.addEventListener('popstate', function () {
    pressBack();
    history.pushState({ slowfire: 'game' }, '');
  });

  // Pinch and double-tap zoom and pull-to-refresh stay off.
  ['gesturestart', 'dblclick'].forEach(function (e) {
    document.addEventListener(e, function (ev) { ev.preventDefault(); }, { passive: false });
  });
  document.addEventListener('touchmove', function (ev) { ev.preventDefault(); }, { passive: false });

  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    navigator.serviceWorker.register('sw.js').catch(function (e) {
      console.warn('slowfire: no offline copy: ' + e);
    });
  }
})();
