#!/usr/bin/env bash
# The player's frame times with traffic and a pursuit beside the same drive with both off: plays
# bench/police_session.tarpeth in the desktop player (Mesa's software renderer, offscreen video
# driver) pinned to two cores, landscape and upright, the two settings taking turns in each round,
# and prints for the gameplay scene's frames the median frames per second and p50/p95/p99 in ms
# (medians over the rounds). Usage: bench/police_pacing.sh [BUILD_DIR] (BENCH_CPUS=0,1 BENCH_ROUNDS=3)
set -euo pipefail
build="${1:-build}"
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo '{"traffic": 0, "jobs": "off"}' > "$work/off.json"
echo '{}' > "$work/on.json"
python3 - "$here/police_session.tarpeth" "$work" "${BENCH_CPUS:-0,1}" "${BENCH_ROUNDS:-3}" "$build" <<'PY'
import os, statistics, subprocess, sys, tempfile
session, work, cpus, rounds, build = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5]
os.sched_setaffinity(0, {int(c) for c in cpus.split(",")})
def play(window, settings):
    out = os.path.join(work, "frames.txt")
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy", TARPETH_WINDOW=window,
               TARPETH_FRAME_TIMES=out)
    with tempfile.TemporaryDirectory(dir=work) as data:
        subprocess.run([os.path.join(build, "src/app/tarpeth"), "--data-dir", data, "--settings",
                        os.path.join(work, settings + ".json"), "--script", session],
                       env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    ms = sorted(float(l.split()[1]) for l in open(out) if l.split()[0] == "2")
    pct = lambda p: ms[min(len(ms) - 1, int(p / 100 * len(ms)))]
    return {"fps": 1000.0 / pct(50), "p50": pct(50), "p95": pct(95), "p99": pct(99)}
res = {}
for _ in range(rounds):
    for window in ("1280x720", "720x1280"):
        for settings in ("off", "on"):
            res.setdefault((window, settings), []).append(play(window, settings))
for (window, settings), runs in sorted(res.items()):
    med = {k: statistics.median(r[k] for r in runs) for k in runs[0]}
    label = "traffic and a pursuit" if settings == "on" else "traffic and jobs off"
    print(f"{window} {label:22} fps {med['fps']:6.1f}  p50 {med['p50']:5.1f}  p95 {med['p95']:5.1f}  p99 {med['p99']:5.1f} ms")
PY
