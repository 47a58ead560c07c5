#!/usr/bin/env bash
# Whole process: start of the headless runner to the first frame of scene 0 (then quit), and its
# peak memory. Usage: bench/startup.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build="${1:-build}"
runs="${2:-20}"
bin="$build/src/app/tarpeth"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
times=()
peak=0
for _ in $(seq "$runs"); do
  t0=$(date +%s%N)
  kb=$( { /usr/bin/time -f "%M" "$bin" --headless --data-dir "$data" --script - <<<$'frames 1\nquit' >/dev/null; } 2>&1 | tail -1)
  t1=$(date +%s%N)
  times+=("$(( (t1 - t0) / 1000 ))")
  [ "$kb" -gt "$peak" ] && peak=$kb
done
median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
echo "startup to first frame of scene 0 (and exit): median ${median} us over $runs runs; peak RSS ${peak} KiB"
