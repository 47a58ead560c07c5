#!/usr/bin/env bash
# Frame pacing: plays bench/session.tarpeth (consent, menu, garage, drive, flight, a fall into the
# sea, a rewarded video, a second drive) in the desktop player on Mesa's software renderer with the
# offscreen video driver, pinned to two cores, in a landscape and an upright window, quiet and with
# a steady competing load (two busy processes at normal priority on the same cores). The player
# writes each shown frame's scene and milliseconds (TARPETH_FRAME_TIMES); this prints, for the
# whole session and for the gameplay scene from its first frame on: p50, p95, p99 and the worst
# frame, the frames over 33 ms and the late frames at a 60 Hz pace (over 16.7 ms), and the menu's
# first frame; the same for the frames of driving and flying alone (the parts of the session marked
# `# phase drive` and `# phase flight`). With a second build folder, both builds play in turn in the same rounds (the
# machine's load comes and goes) and each figure is the median over the rounds.
# Usage: bench/pacing.sh [BUILD_DIR] [BASELINE_BUILD_DIR] (BENCH_CPUS=0,1 BENCH_ROUNDS=3; BENCH_KEEP=DIR
# keeps each run's frame times there, as WINDOW-quiet|loaded-BUILD-ROUND.txt)
set -euo pipefail
build="${1:-build}"
baseline="${2:-}"
cpus="${BENCH_CPUS:-0,1}"
rounds="${BENCH_ROUNDS:-3}"
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d -t tarpeth-pacing.XXXXXX)
trap 'rm -rf "$work"' EXIT

python3 - "$here/session.tarpeth" "$work" "$cpus" "$rounds" "$build" ${baseline:+"$baseline"} <<'EOF'
import os, statistics, subprocess, sys, tempfile
session, work, cpus, rounds, builds = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5:]
cores = {int(c) for c in cpus.split(",")}
os.sched_setaffinity(0, cores)  # the player and the load inherit it
names = ["this build"] + (["baseline"] if len(builds) > 1 else [])
windows = [("landscape", "1280x720"), ("upright", "720x1280")]
GAMEPLAY, MENU = 2, 1

def phase_frames(path, names):
    # Scripted frames are fixed (the runner's default frame time), so a line of the script sits at
    # a known frame: the indexes of the frames in the phases of those names.
    dt, at, phase, picked = 0.0166667, 0, None, set()
    for line in open(path):
        words = line.split()
        if words[:2] == ["#", "phase"]:
            phase = words[2]
        elif words and words[0] in ("wait", "frames"):
            n = round(float(words[1]) / dt) if words[0] == "wait" else int(words[1])
            if phase in names:
                picked.update(range(at, at + n))
            at += n
    return picked

MOVING = phase_frames(session, ("drive", "flight"))

def busy():
    # A plain busy loop at normal priority, forked so it shares no interpreter lock.
    pid = os.fork()
    if pid == 0:
        while True:
            pass
    return pid

keep = os.environ.get("BENCH_KEEP", "")

def play(build, window, loaded, tag):
    out = os.path.join(work, "frames.txt")
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy", TARPETH_WINDOW=window,
               TARPETH_FRAME_TIMES=out)
    load = [busy(), busy()] if loaded else []
    try:
        with tempfile.TemporaryDirectory(dir=work) as data:
            r = subprocess.run([os.path.join(build, "src/app/tarpeth"), "--data-dir", data, "--script", session],
                               env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    finally:
        for pid in load:
            os.kill(pid, 9)
            os.waitpid(pid, 0)
    if r.returncode != 0 or not os.path.exists(out):
        sys.exit(f"{build}: the player exited with {r.returncode} and wrote no frame times: {r.stderr[-400:]}")
    frames = []
    with open(out) as f:
        for line in f:
            scene, ms = line.split()
            frames.append((int(scene), float(ms)))
    if keep:
        os.makedirs(keep, exist_ok=True)
        os.replace(out, os.path.join(keep, tag))
    else:
        os.remove(out)
    return frames

def pct(values, p):
    v = sorted(values)
    return v[min(len(v) - 1, int(len(v) * p / 100))] if v else 0.0

def figures(frames):
    all_ms = [ms for _, ms in frames]
    first_game = next((i for i, (s, _) in enumerate(frames) if s == GAMEPLAY), len(frames))
    game = all_ms[first_game:]
    # The file has no line for the first frame shown: line i is frame i + 1 of the script's.
    moving = [ms for i, (s, ms) in enumerate(frames) if s == GAMEPLAY and i + 1 in MOVING]
    menu_first = next((ms for s, ms in frames if s == MENU), 0.0)
    out = {"menu first": menu_first}
    for part, v in (("session", all_ms), ("gameplay", game), ("drive+flight", moving)):
        out[f"{part} p50"] = pct(v, 50)
        out[f"{part} p95"] = pct(v, 95)
        out[f"{part} p99"] = pct(v, 99)
        out[f"{part} worst"] = max(v, default=0.0)
        out[f"{part} >33ms"] = sum(ms > 33.0 for ms in v)
        out[f"{part} late@60"] = sum(ms > 1000.0 / 60 for ms in v)
    return out

results = {}  # (window, loaded, name) -> list of figures per round
for rnd in range(1, rounds + 1):
    for wname, window in windows:
        for loaded in (False, True):
            for name, build in zip(names, builds):
                tag = f"{wname}-{'loaded' if loaded else 'quiet'}-{name.replace(' ', '_')}-{rnd}.txt"
                got = figures(play(build, window, loaded, tag))
                results.setdefault((wname, loaded, name), []).append(got)
                # Each run as it ends, so a long session that is cut short still tells something.
                print(f"run {wname} {'loaded' if loaded else 'quiet'} {name}: " +
                      " ".join(f"{k.replace(' ', '_')}={v:.1f}" for k, v in got.items()), file=sys.stderr, flush=True)

keys = list(next(iter(results.values()))[0].keys())
for wname, _ in windows:
    for loaded in (False, True):
        cond = "with two busy processes" if loaded else "quiet"
        print(f"\n{wname}, {cond} (cores {cpus}, median of {rounds} rounds; ms, or frames for counts)")
        print(f"{'':24}" + "".join(f"{n:>14}" for n in names))
        for k in keys:
            row = [statistics.median(r[k] for r in results[(wname, loaded, n)]) for n in names]
            print(f"{k:24}" + "".join(f"{x:14.1f}" for x in row))
EOF
