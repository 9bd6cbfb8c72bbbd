#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in a folder of its own
# and runs the whole suite under it, leak checking on. Extra arguments go to ctest.
# Usage: bench/sanitize.sh [ctest arguments]   (ORVIO_SANITIZE_BUILD sets the folder)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ORVIO_SANITIZE_BUILD:-"$root/../build-sanitize"}
jobs=${ORVIO_SANITIZE_JOBS:-$(nproc)}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVIO_SANITIZE=ON \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1"
fi
cmake --build "$build" --parallel "$jobs"

supp="$root/tests/sanitize"
# Leaks are checked; what system libraries leak or report inside their own code is suppressed in
# the files below by the library's own allocating frames (its file or its functions), never by a
# name of ours or one that our callbacks run beneath.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0:check_initialization_order=1:suppressions=$supp/asan.supp"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$supp/ubsan.supp"
cd "$build"
ctest --output-on-failure --parallel "$jobs" --timeout 1200 "$@"
