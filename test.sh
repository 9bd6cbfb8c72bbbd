#!/usr/bin/env bash
# Builds everything and runs every test; exits non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/.ci/build.sh"
cd "$root/build"
# One test more than there are processors: a quarter of the run waits on services and peers.
ctest --output-on-failure --parallel "$(( $(nproc) + 1 ))" --timeout 600 "$@"
