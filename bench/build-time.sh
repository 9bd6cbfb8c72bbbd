#!/usr/bin/env bash
# Times a cold build and test run of a fresh clone on two cores, as a new machine's CI would see
# it: configure, compile and test each timed on its own, then the compile's summed edge time and
# the ten slowest translation units from .ninja_log.
#
#   bench/build-time.sh [REV]        REV defaults to HEAD; uncommitted changes are not measured
#
# ORVIO_BENCH_CORES picks the processors (default 0,1); ORVIO_BUILD_TYPE the build type (default
# Release, as the test script builds); ccache is off throughout, unless ORVIO_BENCH_CCACHE=1 leaves
# it on: run after a build of the same sources filled the cache, that is the warm figure.
# ORVIO_BENCH_TESTS=0 times the configure and compile only and skips the test run. ORVIO_BENCH_NINJA_LOG=FILE keeps a copy of the
# compile's .ninja_log.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
rev=${1:-HEAD}
cores=${ORVIO_BENCH_CORES:-0,1}
tests=${ORVIO_BENCH_TESTS:-1}

work=$(mktemp -d "${TMPDIR:-/tmp}/orvio-build-time-XXXXXX")
trap 'rm -rf "$work"' EXIT
git clone -q --no-local "$src" "$work/src"
git -C "$work/src" checkout -q "$rev"
"$work/src/.ci/install-deps.sh"

warm=${ORVIO_BENCH_CCACHE:-0}
[ "$warm" = 1 ] || export CCACHE_DISABLE=1
build="$work/src/build"
now() { date +%s.%N; }
pinned() { taskset -c "$cores" "$@"; }

t0=$(now)
pinned cmake -S "$work/src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${ORVIO_BUILD_TYPE:-Release}" >"$work/configure.log"
t1=$(now)
pinned cmake --build "$build" --parallel "$(taskset -c "$cores" nproc)" >"$work/build.log" || {
  tail -50 "$work/build.log"
  exit 1
}
t2=$(now)
[ -z "${ORVIO_BENCH_NINJA_LOG:-}" ] || cp "$build/.ninja_log" "$ORVIO_BENCH_NINJA_LOG"
status=0
if [ "$tests" != 0 ]; then
  (cd "$build" && pinned ctest --parallel "$(( $(taskset -c "$cores" nproc) + 1 ))" --timeout 600 --output-on-failure) \
    >"$work/test.log" 2>&1 || status=$?
  grep -E '^[0-9]+% tests passed|tests failed' "$work/test.log" || true
  [ "$status" -eq 0 ] || grep -E '^\s+[0-9]+ - ' "$work/test.log" || true
fi
t3=$(now)

python3 - "$build/.ninja_log" "$t0" "$t1" "$t2" "$t3" "$cores" "$(git -C "$work/src" rev-parse --short HEAD)" "$tests" "$warm" <<'EOF'
import sys
log, t0, t1, t2, t3, cores, rev, tests, warm = sys.argv[1], *map(float, sys.argv[2:6]), *sys.argv[6:10]
# An edge with several outputs (code generation) has a line for each: count it once, under its
# first output.
edges = {}
seen = set()
for line in open(log):
    if line.startswith('#'):
        continue
    start, end, _, target, command = line.rstrip('\n').split('\t')
    if (start, end, command) in seen:
        continue
    seen.add((start, end, command))
    edges[target] = (int(end) - int(start)) / 1000.0
units = {t: s for t, s in edges.items() if t.endswith('.o')}
print(f'revision {rev} on cores {cores}, ' + ('compiler cache on' if warm == '1' else 'no compiler cache'))
print(f'configure {t1 - t0:8.1f} s')
print(f'compile   {t2 - t1:8.1f} s   ({len(units)} translation units, {sum(units.values()) / 60:.1f} min summed; '
      f'{sum(edges.values()) / 60:.1f} min all edges)')
print(f'test      {t3 - t2:8.1f} s' if tests != '0' else 'test      skipped (ORVIO_BENCH_TESTS=0)')
print(f'total     {t3 - t0:8.1f} s')
kinds = {}
for target, seconds in edges.items():
    if target.endswith('.gch'):
        kind = 'precompiled headers'
    elif not target.endswith('.o'):
        kind = 'links and code generation'
    elif target.startswith('tests/fuzz/'):
        kind = 'fuzz targets'
    elif target.startswith('tests/'):
        kind = 'tests'
    else:
        kind = 'product sources'
    count, total = kinds.get(kind, (0, 0.0))
    kinds[kind] = (count + 1, total + seconds)
print('summed edges by kind:')
for kind, (count, total) in sorted(kinds.items(), key=lambda kv: -kv[1][1]):
    print(f'  {total / 60:7.1f} min  {kind} ({count})')
print('slowest translation units:')
for target, seconds in sorted(units.items(), key=lambda kv: -kv[1])[:10]:
    print(f'  {seconds:7.1f} s  {target}')
EOF
exit "$status"
