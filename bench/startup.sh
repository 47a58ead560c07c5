#!/usr/bin/env bash
# Whole process: start of the headless runner to the first frame of scene 0 (then quit), and its
# peak memory, beside an empty main() linked to the same libraries (bench/startup_baseline.cpp).
# The two run alternately, each started straight from this script's timer (no shell or timing
# tool in between), pinned to two cores like the other benchmarks (BENCH_CPUS picks others).
# Wall time is exec to exit and CPU time the kernel's accounting of each run; peak RSS comes from
# /usr/bin/time in a pass of its own (a child of this script would count the script's own pages).
# Usage: bench/startup.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build="${1:-build}"
runs="${2:-20}"
cpus="${BENCH_CPUS:-0,1}"
bin="$build/src/app/tarpeth"
baseline="$build/bench/startup_baseline"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
printf 'frames 1\nquit\n' >"$data/first-frame.tarpeth"

python3 - "$bin" "$baseline" "$data" "$runs" "$cpus" <<'EOF'
import os, statistics, subprocess, sys, time
runner, baseline, data, runs, cpus = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5]
os.sched_setaffinity(0, {int(c) for c in cpus.split(",")})  # the children inherit it
commands = {
    "runner": [runner, "--headless", "--data-dir", data, "--script", data + "/first-frame.tarpeth"],
    "empty": [baseline],
}
null = os.open(os.devnull, os.O_WRONLY)

def once(argv):
    t0 = time.perf_counter_ns()
    pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=[(os.POSIX_SPAWN_DUP2, null, 1)])
    _, status, usage = os.wait4(pid, 0)
    wall = (time.perf_counter_ns() - t0) / 1e3
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{argv[0]} exited with {os.waitstatus_to_exitcode(status)}")
    return wall, (usage.ru_utime + usage.ru_stime) * 1e6

for argv in commands.values():  # warm the page cache
    once(argv)
got = {name: [] for name in commands}
for _ in range(runs):
    for name, argv in commands.items():
        got[name].append(once(argv))

def peak_kib(argv):
    out = subprocess.run(["/usr/bin/time", "-f", "%M", *argv], stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, text=True, check=True).stderr
    return int(out.strip().splitlines()[-1])

peak = {name: max(peak_kib(argv) for _ in range(5)) for name, argv in commands.items()}

def med(name, k):
    return statistics.median(r[k] for r in got[name])

ratio = statistics.median(r[0] / e[0] for r, e in zip(got["runner"], got["empty"]))
print(f"startup to first frame of scene 0 (and exit): median {med('runner', 0):.0f} us wall, "
      f"{med('runner', 1):.0f} us CPU over {runs} runs; peak RSS {peak['runner']} KiB")
print(f"empty main() on the same libraries:           median {med('empty', 0):.0f} us wall, "
      f"{med('empty', 1):.0f} us CPU; peak RSS {peak['empty']} KiB")
print(f"runner / empty main(), wall, median of pairs: {ratio:.2f}x")
EOF
echo "shared libraries mapped: $(ldd "$bin" | wc -l)$(ldd "$bin" | grep -qiE 'SDL|libGL|libEGL|asound|pulse|curl' && echo ' (SDL, GL, sound or curl among them)')"
