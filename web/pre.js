// The page glue, run before the game's module starts (linked with --pre-js).
// - /data is the persistent file system (IndexedDB underneath): loaded before main, written back
//   within a second of any change under it and at once when the page is hidden or left.
// - Runner output goes to the console as "tarpeth: LINE"; the page's own lines start "tarpeth-page:".
// No destructuring anywhere in this file: emscripten 3.1.6's JavaScript optimiser drops it.
// - Files the page names (a runner script from ?script=FILE, settings from ?settings=FILE, served
//   beside the page) are fetched before main and handed to the game.
(function () {
  const kFlushDelayMs = 200;
  const state = { syncing: false, timer: 0, firstChange: 0, waiters: [], uploads: [] };
  const page = (text) => console.log("tarpeth-page: " + text);
  Module.tarpethPageLog = page;

  Module.print = (line) => {
    console.log("tarpeth: " + line);
    try {
      if (Module.tarpethTest) touchTest(line);
    } catch (e) {
      console.error("tarpeth-page: the touch test failed: " + e);
    }
  };

  // The browser test's fingers: the script reads widgets with `get NAME` (their rects), then
  // `prefs TouchTest` answering 1 puts one finger on Gas and another on Right, as two thumbs would,
  // through the same touch events a phone sends; answering 2 lifts them.
  const rects = {};
  let fingers = [];
  function touchTest(line) {
    const r = /^get (\S+) active=1 .*rect=(\d+),(\d+),(\d+),(\d+)/.exec(line);
    if (r) rects[r[1]] = r.slice(2).map(Number);
    const m = /^prefs TouchTest = ([12])$/.exec(line);
    if (!m) return;
    const canvas = Module.canvas;
    const box = canvas.getBoundingClientRect();
    const at = (name, id) => {
      const rect = rects[name];  // x, y, w, h (no destructuring: see above)
      const sx = box.width / canvas.width, sy = box.height / canvas.height;
      return new Touch({ identifier: id, target: canvas, clientX: box.left + (rect[0] + rect[2] / 2) * sx,
                         clientY: box.top + (rect[1] + rect[3] / 2) * sy, radiusX: 8, radiusY: 8, force: 1 });
    };
    const send = (type, changed) =>
      canvas.dispatchEvent(new TouchEvent(type, { touches: fingers, targetTouches: fingers, changedTouches: changed,
                                                  bubbles: true, cancelable: true }));
    if (m[1] === "1") {
      const gas = at("Gas", 1), right = at("Right", 2);
      fingers = [gas];
      send("touchstart", [gas]);
      fingers = [gas, right];
      send("touchstart", [right]);
      page("touching Gas and Right");
    } else {
      const gas = fingers[0], right = fingers[1];
      fingers = [gas];
      send("touchend", [right]);
      fingers = [];
      send("touchend", [gas]);
      page("touch released");
    }
  }
  Module.printErr = (line) => console.log("tarpeth-stderr: " + line);

  // Saving writes only the paths changed since the last save, in one IndexedDB transaction in the
  // layout IDBFS reads back at start-up. (IDBFS's own sync walks every stored entry with a cursor,
  // one event-loop turn each, which takes seconds while frames are slow.)
  const changed = new Set();
  function entryOf(path) {
    let found = null;
    try {
      IDBFS.loadLocalEntry(path, (err, entry) => { if (!err) found = entry; });
    } catch (e) {}
    return found;
  }
  function save(done) {
    const paths = Array.from(changed);
    changed.clear();
    const mount = FS.lookupPath("/data").node.mount;
    IDBFS.getDB(mount.mountpoint, (err, db) => {
      if (err) return done(err);
      let tx;
      try {
        tx = db.transaction([IDBFS.DB_STORE_NAME], "readwrite");
      } catch (e) {
        return done(e);
      }
      const store = tx.objectStore(IDBFS.DB_STORE_NAME);
      const seen = new Set();
      paths.forEach((path) => {
        // Parent folders first, so that loading recreates them.
        for (let p = path; p.length > "/data".length && !seen.has(p); p = p.slice(0, p.lastIndexOf("/"))) seen.add(p);
      });
      Array.from(seen).sort().forEach((path) => {
        const entry = entryOf(path);
        if (entry) store.put(entry, path);
        else store.delete(path);
      });
      tx.oncomplete = () => done(null);
      tx.onerror = () => done(tx.error);
      tx.onabort = () => done(tx.error || new Error("aborted"));
    });
  }

  function flushNow() {
    if (state.timer) clearTimeout(state.timer);
    state.timer = 0;
    if (state.syncing) return;  // what changes meanwhile is saved when it is done
    if (!changed.size) {
      const waiters = state.waiters.splice(0);
      waiters.forEach((w) => w());
      return;
    }
    state.syncing = true;
    // firstChange is the oldest change no save has taken yet: this save takes them all.
    const first = state.firstChange;
    const startedAfter = performance.now() - first;
    state.firstChange = 0;
    save((err) => {
      state.syncing = false;
      if (err) console.warn("tarpeth-page: saving /data failed: " + err);
      if (Module.tarpethTest)
        page("saved " + Math.round(performance.now() - first) + " ms after the first change (started after " +
             Math.round(startedAfter) + " ms; memory " + Math.round(HEAPU8.length / 1048576) + " MiB)");
      if (changed.size) {
        flushNow();
        return;
      }
      const waiters = state.waiters.splice(0);
      waiters.forEach((w) => w());
    });
  }
  function markDirty(path) {
    if (!changed.size && !state.firstChange) state.firstChange = performance.now();
    changed.add(path);
    if (!state.timer && !state.syncing) state.timer = setTimeout(flushNow, kFlushDelayMs);
  }
  // After each frame: a timer waits behind slow frames, so the frame itself starts the save once
  // the first change is kFlushDelayMs old (the writes of a few frames go in one transaction).
  Module.tarpethTick = () => {
    if (changed.size && !state.syncing && performance.now() - state.firstChange >= kFlushDelayMs) flushNow();
  };
  // Resolves once everything written so far is in IndexedDB.
  Module.tarpethFlush = () =>
    new Promise((resolve) => {
      state.waiters.push(resolve);
      flushNow();
    });

  const underData = (p) => typeof p === "string" && p.startsWith("/data/");
  function watchWrites() {
    // Each wrapped call reports the paths under /data it changes.
    const wrap = (name, pathsOf) => {
      const f = FS[name];
      FS[name] = function () {
        const r = f.apply(this, arguments);
        pathsOf.apply(null, arguments).filter(underData).forEach(markDirty);
        return r;
      };
    };
    const pathOfStream = (stream) => (stream && stream.path ? [stream.path] : []);
    wrap("write", pathOfStream);
    wrap("close", pathOfStream);  // a file created and closed without a write
    wrap("rename", (from, to) => [from, to]);
    wrap("unlink", (p) => [p]);
    wrap("rmdir", (p) => [p]);
    wrap("mkdir", (p) => [p]);
    wrap("truncate", (p) => (typeof p === "string" ? [p] : []));
    wrap("ftruncate", (fd) => pathOfStream(FS.getStream(fd)));
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(() => {
    // The game opens its window at the canvas size the page chose.
    if (Module.tarpethWindow) ENV.TARPETH_WINDOW = Module.tarpethWindow;
    if (Module.tarpethStats) ENV.TARPETH_FRAME_STATS = "1";  // "frames N in S s" after each scripted run
    if (Module.tarpethUiOnly) ENV.TARPETH_DRAW_UI_ONLY = "1";  // no 3D drawing: the game's own code alone
    FS.mkdir("/data");
    FS.mount(IDBFS, {}, "/data");
    addRunDependency("tarpeth-data");
    FS.syncfs(true, (err) => {
      if (err) console.warn("tarpeth-page: loading /data failed: " + err);
      watchWrites();
      removeRunDependency("tarpeth-data");
    });
    const files = Module.tarpethFiles || {};
    Object.keys(files).forEach((name) => {
      const file = files[name];
      addRunDependency("tarpeth-" + file);
      fetch(name, { cache: "no-store" })
        .then((r) => (r.ok ? r.text() : Promise.reject(new Error("HTTP " + r.status))))
        .then((text) => FS.writeFile(file, text))
        .catch((e) => {
          console.error("tarpeth-page: cannot fetch " + name + ": " + e.message);
          FS.writeFile(file, "");
        })
        .finally(() => removeRunDependency("tarpeth-" + file));
    });
  });

  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "hidden") flushNow();
  });
  window.addEventListener("pagehide", flushNow);

  // A screenshot written by the runner: uploaded beside the page when the test asks for it.
  Module.tarpethFile = (path) => {
    if (!Module.tarpethTest) return;
    const name = path.split("/").pop();
    const body = FS.readFile(path);
    state.uploads.push(
      fetch("upload/" + encodeURIComponent(name), { method: "PUT", body: body })
        .then((r) => page((r.ok ? "uploaded " : "upload failed ") + name))
        .catch((e) => console.error("tarpeth-page: upload of " + name + " failed: " + e.message)));
  };

  Module.tarpethPage = (name, a) => {
    if (name === "first-frame") {
      page("first frame " + Math.round(performance.now()) + " ms after the page started loading");
      if (Module.tarpethShown) Module.tarpethShown();
      return;
    }
    // The run is over (the script ended, or the player quit): save, then tell the page.
    if (Module.tarpethTest) page("memory " + Math.round(HEAPU8.length / 1048576) + " MiB");
    if (Module.tarpethRecord) Module.tarpethFile(Module.tarpethRecord);
    Promise.all(state.uploads)
      .then(() => Module.tarpethFlush())
      .then(() => {
        page((name === "quit" ? "quit " : "done ") + a);
        if (Module.tarpethEnded) Module.tarpethEnded(name, a);
      });
  };
})();
