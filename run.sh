#!/usr/bin/env bash
# Builds the application and starts it with the given arguments.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/.ci/build.sh" >&2
# The desktop entry of this build in the user's own folders: xdg-open of a sign-in callback or a
# document then reaches this orvio.
"$root/tools/register-desktop.sh" "$root/build/bin/orvio" "${XDG_DATA_HOME:-$HOME/.local/share}" >&2 \
    || echo "The desktop registration failed; orvio runs, but other programs cannot open URLs in it." >&2
exec "$root/build/bin/orvio" "$@"
