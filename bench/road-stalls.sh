#!/usr/bin/env bash
# The longest interface-thread stall of each road of the application: runs the road tests of a
# built tree one at a time (the roads' watchdog prints its figures as "[ stall ]" lines) and prints
# one line per figure:
#   TEST  WHAT  MS  (during STEP)
# followed by the steps that went over a frame (16 ms), longest first.
#
#   bench/road-stalls.sh [BUILD] [REGEX]   BUILD defaults to build/, REGEX picks roads by test name
#
# ORVIO_BENCH_CORES pins the tests to these processors (default: not pinned). A figure is only
# comparable with one taken on the same machine at the same load: run before and after in turn.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$src/build}" && pwd)
regex=${2:-'^(Road|ApplicationPrintRoadTest)'}
run=()
[ -n "${ORVIO_BENCH_CORES:-}" ] && run=(taskset -c "$ORVIO_BENCH_CORES")

log=$(mktemp)
trap 'rm -f "$log"' EXIT
# The watchdog's own test holds a thread up on purpose: its stall is not a road's.
(cd "$build" && "${run[@]}" ctest -R "$regex" -E '^RoadWatchdogTest' --verbose --timeout 900) >"$log" 2>&1 || true

python3 - "$log" <<'PY'
import re, sys
names = {}
for line in open(sys.argv[1], errors="replace"):
    line = line.rstrip("\n")
    if m := re.match(r" *Start +(\d+): (.*)$", line):
        names[m[1]] = m[2]
    elif m := re.match(r"(\d+): \[ stall    \] longest interface-thread stall (.*): (\d+) ms \(during (.*)\)$", line):
        print(f"{names.get(m[1], m[1])}  {m[2]}  {m[3]} ms  (during {m[4]})")
    elif m := re.match(r"(\d+): \[ stall    \] +(\d+) ms, (\d+) over \d+ ms, during (.*)$", line):
        print(f"    {m[2]} ms, {m[3]} over a frame, during {m[4]}")
    elif m := re.match(r" *\d+/\d+ Test +#\d+: (\S+) .*(Failed|Timeout|Exception)", line):
        print(f"{m[1]}  FAILED")
PY
