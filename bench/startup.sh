#!/usr/bin/env bash
# Whole process: start of the headless runner to the first frame of scene 0 (then quit), and its
# peak memory, beside an empty main() linked to the same libraries (bench/startup_baseline.cpp),
# the two run alternately. Pinned to two cores like the other benchmarks.
# Usage: bench/startup.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build="${1:-build}"
runs="${2:-20}"
bin="$build/src/app/tarpeth"
baseline="$build/bench/startup_baseline"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

# One timed run: prints "MICROSECONDS PEAK_KIB".
timed() {
  local t0 t1 kb
  t0=$(date +%s%N)
  kb=$( { taskset -c 0,1 /usr/bin/time -f "%M" "$@" >/dev/null; } 2>&1 | tail -1)
  t1=$(date +%s%N)
  echo "$(( (t1 - t0) / 1000 )) $kb"
}
runner=() empty=() peak=0 empty_peak=0
for _ in $(seq "$runs"); do
  read -r us kb < <(timed "$bin" --headless --data-dir "$data" --script - <<<$'frames 1\nquit')
  runner+=("$us"); [ "$kb" -gt "$peak" ] && peak=$kb
  read -r us kb < <(timed "$baseline")
  empty+=("$us"); [ "$kb" -gt "$empty_peak" ] && empty_peak=$kb
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
m=$(median "${runner[@]}") e=$(median "${empty[@]}")
echo "startup to first frame of scene 0 (and exit): median ${m} us over $runs runs; peak RSS ${peak} KiB"
echo "empty main() on the same libraries:           median ${e} us; peak RSS ${empty_peak} KiB"
# CPU time (task clock) of the same runs, steadier than wall time on a busy machine.
if command -v perf >/dev/null; then
  cpu() { taskset -c 0,1 perf stat -x, -e task-clock "$@" 2>&1 >/dev/null | awk -F, '/task-clock/ {print int($1 * 1000)}'; }
  rc=() ec=()
  for _ in $(seq "$runs"); do
    rc+=("$(cpu "$bin" --headless --data-dir "$data" --script - <<<$'frames 1\nquit')")
    ec+=("$(cpu "$baseline")")
  done
  echo "CPU time: runner median $(median "${rc[@]}") us, empty main() median $(median "${ec[@]}") us"
fi
echo "shared libraries mapped: $(ldd "$bin" | wc -l)$(ldd "$bin" | grep -qiE 'SDL|libGL|libEGL|asound|pulse' && echo ' (SDL, GL or sound among them)')"
