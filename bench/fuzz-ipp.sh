#!/usr/bin/env bash
# Runs the IPP message decoder under libFuzzer (clang, address and undefined-behaviour sanitizers)
# for a minute, starting from the seed corpus. Builds into build-fuzz/.
# Usage: bench/fuzz-ipp.sh [seconds]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
seconds=${1:-60}
if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DORVIO_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --target ipp_decoder_fuzzer
# New inputs go to a working corpus inside the build folder; the seeds stay as they are.
corpus="$build/corpus-ipp"
mkdir -p "$corpus"
"$build/bin/ipp_decoder_fuzzer" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
  "$corpus" "$root/tests/fuzz/corpus/ipp"
