#!/usr/bin/env bash
# Builds the application and starts it with the given arguments.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/.ci/build.sh" >&2
exec "$root/build/bin/orvio" "$@"
