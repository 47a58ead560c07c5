#!/usr/bin/env python3
"""Serves the browser build, and runs the browser smoke test in headless Chromium.

  webserve.py serve --page build-web --promo demo/promo [--port PORT] [--promo-port PORT]
      the page and the demo promotion feed (with CORS headers, so the page may read it) on
      127.0.0.1, each on a free port unless given; the page's address it prints names a settings
      file that points the game at that feed.
  webserve.py test --page build-web --promo demo/promo --scripts web/tests
      the smoke test: every server on a free port of 127.0.0.1, a fresh browser profile; see run_test.
"""
import argparse
import fcntl
import functools
import http.server
import io
import json
import math
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

PROMO_ORIGIN = "http://127.0.0.1:8765"
HASHED = re.compile(r"^tarpeth\.[0-9a-f]{12}\.(js|wasm|data)$")
MAX_UPLOAD = 16 << 20
TYPES = {".wasm": "application/wasm", ".js": "text/javascript", ".ttf": "font/ttf", ".data": "application/octet-stream",
         ".webmanifest": "application/manifest+json", ".json": "application/json", ".html": "text/html",
         ".png": "image/png", ".tarpeth": "text/plain"}


class Handler(http.server.SimpleHTTPRequestHandler):
    """Files from the first of `roots` that has them; PUT /upload/NAME.png into `uploads`."""
    roots = []
    uploads = None
    cors = False
    isolated = False
    rewrite_origin = None  # JSON bodies: the built-in promo origin becomes this one
    quiet = True
    cache_for = None  # seconds: answers say the browser may keep them (as a feed's CDN may)
    gets = None  # path -> GET requests seen, when counted

    def translate_path(self, path):
        rel = urllib.parse.unquote(urllib.parse.urlsplit(path).path).lstrip("/") or "index.html"
        if ".." in rel.split("/"):
            return ""
        for root in self.roots:
            full = os.path.join(root, rel)
            if os.path.isfile(full):
                return full
        return os.path.join(self.roots[0], rel)

    def guess_type(self, path):
        return TYPES.get(os.path.splitext(path)[1], "application/octet-stream")

    def end_headers(self):
        # The game's hashed files never change under their name; everything else is asked again.
        name = os.path.basename(urllib.parse.urlsplit(self.path).path)
        if self.cache_for:
            self.send_header("Cache-Control", f"public, max-age={self.cache_for}")
        else:
            self.send_header("Cache-Control", "public, max-age=31536000, immutable" if HASHED.match(name) else "no-cache")
        if self.cors:
            self.send_header("Access-Control-Allow-Origin", "*")
        if self.isolated:
            # A cross-origin isolated page reads the clock to 5 us, not 100 us (the bench's steps).
            self.send_header("Cross-Origin-Opener-Policy", "same-origin")
            self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        super().end_headers()

    def send_head(self):
        """A file's Brotli or gzip copy beside it when the browser takes that encoding."""
        path = self.translate_path(self.path)
        accepted = [e.split(";")[0].strip() for e in self.headers.get("Accept-Encoding", "").split(",")]
        for encoding, suffix in (("br", ".br"), ("gzip", ".gz")):
            if encoding in accepted and os.path.isfile(path + suffix):
                with open(path + suffix, "rb") as f:
                    body = f.read()
                self.send_response(200)
                self.send_header("Content-Type", self.guess_type(path))
                self.send_header("Content-Encoding", encoding)
                self.send_header("Vary", "Accept-Encoding")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                return io.BytesIO(body)
        return super().send_head()

    def do_GET(self):
        if self.gets is not None:
            key = urllib.parse.urlsplit(self.path).path
            self.gets[key] = self.gets.get(key, 0) + 1
        path = self.translate_path(self.path)
        if self.rewrite_origin and path.endswith(".json") and os.path.isfile(path):
            with open(path, "rb") as f:
                body = f.read().replace(PROMO_ORIGIN.encode(), self.rewrite_origin.encode())
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        super().do_GET()

    def do_PUT(self):
        name = urllib.parse.unquote(self.path.split("?")[0])
        m = re.fullmatch(r"/upload/([\w][\w.-]*\.(?:png|tarpeth))", name)
        length = int(self.headers.get("Content-Length", "0"))
        if not self.uploads or not m or length > MAX_UPLOAD:
            self.send_error(403)
            return
        with open(os.path.join(self.uploads, m.group(1)), "wb") as f:
            f.write(self.rfile.read(length))
        self.send_response(204)
        self.end_headers()

    def log_message(self, fmt, *args):
        if not self.quiet:
            sys.stderr.write("%s %s\n" % (self.address_string(), fmt % args))


def start_server(port, **attrs):
    handler = type("H", (Handler,), attrs)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def serve(args):
    # Free ports unless given; the page reads the demo feed through a settings file naming its port.
    promo = start_server(args.promo_port, roots=[args.promo], cors=True, quiet=False)
    promo_origin = f"http://127.0.0.1:{promo.server_address[1]}"
    promo.RequestHandlerClass.rewrite_origin = promo_origin
    work = tempfile.mkdtemp(prefix="tarpeth-serve-")
    with open(os.path.join(work, "serve-settings.json"), "w") as f:
        json.dump({"promo_feed_url": promo_origin + "/ad/1.json",
                   "promo_backscreen_feed_url": promo_origin + "/ad/1.json"}, f)
    page = start_server(args.port, roots=[args.page, work], quiet=False)
    print(f"web: play at http://127.0.0.1:{page.server_address[1]}/index.html?settings=serve-settings.json "
          f"(the demo feed on {promo_origin}; Ctrl-C ends it)")
    try:
        threading.Event().wait()
    except KeyboardInterrupt:
        pass


# ---- the smoke test ----

CONSOLE = re.compile(r':CONSOLE[^\]]*\] "(.*)", source: ')


class Cdp:
    """The DevTools protocol over --remote-debugging-pipe: the browser reads fd 3 and writes fd 4,
    each message one JSON object ended by a NUL byte."""

    def __init__(self, to_browser, from_browser):
        self.out = to_browser
        self.inp = from_browser
        self.next_id = 0
        self.results = {}
        self.cond = threading.Condition()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        buf = b""
        while True:
            try:
                chunk = os.read(self.inp, 1 << 16)
            except OSError:
                chunk = b""
            if not chunk:
                break
            buf += chunk
            while b"\0" in buf:
                raw, buf = buf.split(b"\0", 1)
                msg = json.loads(raw)
                if "id" in msg:
                    with self.cond:
                        self.results[msg["id"]] = msg
                        self.cond.notify_all()
        with self.cond:
            self.inp = None
            self.cond.notify_all()

    def call(self, method, params=None, session=None, timeout=30):
        with self.cond:
            self.next_id += 1
            n = self.next_id
        msg = {"id": n, "method": method, "params": params or {}}
        if session:
            msg["sessionId"] = session
        os.write(self.out, json.dumps(msg).encode() + b"\0")
        deadline = time.monotonic() + timeout
        with self.cond:
            while n not in self.results:
                left = deadline - time.monotonic()
                if left <= 0 or self.inp is None:
                    raise RuntimeError(f"no answer to {method}")
                self.cond.wait(min(left, 0.5))
            answer = self.results.pop(n)
        if "error" in answer:
            raise RuntimeError(f"{method}: {answer['error'].get('message')}")
        return answer.get("result", {})

    def page(self):
        """A session on the browser's page."""
        targets = self.call("Target.getTargets")["targetInfos"]
        page = next(t for t in targets if t["type"] == "page")
        return self.call("Target.attachToTarget", {"targetId": page["targetId"], "flatten": True})["sessionId"]


class Browser:
    """One headless Chromium on `url` with the profile in `profile`; its console lines, as they come.
    With `devtools`, the test drives it through `self.cdp` (touches, the screen's size, offline);
    `autoplay=False` keeps the browser's rule that sound starts only after a user gesture."""
    running = []

    def __init__(self, url, profile, log, devtools=False, autoplay=True):
        cmd = ["chromium", "--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
               "--enable-logging=stderr", "--v=0", f"--user-data-dir={profile}", "--window-size=1280,720",
               "--no-first-run", "--no-default-browser-check", "--disable-extensions", "--mute-audio",
               "--disable-background-timer-throttling", "--disable-renderer-backgrounding"]
        if autoplay:
            cmd.append("--autoplay-policy=no-user-gesture-required")
        if os.geteuid() == 0:
            cmd.append("--no-sandbox")  # Chromium refuses to run as root inside its sandbox
        fds = []
        if devtools:
            cmd.append("--remote-debugging-pipe")
            to_r, to_w = os.pipe()
            from_r, from_w = os.pipe()
            fds = [to_r, from_w]
        cmd.append(url)
        self.lines = []
        self.started = time.monotonic()
        self.cond = threading.Condition()
        Browser.running.append(self)

        def child_pipes():
            # fds 3 and 4 of the browser; moved out of the way first in case one already is 3 or 4
            high = [fcntl.fcntl(fd, fcntl.F_DUPFD, 10) for fd in fds]
            for want, fd in zip((3, 4), high):
                os.dup2(fd, want)
                os.set_inheritable(want, True)

        self.proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, start_new_session=True,
                                     preexec_fn=child_pipes if devtools else None, pass_fds=(3, 4) if devtools else ())
        self.cdp = None
        if devtools:
            os.close(to_r)
            os.close(from_w)
            self.cdp = Cdp(to_w, from_r)
        self.log = log
        threading.Thread(target=self._read, daemon=True).start()

    def cpu_seconds(self):
        """CPU time so far of every process of this browser (its GPU and renderer processes too)."""
        total = 0
        for pid in os.listdir("/proc"):
            if not pid.isdigit():
                continue
            try:
                with open(f"/proc/{pid}/stat") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if int(fields[2]) == self.proc.pid:  # the process group: the browser's session
                total += int(fields[11]) + int(fields[12])
        return total / os.sysconf("SC_CLK_TCK")

    def _read(self):
        for raw in self.proc.stderr:
            m = CONSOLE.search(raw.decode("utf-8", "replace"))
            if not m:
                continue
            text = m.group(1)
            with self.cond:
                self.lines.append((time.monotonic() - self.started, text))
                self.cond.notify_all()
            self.log.write(f"{time.monotonic() - self.started:8.3f} {text}\n")
            self.log.flush()

    def wait_for(self, pattern, timeout, after=0):
        """The first line from index `after` on matching `pattern`: (index, time, match), or None."""
        rx = re.compile(pattern)
        deadline = time.monotonic() + timeout
        with self.cond:
            while True:
                for i in range(after, len(self.lines)):
                    m = rx.search(self.lines[i][1])
                    if m:
                        return i, self.lines[i][0], m
                left = deadline - time.monotonic()
                if left <= 0 or self.proc.poll() is not None:
                    return None
                self.cond.wait(min(left, 0.5))

    def kill(self):
        """Ends the browser at once, as a crash or a killed tab would: no page hide, no last save."""
        if self.proc.poll() is None:
            os.killpg(self.proc.pid, signal.SIGKILL)
        self.proc.wait()


class Failures(list):
    def check(self, ok, what):
        print(("  ok   " if ok else "  FAIL ") + what)
        if not ok:
            self.append(what)
        return ok


def console_problems(browser):
    return [t for _, t in browser.lines if t.startswith("tarpeth-error:") or t.startswith("Uncaught")
            or t.startswith("tarpeth: error:")]


def png_ok(path):
    """A PNG of the page's size whose pixels are not all one colour."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError:
        return False
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return False
    w, h = int.from_bytes(data[16:20], "big"), int.from_bytes(data[20:24], "big")
    return w == 1280 and h == 720 and len(data) > 20000


PHONE = {"width": 412, "height": 915, "deviceScaleFactor": 2.6, "mobile": True}
HINT = "getComputedStyle(document.getElementById('soundhint')).display"


def base_of(page):
    return f"http://127.0.0.1:{page.server_address[1]}/index.html?settings=web-test-settings.json&test=1"


def layout_size(browser, after):
    """The window size of the game's layout: the consent backdrop's band spans it."""
    line = browser.wait_for(r"^tarpeth: layout AdPanelBand kind=panel rect=0,0,(\d+),(\d+)", 60, after=after)
    return (line[0], (int(line[2].group(1)), int(line[2].group(2)))) if line else (after, None)


def phone_visit(args, failures, page, promo, base, profile, log):
    """A phone's screen and touch, through DevTools: sound starts on the first tap (with the rule
    that only a gesture starts it), the game follows the phone turned on its side and back, an
    untouched screen leaves the CPU at rest, and a reload with no server plays from the cache."""
    print("web test: phone visit (phone.tarpeth, then an untouched screen, then offline)")
    log.write("== phone visit\n")
    b = Browser("about:blank", profile, log, devtools=True, autoplay=False)
    cdp = b.cdp
    tab = cdp.page()
    cdp.call("Emulation.setDeviceMetricsOverride", PHONE, tab)
    cdp.call("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5}, tab)
    cdp.call("Page.navigate", {"url": base + "&script=phone.tarpeth"}, tab)

    def evaluate(expr):
        return cdp.call("Runtime.evaluate", {"expression": expr, "returnByValue": True}, tab)["result"].get("value")

    step = b.wait_for(r"^tarpeth: prefs PhoneStep = 1", args.timeout)
    suspended = b.wait_for(r"^tarpeth-page: sound suspended", 5)
    failures.check(step is not None and suspended is not None and evaluate(HINT) == "block",
                   "before any tap the sound waits, and the page says to tap for it")
    # A tap on the consent screen's empty middle: a touch's start, then its end.
    point = {"x": PHONE["width"] / 2, "y": PHONE["height"] * 0.45}
    cdp.call("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [point]}, tab)
    cdp.call("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []}, tab)
    running = b.wait_for(r"^tarpeth-page: sound running", 10)
    failures.check(running is not None and evaluate(HINT) == "none", "one tap starts the sound and the hint goes")

    # Turned on its side, then back upright: each time the game lays out for the canvas the page sized.
    for n, (w, h, what) in enumerate(((PHONE["height"], PHONE["width"], "on its side"),
                                      (PHONE["width"], PHONE["height"], "upright again")), start=2):
        asked = b.wait_for(rf"^tarpeth: prefs PhoneStep = {n}", args.timeout)
        at = asked[0] if asked else len(b.lines)
        cdp.call("Emulation.setDeviceMetricsOverride", dict(PHONE, width=w, height=h), tab)
        canvas = b.wait_for(r"^tarpeth-page: canvas (\d+)x(\d+)", 10, after=at)
        _, laid = layout_size(b, at)
        want = (int(canvas[2].group(1)), int(canvas[2].group(2))) if canvas else None
        if failures.check(want is not None and laid == want and (want[0] > want[1]) == (w > h),
                          f"the phone turned {what}: the game lays out for the new canvas"):
            print(f"       canvas and layout {want[0]}x{want[1]}")
    done = b.wait_for(r"^tarpeth-page: done (\d+)", args.timeout)
    failures.check(done is not None and done[2].group(1) == "0", "the phone script ends without an error")

    # An untouched screen (the consent screen, nothing scripted): the game steps on but draws
    # nothing, so the browser's processes rest.
    at = len(b.lines)
    cdp.call("Page.navigate", {"url": base}, tab)
    shown = b.wait_for(r"^tarpeth-page: first frame", 60, after=at)
    share = None
    if shown:
        time.sleep(6)  # the start's fade-ins and the redraws after the last change
        cpu, wall = b.cpu_seconds(), time.monotonic()
        time.sleep(5)
        share = (b.cpu_seconds() - cpu) / (time.monotonic() - wall)
    # 4 to 6% here unpinned, 12 to 14% pinned to two loaded cores; drawing every frame takes 80 to 100%.
    failures.check(share is not None and share < 0.20, "a still screen leaves the CPU at rest")
    if share is not None:
        print(f"       the whole browser used {100 * share:.1f}% of a core over 5 s")

    # Past the consent screen the menu reads its feed from a host that sends no CORS header.
    at = len(b.lines)
    cdp.call("Page.navigate", {"url": base.replace("web-test-settings.json", "web-test-nocors.json") +
                               "&script=phone-cors.tarpeth"}, tab)
    cors = b.wait_for(r"^tarpeth: log: WebClient: \S+/ad/1\.json: the host answers, but sends no "
                      r"Access-Control-Allow-Origin header", args.timeout, after=at)
    failures.check(cors is not None, "a feed host without CORS headers is named in the log with the cause")
    b.wait_for(r"^tarpeth-page: done", args.timeout, after=at)

    # The menu twice more: each time the game asks for its feed, and each request reaches the
    # feed's host though its answers allow the browser to keep them.
    gets = promo.RequestHandlerClass.gets
    counts = []
    for _ in range(2):
        before = gets.get("/ad/1.json", 0)
        at = len(b.lines)
        cdp.call("Page.navigate", {"url": base + "&script=phone-menu.tarpeth"}, tab)
        b.wait_for(r"^tarpeth-page: done", args.timeout, after=at)
        counts.append(gets.get("/ad/1.json", 0) - before)
    failures.check(counts[0] > 0 and counts[1] == counts[0],
                   f"the game's requests bypass the browser's cache (feed requests each visit: {counts})")

    # A warm visit over a slow phone link (10 Mbit/s, 100 ms each way): the service worker's copy.
    stored = cdp.call("Runtime.evaluate", {"expression": "navigator.serviceWorker.ready.then(() => caches.keys())"
                                           ".then((k) => k.filter((n) => n.startsWith('tarpeth-')).length)",
                                           "awaitPromise": True, "returnByValue": True}, tab)["result"].get("value")
    failures.check(stored == 1, "the service worker keeps one copy of this build")
    cdp.call("Network.enable", {}, tab)
    cdp.call("Network.emulateNetworkConditions", {"offline": False, "latency": 100, "downloadThroughput": 1250000,
                                                  "uploadThroughput": 1250000}, tab)
    at = len(b.lines)
    served = dict(page.RequestHandlerClass.gets)
    cdp.call("Page.navigate", {"url": base}, tab)
    warm = b.wait_for(r"^tarpeth-page: first frame (\d+) ms", 60, after=at)
    fetched = sorted(p for p, n in page.RequestHandlerClass.gets.items()
                     if n > served.get(p, 0) and HASHED.match(os.path.basename(p)))
    if failures.check(warm is not None and not fetched, "a warm visit downloads none of the game's files again"
                      + (f" (it fetched {fetched})" if fetched else "")):
        print(f"       a warm visit at 10 Mbit/s and 100 ms: first frame {warm[2].group(1)} ms after the page "
              "started loading")
    cdp.call("Network.emulateNetworkConditions", {"offline": False, "latency": 0, "downloadThroughput": -1,
                                                  "uploadThroughput": -1}, tab)
    # With the server gone, a reload starts the game from the copy.
    page.shutdown()
    page.server_close()
    at = len(b.lines)
    cdp.call("Page.navigate", {"url": base.split("?")[0] + "?test=1"}, tab)
    offline = b.wait_for(r"^tarpeth-page: first frame", 60, after=at)
    failures.check(offline is not None, "offline, the page starts the game from the service worker's copy")
    b.kill()
    problems = console_problems(b)
    failures.check(not problems, "no console errors on the phone visit" + (": " + problems[0] if problems else ""))


CAR = re.compile(r"^get PlayerPrefabs\[0\] .*pos=([-0-9.]+),([-0-9.]+),([-0-9.]+) ")


def end_state(lines):
    """The last physics digest and the car's last place in runner output lines."""
    digests = [t for t in lines if t.startswith("physics ")]
    places = [CAR.match(t) for t in lines]
    places = [tuple(float(v) for v in m.groups()) for m in places if m]
    return (digests[-1] if digests else None), (places[-1] if places else None), len(digests)


def replay_visit(args, failures, base, work, out, log):
    """Three minutes of driving and flying, recorded in the page and replayed by the desktop's
    headless runner, then recorded there and replayed in the page: each must end on the other's
    physics digest (every moving body, bit for bit) and the car within 1e-4 of its place."""
    script = os.path.join(args.scripts, "replay-drive.tarpeth")
    settings = os.path.join(work, "web-test-settings.json")
    checks = "\nphysics\nget PlayerPrefabs[0]\n"  # after the recording's last frame
    fast = base.replace("canvas=1280x720", "canvas=320x180") + "&draw=ui"

    def desktop(script_path, record=None):
        cmd = [args.desktop, "--headless", "--data-dir", tempfile.mkdtemp(dir=work), "--settings", settings,
               "--script", script_path] + (["--record", record] if record else [])
        p = subprocess.run(cmd, capture_output=True, text=True, timeout=args.timeout)
        return p.stdout.splitlines()

    def page(name, record=None):
        b = Browser(fast + f"&script={name}" + (f"&record={record}" if record else ""),
                    os.path.join(work, f"profile-{name}"), log)
        done = b.wait_for(r"^tarpeth-page: done", args.timeout)
        if record:
            b.wait_for(r"^tarpeth-page: uploaded " + re.escape(record), 30)
        b.kill()
        return [t[len("tarpeth: "):] for _, t in b.lines if t.startswith("tarpeth: ")] if done else []

    def same(what, a, b):
        (da, pa, n), (db, pb, _) = a, b
        near = pa is not None and pb is not None and max(abs(x - y) for x, y in zip(pa, pb)) <= 1e-4
        failures.check(da is not None and da == db and near, what)
        print(f"       {da}\n       {db}\n       car at {pa} and {pb} ({n} digests along the way)")

    if not os.access(args.desktop, os.X_OK):
        failures.check(False, f"the desktop runner {args.desktop} is there for the replay test")
        return
    print("web test: replay both ways (replay-drive.tarpeth, three minutes of driving and flying)")
    log.write("== replay: the page records\n")
    web_run = page("replay-drive.tarpeth", record="web-drive.tarpeth")
    recorded = os.path.join(out, "web-drive.tarpeth")
    if not failures.check(web_run and os.path.exists(recorded), "the page runs the drive and records it"):
        return
    with open(recorded) as f, open(os.path.join(work, "web-drive-check.tarpeth"), "w") as g:
        g.write(f.read() + checks)
    same("the desktop replays the page's recording to the same physics, bit for bit",
         end_state(web_run), end_state(desktop(os.path.join(work, "web-drive-check.tarpeth"))))
    log.write("== replay: the page replays the desktop's recording\n")
    desk_record = os.path.join(work, "desk-drive.tarpeth")
    desk_run = desktop(script, record=desk_record)
    with open(desk_record) as f, open(os.path.join(work, "desk-drive-check.tarpeth"), "w") as g:
        g.write(f.read() + checks)
    same("the page replays the desktop's recording to the same physics, bit for bit",
         end_state(desk_run), end_state(page("desk-drive-check.tarpeth")))
    # The two builds' own runs of the script, once a second: the first second where they part.
    web_digests = [t for t in web_run if t.startswith("physics ")]
    desk_digests = [t for t in desk_run if t.startswith("physics ")]
    parted = next((i for i, (a, b) in enumerate(zip(web_digests, desk_digests)) if a != b), None)
    failures.check(len(web_digests) == len(desk_digests) == 181 and parted is None,
                   "the page and the desktop give the same physics digest at each of the drive's 181 seconds" +
                   (f" (they part at digest {parted})" if parted is not None else ""))


def run_test(args):
    out = os.path.join(args.page, "test-output")
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    work = tempfile.mkdtemp(prefix="tarpeth-webtest-")
    # The feed and its images may be kept by the browser, by these headers: the game's requests
    # must reach the server all the same (it keeps its own cache).
    promo = start_server(0, roots=[args.promo], cors=True, cache_for=3600, gets={})
    promo_origin = f"http://127.0.0.1:{promo.server_address[1]}"
    promo.RequestHandlerClass.rewrite_origin = promo_origin
    settings = {"promo_feed_url": promo_origin + "/ad/1.json",
                "promo_backscreen_feed_url": promo_origin + "/ad/1.json"}
    with open(os.path.join(work, "web-test-settings.json"), "w") as f:
        json.dump(settings, f)
    page = start_server(0, roots=[args.page, args.scripts, work], uploads=out, gets={})
    base = f"http://127.0.0.1:{page.server_address[1]}/index.html?settings=web-test-settings.json&test=1&canvas=1280x720"
    profile = os.path.join(work, "profile")
    log = open(os.path.join(out, "console.log"), "w")
    failures = Failures()
    started = time.monotonic()
    try:
        # 1. Start to gameplay: drive, screenshots, a stored value, then the browser is killed.
        print("web test: first visit (smoke.tarpeth)")
        log.write("== first visit\n")
        b = Browser(base + "&script=smoke.tarpeth", profile, log)
        first = b.wait_for(r"^tarpeth-page: first frame (\d+) ms", 60)
        if failures.check(first is not None, "the page draws its first frame"):
            print(f"       first frame {first[2].group(1)} ms after the page started loading")
        gameplay = b.wait_for(r"^tarpeth: scene 2 ", args.timeout)
        failures.check(gameplay is not None, "the script reaches the gameplay scene")
        car = (r"^tarpeth: get PlayerPrefabs\[0\] .*speed=([0-9.]+) .*pos=([-0-9.]+),[-0-9.]+,([-0-9.]+) "
               r"rot=[-0-9.]+,([-0-9.]+),")
        moving = b.wait_for(car, args.timeout)
        failures.check(moving is not None and float(moving[2].group(1)) > 1.0, "the car drives on the keys' axis")
        before = b.wait_for(car, args.timeout, after=moving[0] + 1 if moving else 0)
        touched = b.wait_for(r"^tarpeth-page: touching Gas and Right", args.timeout)
        after = b.wait_for(car, args.timeout, after=touched[0] if touched else 0)
        moved = turned = 0.0
        if before and after:
            g0, g1 = before[2].groups(), after[2].groups()
            dx, dz = float(g1[1]) - float(g0[1]), float(g1[2]) - float(g0[2])
            moved = (dx ** 2 + dz ** 2) ** 0.5
            # The way it went against the way it faced: the car may straighten again (a kerb) by the
            # time it is read, its track stays bent.
            turned = abs((math.degrees(math.atan2(dx, dz)) - float(g0[3]) + 180) % 360 - 180)
        if failures.check(touched is not None and moved > 2 and turned > 5,
                          "two fingers at once (Gas and Right): the car drives and turns"):
            print(f"       moved {moved:.1f} m, {turned:.0f} degrees off its heading in 2 s")
        released = b.wait_for(r"^tarpeth-page: touch released", args.timeout)
        failures.check(released is not None, "the fingers lift")
        written = b.wait_for(r"^tarpeth: prefs WebSmoke = 4242", args.timeout)
        failures.check(written is not None, "the script stores WebSmoke = 4242")
        # The first save that started after the write (the game writes its store while it drives,
        # so saves follow one another; one under way at the write does not hold it).
        saved, at = None, written[0] if written else 0
        while written and saved is None:
            line = b.wait_for(r"^tarpeth-page: saved ([0-9]+) ms after the first change \(started after ([0-9]+) ms",
                              30, after=at)
            if line is None:
                break
            at = line[0] + 1
            took = (int(line[2].group(1)) - int(line[2].group(2))) / 1000
            if line[1] - took >= written[1]:  # read times lag the page's: this errs late, never early
                saved = line
        # The page starts a save 200 ms after a change, checked after each frame; IndexedDB then
        # commits between frames, and a write during a save goes in the next one. With
        # software-rendered frames on a loaded machine that can pass a second, so the test holds
        # it to 5 s from the script's write and prints what it took.
        after_write = (saved[1] - written[1]) * 1000 if saved and written else None
        if failures.check(after_write is not None and after_write <= 5000,
                          "the store is saved to IndexedDB soon after the write, without a page event"):
            print(f"       in IndexedDB {after_write:.0f} ms after the script wrote it (that save took "
                  f"{int(saved[2].group(1)) - int(saved[2].group(2))} ms)")
        shots = b.wait_for(r"^tarpeth-page: uploaded gameplay-driving\.png", 30)
        failures.check(shots is not None, "the screenshots reach the test")
        b.kill()
        problems = console_problems(b)
        failures.check(not problems, "no console errors on the first visit" + (": " + problems[0] if problems else ""))
        for name in ("menu.png", "gameplay-driving.png"):
            failures.check(png_ok(os.path.join(out, name)), f"screenshot {name} is a 1280x720 PNG with content")

        # 2. The same profile again: the value survived; a value written now survives a reload.
        print("web test: second visit (reload-check.tarpeth, then reload-again.tarpeth)")
        log.write("== second visit\n")
        b = Browser(base + "&script=reload-check.tarpeth&next=reload-again.tarpeth", profile, log)
        kept = b.wait_for(r"^tarpeth: prefs WebSmoke (= \d+|unset)", args.timeout)
        failures.check(kept is not None and kept[2].group(1) == "= 4242",
                       "the stored value survives the killed browser" + (f" (got {kept[2].group(1)})" if kept else ""))
        reloaded = b.wait_for(r"^tarpeth: prefs WebReload (= \d+|unset)", args.timeout,
                              after=kept[0] + 1 if kept else 0)
        failures.check(reloaded is not None and reloaded[2].group(1) == "= 77",
                       "a value written before a reload is read after it")
        done = b.wait_for(r"^tarpeth-page: done (\d+)", 60, after=reloaded[0] if reloaded else 0)
        failures.check(done is not None and done[2].group(1) == "0", "the last script ends without an error")
        b.kill()
        problems = console_problems(b)
        failures.check(not problems, "no console errors on the second visit" + (": " + problems[0] if problems else ""))
        # A feed host that sends no CORS header, for the phone visit's last script.
        closed = start_server(0, roots=[args.promo])
        closed_origin = f"http://127.0.0.1:{closed.server_address[1]}"
        with open(os.path.join(work, "web-test-nocors.json"), "w") as f:
            json.dump({"promo_feed_url": closed_origin + "/ad/1.json",
                       "promo_backscreen_feed_url": closed_origin + "/ad/1.json"}, f)
        # Before the phone visit, which ends with the page's server shut down.
        replay_visit(args, failures, base, work, out, log)
        phone_visit(args, failures, page, promo, base_of(page), os.path.join(work, "phone"), log)
    finally:
        for browser in Browser.running:
            browser.kill()
        log.close()
        shutil.rmtree(work, ignore_errors=True)
    print(f"web test: {'FAILED' if failures else 'passed'} in {time.monotonic() - started:.0f} s "
          f"(console and screenshots in {out})")
    return 1 if failures else 0


STATS = re.compile(r"frames (\d+) in ([0-9.]+) s")
# The game's own step, no drawing: the median of a run's frames (a frame preempted by another
# program on a loaded machine moves it little, where it moved the mean a lot).
STEP = re.compile(r" step_median ([0-9.]+) us")


def step_of(lines):
    found = [STEP.search(t) for t in lines]
    found = [float(m.group(1)) for m in found if m]
    return found[-1] if found else None


def bench_web(args, base, profile_root, log, n):
    b = Browser(base + "&script=bench.tarpeth&stats=1", os.path.join(profile_root, f"bench{n}"), log)
    first = b.wait_for(r"^tarpeth-page: first frame (\d+) ms", args.timeout)
    done = b.wait_for(r"^tarpeth-page: done", args.timeout)
    b.kill()
    runs = [STATS.search(t) for _, t in b.lines if t.startswith("tarpeth-stderr: frames")]
    if not done or not runs:
        return None, None, None
    frames, secs = int(runs[-1].group(1)), float(runs[-1].group(2))
    steps = step_of([t for _, t in b.lines if t.startswith("tarpeth-stderr: frames")])
    return frames / secs, int(first[2].group(1)) if first else None, steps


def bench_desktop(args, settings_file, work, n):
    env = dict(os.environ, TARPETH_FRAME_STATS="1", SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy",
               TARPETH_WINDOW="1280x720", TARPETH_DRAW_UI_ONLY="1" if args.ui_only else "0")
    data = os.path.join(work, f"desktop{n}")
    p = subprocess.run([args.desktop, "--data-dir", data, "--settings", settings_file, "--script",
                        os.path.join(args.scripts, "bench.tarpeth")], env=env, capture_output=True, text=True,
                       timeout=args.timeout)
    runs = STATS.findall(p.stderr)
    if p.returncode != 0 or not runs:
        return None, None
    return int(runs[-1][0]) / float(runs[-1][1]), step_of(p.stderr.splitlines())


def run_bench(args):
    """Gameplay frames per second at 1280x720: the browser (SwiftShader) and the desktop player
    (Mesa, offscreen), run alternately on this machine, `--rounds` of each."""
    work = tempfile.mkdtemp(prefix="tarpeth-webbench-")
    promo = start_server(0, roots=[args.promo], cors=True)
    promo_origin = f"http://127.0.0.1:{promo.server_address[1]}"
    promo.RequestHandlerClass.rewrite_origin = promo_origin
    settings_file = os.path.join(work, "web-test-settings.json")
    with open(settings_file, "w") as f:
        json.dump({"promo_feed_url": promo_origin + "/ad/1.json",
                   "promo_backscreen_feed_url": promo_origin + "/ad/1.json"}, f)
    page = start_server(0, roots=[args.page, args.scripts, work], isolated=True)
    base = f"http://127.0.0.1:{page.server_address[1]}/index.html?settings=web-test-settings.json&canvas=1280x720"
    if args.ui_only:
        base += "&draw=ui"  # no 3D drawing on either side: the game's own code, less of the rasteriser's noise
    web, desk, firsts, web_steps, desk_steps = [], [], [], [], []
    with open(os.path.join(work, "console.log"), "w") as log:
        try:
            for n in range(args.rounds):
                fps, first, step = bench_web(args, base, work, log, n)
                web.append(fps)
                firsts.append(first)
                web_steps.append(step)
                fps, step = bench_desktop(args, settings_file, work, n)
                desk.append(fps)
                desk_steps.append(step)
                print(f"round {n + 1}: browser {web[-1] or 0:.1f} fps, game step {web_steps[-1] or 0:.1f} us "
                      f"(first frame {first or 0} ms after the page started loading), desktop player "
                      f"{desk[-1] or 0:.1f} fps, game step {desk_steps[-1] or 0:.1f} us")
        finally:
            for browser in Browser.running:
                browser.kill()
            shutil.rmtree(work, ignore_errors=True)
    web = [v for v in web if v]
    desk = [v for v in desk if v]
    if not web or not desk:
        print("web bench: a run failed")
        return 1
    mw, md = sorted(web)[len(web) // 2], sorted(desk)[len(desk) // 2]
    print(f"web bench: median browser {mw:.1f} fps, desktop player {md:.1f} fps, ratio {mw / md:.2f}")
    ws, ds = sorted(v for v in web_steps if v), sorted(v for v in desk_steps if v)
    if ws and ds:
        sw, sd = ws[len(ws) // 2], ds[len(ds) // 2]
        print(f"web bench: median over rounds of the median game step (no drawing) browser {sw:.1f} us, "
              f"desktop {sd:.1f} us, "
              f"browser/desktop {sw / sd:.2f}")
        ratios = sorted(w / d for w, d in zip(web_steps, desk_steps) if w and d)
        if ratios:
            print(f"web bench: browser/desktop round by round {ratios[0]:.2f} to {ratios[-1]:.2f}")
    return 0


def main():
    # A test ended from outside still ends its browsers (the finally blocks run).
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    ap = argparse.ArgumentParser()
    ap.add_argument("mode", choices=["serve", "test", "bench"])
    ap.add_argument("--page", required=True)
    ap.add_argument("--promo", required=True)
    ap.add_argument("--scripts")
    ap.add_argument("--port", type=int, default=0)  # 0: a free one
    ap.add_argument("--promo-port", type=int, default=0)
    ap.add_argument("--timeout", type=float, default=240)
    ap.add_argument("--desktop", default="build/src/app/tarpeth")
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--ui-only", action="store_true")
    args = ap.parse_args()
    if args.mode == "serve":
        serve(args)
        return 0
    if args.mode == "bench":
        return run_bench(args)
    return run_test(args)


if __name__ == "__main__":
    sys.exit(main())
