#!/usr/bin/env bash
# Runs the benchmarks that have a baseline, pinned to two cores (a phone-class machine), with their
# repetitions interleaved in random order so that both sides of a ratio see the same machine noise,
# and prints the median of each (CPU time: on a shared machine the wall time of a pinned run also
# holds other processes' turns) and the ratios. Usage: bench/ratios.sh [BUILD_DIR] [REPETITIONS]
# BENCH_CPUS picks other cores to pin to (default 0,1).
set -euo pipefail
build="${1:-build}"
reps="${2:-9}"
cpus="${BENCH_CPUS:-0,1}"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

run() {  # binary filter
  taskset -c "$cpus" "$build/bench/$1" --benchmark_filter="$2" --benchmark_repetitions="$reps" \
    --benchmark_enable_random_interleaving=true --benchmark_min_time=0.05 \
    --benchmark_format=json >"$out/$1.json" 2>/dev/null
}
run bench_core 'BM_(frame|plain_loop|inlined_loop)_[0-9]+_|BM_routines'
run bench_gameplay_frame 'BM_(gameplay_frame_while_driving|bullet_world_alone_same_frames)$'
run bench_promo '^(process_feed|json_parse_only)(_10000)?$'

python3 - "$out" <<'EOF'
import glob, json, statistics, sys
median = {}
per = {}
side = {}
for path in glob.glob(sys.argv[1] + "/*.json"):
    runs = {}
    for b in json.load(open(path))["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        runs.setdefault(b["run_name"], []).append(b)
    for name, bs in runs.items():
        median[name] = statistics.median(b["cpu_time"] * {"ns": 1, "us": 1e3, "ms": 1e6}[b["time_unit"]] for b in bs)
        for key in (k for k in bs[0] if k.startswith("ratio_vs_")):
            side[(name, key)] = statistics.median(b[key] for b in bs)
        if "s_per_resume" in bs[0]:
            per[name] = statistics.median(b["s_per_resume"] for b in bs) * 1e9

def show(a, b, goal=None):
    if a not in median or b not in median:
        return
    r = median[a] / median[b]
    tail = f"  (goal <= {goal}x)" if goal else ""
    print(f"{a:42s} {median[a]/1e3:10.1f} us  vs {b:38s} {median[b]/1e3:10.1f} us  ratio {r:5.2f}x{tail}")

for n in ("1000", "10000", "100000"):
    show(f"BM_frame_{n}_components", f"BM_plain_loop_{n}_virtual_calls", 1.5 if n == "10000" else None)
show("BM_frame_10000_components", "BM_inlined_loop_10000_calls")
if all(f"BM_frame_{n}_components" in median for n in ("1000", "100000")):
    ns = {n: median[f"BM_frame_{n}_components"] / int(n) for n in ("1000", "10000", "100000")}
    print("frame ns per component: " + ", ".join(f"{n}: {v:.2f}" for n, v in ns.items()) +
          f"  spread {max(ns.values()) / min(ns.values()):.2f}x (goal <= 1.3x)")
show("BM_gameplay_frame_while_driving", "BM_bullet_world_alone_same_frames", 1.3)
show("process_feed", "json_parse_only", 1.5)
show("process_feed_10000", "json_parse_only_10000", 1.5)
for (name, key), r in sorted(side.items()):
    print(f"{name:42s} {key} {r:5.2f}x (the two alternating inside the benchmark)")
for name, ns in sorted(per.items()):
    print(f"{name:42s} {ns:7.1f} ns per resume (goal <= 200 ns at 100,000)")
EOF
